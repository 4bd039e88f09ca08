#!/usr/bin/env python3
"""Merges YAML maps: a base file plus fragments, written as one file.

Top-level scalars come from the first file that has them; nested maps are
merged key by key and sequences are concatenated.  A key that two files both
give a scalar value fails the build, so two screens cannot claim one text key
or one region by accident.
"""
import sys
import yaml


def merge(into, add, path, origin):
    for key, value in add.items():
        where = f"{path}{key}"
        if key not in into:
            into[key] = value
        elif isinstance(into[key], dict) and isinstance(value, dict):
            merge(into[key], value, where + ".", origin)
        elif isinstance(into[key], list) and isinstance(value, list):
            into[key].extend(value)
        elif path == "" and key in ("TextureDirectory", "SearchSubdirectoriesRecursively") and into[key] == value:
            continue
        else:
            sys.exit(f"merge_yaml: {where} given twice (again in {origin})")


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: merge_yaml.py OUT BASE [FRAGMENT ...]")
    out, files = sys.argv[1], sys.argv[2:]
    result = {}
    for f in files:
        with open(f, encoding="utf-8") as fh:
            data = yaml.safe_load(fh) or {}
        if not isinstance(data, dict):
            sys.exit(f"merge_yaml: {f} is not a map")
        merge(result, data, "", f)
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as fh:
        yaml.safe_dump(result, fh, allow_unicode=True, sort_keys=False, width=1000)
    import os
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
