#!/usr/bin/python3
"""Validates a JSON document against a JSON Schema, formats included.

    schemacheck.py SCHEMA DOCUMENT

The schema's own "$schema" picks the draft. Exit status: 0 when the document
is valid, 1 when it is not (one line per fault: where, and what), 2 when the
schema or the document cannot be read, 3 when the validator lacks what a
full check needs (jsonschema, or the URI format checks of rfc3987)."""

import json
import sys

try:
    import jsonschema
    import rfc3987  # noqa: F401 -- without it "uri" and "uri-reference" go unchecked
except ImportError as missing:
    print(f"schemacheck: {missing.name} is not installed", file=sys.stderr)
    sys.exit(3)


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as error:
        print(f"schemacheck: {path}: {error}", file=sys.stderr)
        sys.exit(2)


def where(error):
    return "$" + "".join(f"[{p}]" if isinstance(p, int) else f".{p}" for p in error.absolute_path)


def main():
    if len(sys.argv) != 3:
        print("usage: schemacheck.py SCHEMA DOCUMENT", file=sys.stderr)
        return 2
    schema = load(sys.argv[1])
    document = load(sys.argv[2])
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    checker = validator_class.FORMAT_CHECKER
    for needed in ("uri", "uri-reference"):
        if needed not in checker.checkers:
            print(f"schemacheck: no check for the format {needed}", file=sys.stderr)
            return 3
    validator = validator_class(schema, format_checker=checker)
    faults = sorted(validator.iter_errors(document), key=lambda e: list(map(str, e.absolute_path)))
    for fault in faults:
        print(f"{where(fault)}: {fault.message}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
