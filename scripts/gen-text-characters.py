#!/usr/bin/env python3
"""Writes the character table of the core from core/data/text-characters-all.txt.

    scripts/gen-text-characters.py OUTPUT_FILE

Run by the build: the table becomes OUTPUT_FILE (TextCharacterRows.inc),
included by core/nds/TextCharacters.cpp. It is compiled in so that no data
file has to be found at run time. It
is the whole table of the generation: Japanese full width (0001-00FF), Western
half width and symbols (0100-01FF) and Korean Hangul and jamo (0401-0D65).

Hangul: the sources disagree on the first fifteen codes. Two of them put the
syllables 가 to 갗 at 0401 to 040F; the third puts them one code lower, at 0400
to 040E, and agrees with the other two from 0410 on. The table follows the two
that agree, 가 = 0401, and leaves 0400 without a character, so a name read
from a ROM that holds 0400 shows as [0400] and is kept as it is.
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "core" / "data" / "text-characters-all.txt"


def read_table(path):
    pairs = []
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        code, sep, character = line.partition("=")
        if not sep or len(code) != 4 or len(character) != 1:
            sys.exit(f"{path}:{number}: expected HHHH=c, got {line!r}")
        value = int(code, 16)
        if value == 0xFFFF:
            sys.exit(f"{path}:{number}: FFFF is the end mark, not a character")
        pairs.append((value, character))
    codes = [c for c, _ in pairs]
    characters = [ch for _, ch in pairs]
    if len(set(codes)) != len(codes):
        sys.exit(f"{path}: a code is listed twice")
    if len(set(characters)) != len(characters):
        sys.exit(f"{path}: a character is listed twice")
    # Where the sources disagree, the table must say what the two that agree say.
    table = dict(pairs)
    if table.get(0x0401) != "\uAC00" or 0x0400 in table:
        sys.exit(f"{path}: Hangul must start with \uAC00 at 0401, and 0400 must stay empty")
    return pairs


def c_string(character):
    return "".join(f"\\x{b:02X}" for b in character.encode("utf-8"))


def render(pairs):
    by_code = sorted(pairs)
    by_character = sorted(pairs, key=lambda p: ord(p[1]))
    out = [
        "// Written by scripts/gen-text-characters.py from core/data/text-characters-all.txt.",
        "",
        "// Sorted by code.",
        "constexpr Character kByCode[] = {",
    ]
    for code, ch in by_code:
        out.append(f'    {{ 0x{code:04X}, 0x{ord(ch):04X}, "{c_string(ch)}" }},')
    out += [
        "};",
        "",
        "// The same characters sorted by code point: (code point, code).",
        "constexpr std::pair<char32_t, std::uint16_t> kByCodePoint[] = {",
    ]
    for code, ch in by_character:
        out.append(f"    {{ 0x{ord(ch):04X}, 0x{code:04X} }},")
    out += ["};", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    target = pathlib.Path(sys.argv[1])
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(render(read_table(SOURCE)), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
