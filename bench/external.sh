#!/bin/bash
# The check of far URLs against local servers, webtrawl (/X) and the other checkers installed
# beside it, one after the other in the same run on the same servers. URLS distinct URLs
# (default 10000) on HOSTS hosts (default 100), every answer held back LATENCY_MS (default 50).
# The hosts are the loopback addresses 127.0.0.1 to 127.0.0.HOSTS, one server bound to each, so
# every program reaches them by address, with no name to look up; 127.0.0.(HOSTS+1) serves the
# site itself to checkers that read a site only over HTTP. Where it may, the whole run happens in
# a network namespace of its own holding only the loopback device, so nothing can leave the
# machine whatever a program tries.
#
#   bench/external.sh [BUILD_DIR]     (BUILD_DIR default build/release, with webtrawl in it)
#
# Environment: URLS, HOSTS, LATENCY_MS; TIMEOUT, the seconds each program is given (default
# 600); PROGRAMS, the ones to run (default "webtrawl linkchecker linkinator hyperlink blc");
# CONNECTIONS, webtrawl's limit in all (default its own, 64); PEERS_DIR, the npm folder holding
# linkinator, hyperlink and broken-link-checker (default build/bench-peers); INSTALL_PEERS=1
# installs what is missing first (apt-get install linkchecker, npm install into PEERS_DIR).
#
# Each program runs with its own defaults for connections. The server counts what each one
# asked; a program that asked for fewer of the URLs than there are is marked so in the table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build/release}")
urls=${URLS:-10000}
hosts=${HOSTS:-100}
latency=${LATENCY_MS:-50}
limit=${TIMEOUT:-600}
programs=${PROGRAMS:-webtrawl linkchecker linkinator hyperlink blc}
peers=$(realpath -m "${PEERS_DIR:-$here/../build/bench-peers}")

if [[ ${INSTALL_PEERS:-0} == 1 && -z ${WT_BENCH_NETNS:-} ]]; then
  command -v linkchecker >/dev/null || apt-get install -y linkchecker
  [[ -x /usr/bin/time ]] || apt-get install -y time
  if [[ ! -d $peers/node_modules/broken-link-checker || ! -d $peers/node_modules/linkinator ||
        ! -d $peers/node_modules/hyperlink ]]; then
    mkdir -p "$peers"
    (cd "$peers" && { [[ -f package.json ]] || npm init -y >/dev/null; } &&
       npm install --no-audit --no-fund linkinator hyperlink broken-link-checker)
  fi
fi

# Into a network namespace with only the loopback device, when the system lets us make one.
if [[ -z ${WT_BENCH_NETNS:-} ]] && unshare --net true 2>/dev/null; then
  # shellcheck disable=SC2016  # expanded by the inner shell
  exec unshare --net env WT_BENCH_NETNS=1 bash -c 'ip link set lo up && exec bash "$0" "$@"' \
    "$0" "$build"
fi
[[ -n ${WT_BENCH_NETNS:-} ]] ||
  echo "(no network namespace could be made: running beside the machine's other networks)"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy='*' NO_PROXY='*'

[[ -x /usr/bin/time ]] || { echo "external.sh: /usr/bin/time is needed (apt-get install time)"; exit 1; }
(( hosts >= 1 && hosts <= 253 )) || { echo "external.sh: HOSTS must be 1 to 253"; exit 1; }

work=$(mktemp -d)
server=
running=
cleanup() {
  if [[ -n $running ]]; then  # timeout, the child of time, passes the signal on to the program
    local pid
    for pid in $(pgrep -P "$running"); do kill -TERM "$pid" 2>/dev/null || true; done
    wait "$running" 2>/dev/null || true
  fi
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
chmod 755 "$work"  # LinkChecker run as root reads the site as nobody

mkdir "$work/site"
lifetime=$(( (limit + 30) * $(wc -w <<<"$programs") + 60 ))  # every program at its time limit
python3 "$here/far_server.py" "$hosts" "$latency" "$work/site" "$lifetime" "$work/port" &
server=$!
for _ in $(seq 200); do [[ -s $work/port ]] && break; sleep 0.05; done
[[ -s $work/port ]] || { echo "external.sh: the server did not start"; exit 1; }
port=$(cat "$work/port")
control="http://127.0.0.$((hosts + 1)):$port"

# The site: an index of 100 pages that hold the URLS links between them, a run of consecutive
# URLs a page, URL u on 127.0.0.(u % HOSTS + 1), so that every page names every host (a checker
# that goes a page at a time and is polite to each host is not held to one host a page).
python3 - "$work/site" "$urls" "$hosts" "$port" <<'PY'
import sys
site, urls, hosts, port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
pages = 100
per_page = -(-urls // pages)
with open(f"{site}/index.html", "w") as index:
    index.write("<!DOCTYPE html><title>far links</title>\n")
    for p in range(pages):
        index.write(f'<a href="p{p}.html">{p}</a>\n')
        with open(f"{site}/p{p}.html", "w") as page:
            page.write(f"<!DOCTYPE html><title>page {p}</title>\n")
            for u in range(p * per_page, min((p + 1) * per_page, urls)):
                page.write(f'<a href="http://127.0.0.{u % hosts + 1}:{port}/u{u}">{u}</a>\n')
PY
chmod -R a+rX "$work/site"

stats() { curl -s --max-time 10 "$control/__stats"; }

# What each program is given, with its far links checked and everything else at its defaults;
# and those defaults, as each one documents them.
command_of() {
  case $1 in
    webtrawl)
      # The resolve list names each address as itself: resolved-only reaches no host outside it.
      local settings="no-cache,resolved-only" n
      [[ -n ${CONNECTIONS:-} ]] && settings+=",connections=$CONNECTIONS"
      for ((n = 1; n <= hosts; n++)); do settings+=",resolve=127.0.0.$n:$port:127.0.0.$n"; done
      echo "$build/webtrawl /V0 /L0 /C0 /X$settings index.html" ;;
    linkchecker) echo "linkchecker --check-extern --no-status --no-warnings $work/site/index.html" ;;
    linkinator) echo "node $peers/node_modules/.bin/linkinator $work/site --recurse" ;;
    hyperlink) echo "node $peers/node_modules/.bin/hyperlink -r $work/site/index.html" ;;
    blc) echo "node $peers/node_modules/.bin/blc $control/index.html -r" ;;
  esac
}
defaults_of() {
  case $1 in
    webtrawl) echo "${CONNECTIONS:-64} in all, 4 a host" ;;
    linkchecker) echo "10 threads, 10 requests/s a host" ;;
    linkinator) echo "100 in all" ;;
    hyperlink) echo "25 in all" ;;
    blc) echo "1 a host, no limit in all" ;;
  esac
}
missing() {
  case $1 in
    webtrawl) [[ -x $build/webtrawl ]] || echo "no $build/webtrawl" ;;
    linkchecker) command -v linkchecker >/dev/null || echo "not installed (apt-get install linkchecker)" ;;
    linkinator | hyperlink | blc)
      command -v node >/dev/null || { echo "no node"; return; }
      [[ -e $peers/node_modules/.bin/$1 ]] ||
        echo "not in $peers (INSTALL_PEERS=1, or npm install there)" ;;
    *) echo "unknown program" ;;
  esac
}

floor=$(python3 -c "print(f'{$urls * $latency / 1000 / ${CONNECTIONS:-64}:.2f}')")
echo "far URLs $urls on $hosts hosts (127.0.0.1 to 127.0.0.$hosts, port $port), $latency ms each"
echo "webtrawl's bound: $urls x $latency ms / ${CONNECTIONS:-64} connections = $floor s"
echo
table="| program | connections (its defaults) | wall s | cpu s | peak MiB | requests | URLs asked | most at once | connections opened | exit | note |
|---|---|---|---|---|---|---|---|---|---|---|"
cd "$work/site"
for name in $programs; do
  why=$(missing "$name")
  if [[ -n $why ]]; then
    echo "$name: skipped, $why"
    table+=$'\n'"| $name | $(defaults_of "$name") | | | | | | | | | skipped: $why |"
    continue
  fi
  stats >/dev/null
  set +e
  # shellcheck disable=SC2046  # the command is split into its words on purpose
  # Waited for in the background, so that a stop signal to this script is taken at once.
  /usr/bin/time -f "%e %M %U %S" -o "$work/time.$name" \
    timeout -k 10 "$limit" $(command_of "$name") >"$work/out.$name" 2>"$work/err.$name" </dev/null &
  running=$!
  wait "$running"
  status=$?
  running=
  set -e
  read -r wall rss user sys < <(tail -n 1 "$work/time.$name")
  cpu=$(python3 -c "print(f'{$user + $sys:.2f}')")
  counts=$(stats)
  read -r requests asked most opened methods < <(python3 -c "
import json, sys
s = json.loads(sys.argv[1])
m = ','.join(f'{k} {v}' for k, v in sorted(s['methods'].items()))
print(s['requests'], s['distinct_urls'], s['max_in_flight'], s['connections'], m.replace(' ', '_'))" "$counts")
  note=
  (( status == 124 || status == 137 )) && note="stopped at the time limit of $limit s; "
  (( asked < urls )) && note+="asked only $asked of the $urls URLs; "
  note+="${methods//_/ }"
  if [[ $name == webtrawl ]]; then
    note+="; problem lines $(wc -l <"$work/out.$name"), $(python3 -c "print(f'{$wall / $floor:.2f}')") x the bound"
  fi
  echo "$name: wall $wall s, cpu $cpu s, peak $((rss / 1024)) MiB, exit $status, server: $counts"
  table+=$'\n'"| $name | $(defaults_of "$name") | $wall | $cpu | $((rss / 1024)) | $requests | $asked | $most | $opened | $status | $note |"
  if (( status != 0 )); then
    echo "  its last lines of output:"; tail -n 3 "$work/out.$name" "$work/err.$name" | sed 's/^/    /'
  fi
done
echo
echo "$table"
