#!/usr/bin/env python3
"""Checks that the data files copied into the repository are the shared ones.

    scripts/check-shared-data.py SHARED_DATA_DIR

core/data/* against SHARED_DATA_DIR/*, tools/data/* against
SHARED_DATA_DIR/fixtures/* (trades-shipped.tsv against SHARED_DATA_DIR).
The lists of our own in core/data (OWN below) have no shared counterpart and
are not compared; a copy kept under a name of its own (RENAMED) is compared
with the shared file it copies. Exits 77 (skipped) when SHARED_DATA_DIR does not exist: a
checkout on its own builds and tests without it.
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# core/data files that are ours alone: the lists as both programs show them.
OWN = {
    "pokemon.txt": "the species list as shown, trailing blanks and all",
    "natures.txt": "the natures",
    "items-dp-spelling.txt": "the rows where the Diamond/Pearl list keeps its own spelling",
    "fixed-table-offsets.tsv": "where the records lie in a ROM without a file table",
}

# Copies named otherwise than the shared file: ours -> shared.
RENAMED = {"pokemon-name-banks.tsv": "species-name-banks.tsv"}


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    shared = pathlib.Path(sys.argv[1])
    if not shared.is_dir():
        print(f"no {shared}: nothing to compare, skipped")
        return 77
    data = sorted((ROOT / "core" / "data").iterdir())
    missing = sorted(set(OWN) - {f.name for f in data})
    for name in missing:
        print(f"core/data/{name}: listed as our own but not there")
    pairs = [(f, shared / RENAMED.get(f.name, f.name)) for f in data if f.name not in OWN]
    for f in sorted((ROOT / "tools" / "data").iterdir()):
        if f.name == "README.md":
            continue
        top = shared / f.name
        pairs.append((f, top if top.exists() else shared / "fixtures" / f.name))
    differ = 0
    for ours, theirs in pairs:
        if not theirs.exists():
            print(f"{ours.relative_to(ROOT)}: no {theirs}")
            differ += 1
        elif ours.read_bytes() != theirs.read_bytes():
            print(f"{ours.relative_to(ROOT)} differs from {theirs}")
            differ += 1
    print(f"{len(pairs) - differ} passed, {differ + len(missing)} failed")
    return 1 if differ or missing else 0


if __name__ == "__main__":
    sys.exit(main())
