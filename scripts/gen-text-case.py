#!/usr/bin/env python3
"""Writes the upper-case pairs of the games' characters.

    scripts/gen-text-case.py CHARACTERS OUTPUT

Run by the build: for every character of CHARACTERS (core/data/
text-characters-all.txt, HHHH=c a line) whose upper case is one character that
the table also holds, a row { code, upper code } of OUTPUT, in code order.
"""
import pathlib
import sys


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    codes = {}
    for line in source.read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or "=" not in line:
            continue
        code, character = line.split("=", 1)
        codes[character] = int(code, 16)
    rows = []
    for character, code in sorted(codes.items(), key=lambda item: item[1]):
        upper = character.upper()
        if len(character) == 1 and upper != character and upper in codes:
            rows.append(f"    {{ 0x{code:04X}, 0x{codes[upper]:04X} }}, // {character} {upper}")
    text = "\n".join(
        ["// Written by scripts/gen-text-case.py from core/data/text-characters-all.txt.",
         "constexpr std::uint16_t kUpperCase[][2] = {"] + rows + ["};", ""])
    target.parent.mkdir(parents=True, exist_ok=True)
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        target.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
