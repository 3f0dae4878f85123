#!/usr/bin/env bash
# Makes sure that python3 can validate the JSON result of webtrawl-ci against its schema, by
# installing the jsonschema module from the Debian packages when it is missing. Without it the
# schema test is skipped, with a message saying so.
set -euo pipefail

for python in python3 /usr/bin/python3; do
  if command -v "$python" >/dev/null && "$python" -c 'import jsonschema' 2>/dev/null; then
    exit 0
  fi
done

sudo=
if [[ $(id -u) != 0 ]]; then sudo=sudo; fi
echo "ci: installing python3-jsonschema from the Debian packages" >&2
$sudo apt-get update >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
  python3 python3-jsonschema >&2
/usr/bin/python3 -c 'import jsonschema' ||
  { echo "ci: python3 cannot import jsonschema" >&2; exit 1; }
