#!/usr/bin/env python3
"""Checks answers of the API against the schemas of its OpenAPI description.

api_check.py DESCRIPTION MANIFEST: MANIFEST is a JSON list of
{"file": answer body, "schema": name in components/schemas}; every body must
be JSON valid against its schema. Prints each failure; exits 1 on any."""
import json
import sys

from jsonschema import Draft202012Validator


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        description = json.load(f)
    with open(sys.argv[2], encoding="utf-8") as f:
        manifest = json.load(f)
    failed = 0
    for item in manifest:
        schema = {"$ref": "#/components/schemas/" + item["schema"],
                  "components": description["components"]}
        try:
            with open(item["file"], encoding="utf-8") as f:
                answer = json.load(f)
        except ValueError as error:
            print(f"{item['file']}: not JSON: {error}")
            failed += 1
            continue
        for error in Draft202012Validator(schema).iter_errors(answer):
            print(f"{item['file']} ({item['schema']}): {error.message} at {list(error.path)}")
            failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
