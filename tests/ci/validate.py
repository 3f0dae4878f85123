#!/usr/bin/env python3
"""Validates JSON results of webtrawl-ci against a JSON Schema.

validate.py SCHEMA FILE...: exit 0 when every FILE is valid, 1 (with the errors) when one is not,
77 when the jsonschema module is missing (Debian package python3-jsonschema).
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("the python3 module jsonschema is missing (Debian package python3-jsonschema)")
    sys.exit(77)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failed = False
    for name in sys.argv[2:]:
        # Strict UTF-8: a result that is not valid UTF-8 is not valid JSON.
        with open(name, encoding="utf-8", errors="strict") as f:
            document = json.load(f)
        for error in validator.iter_errors(document):
            failed = True
            print(f"{name}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
