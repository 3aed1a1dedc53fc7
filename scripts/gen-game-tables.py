#!/usr/bin/env python3
"""Writes the game, place and item tables of the core from its data files.

    scripts/gen-game-tables.py OUTPUT_DIR

Run by the build: core/data/games.tsv with pokemon-name-banks.tsv and
fixed-table-offsets.tsv, and places.tsv, become GameRows.inc and PlaceRows.inc in OUTPUT_DIR, included by
GameTable.cpp and PlaceTable.cpp; the lists (pokemon.txt, natures.txt,
items-dp.txt with items-dp-spelling.txt laid over it, items-platinum.txt,
items-hgss.txt) become ListRows.inc, included by GameList.cpp. Every row is
checked here, so a data file that does not hold together stops the build
instead of shipping a half-known game.
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "core" / "data"

# The games' own names for the families; the rows say which game is which.
FAMILY_OF_GAME = {
    "Diamond": "DiamondPearl",
    "Pearl": "DiamondPearl",
    "Platinum": "Platinum",
    "HeartGold": "HeartGoldSoulSilver",
    "SoulSilver": "HeartGoldSoulSilver",
}
FAMILY_OF_KEY = {"DP": "DiamondPearl", "PT": "Platinum", "HGSS": "HeartGoldSoulSilver"}
# The language numbers a record and a save hold (6 is none).
LANGUAGE_NUMBER = {"JPN": 1, "ENG": 2, "FRA": 3, "ITA": 4, "GER": 5, "SPA": 7, "KOR": 8}
PLACE_KIND = {
    "-": "Ordinary",
    "loan": "Loan",
    "no species check": "NoSpeciesCheck",
    "unused": "Unused",
}
RECORD_SIZES = (80, 84)
MAX_TRADES = 13
MAX_VERSIONS = 3
MAX_TITLE = 12
# 493 species behind the placeholder row; the personality value mod 25.
SPECIES_ROWS = 494
NATURE_ROWS = 25


def fail(path, number, message):
    sys.exit(f"{path}:{number}: {message}")


def rows(path, columns):
    out = []
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) != columns:
            fail(path, number, f"expected {columns} columns, got {len(cells)}")
        out.append((number, cells))
    return out


def c_string(text):
    """A C++ narrow literal; anything past ASCII as a universal character name."""
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= ord(ch) < 0x7F:
            out.append(ch)
        elif ord(ch) <= 0xFFFF:
            out.append(f"\\u{ord(ch):04X}")
        else:
            out.append(f"\\U{ord(ch):08X}")
    return '"' + "".join(out) + '"'


def number(path, line, text, what, low, high):
    try:
        value = int(text)
    except ValueError:
        fail(path, line, f"{what} {text!r} is not a number")
    if not low <= value <= high:
        fail(path, line, f"{what} {value} lies outside {low} to {high}")
    return value


def versions(path, line, text):
    out = []
    for item in text.split():
        region, sep, value = item.rpartition("=")
        if sep and region not in ("US", "EU"):
            fail(path, line, f"unknown region {region!r}")
        out.append((number(path, line, value, "version byte", 0, 255), region))
    if not 1 <= len(out) <= MAX_VERSIONS:
        fail(path, line, f"expected 1 to {MAX_VERSIONS} version bytes")
    if len({v for v, _ in out}) != len(out):
        fail(path, line, "a version byte is listed twice")
    return out


def dialogue(path, line, text, count):
    records = text.split(",")
    if len(records) != count:
        fail(path, line, f"{len(records)} dialogue entries for {count} trades")
    out = []
    for entry in records:
        if entry == "-":
            out.append([])
            continue
        banks = [number(path, line, b, "dialogue bank", 0, 0xFFFF) for b in entry.split("+")]
        if len(banks) > 2:
            fail(path, line, f"more than two dialogue banks in {entry!r}")
        out.append(banks)
    return out


def fixed_offsets():
    """fixed-table-offsets.tsv: game code -> where its records sit without a file table."""
    path = DATA / "fixed-table-offsets.tsv"
    out = {}
    for line, (code, offset) in rows(path, 2):
        if code in out:
            fail(path, line, f"game code {code} is listed twice")
        try:
            value = int(offset, 16)
        except ValueError:
            fail(path, line, f"offset {offset!r} is not a hexadecimal number")
        if not 0 < value < 1 << 32:
            fail(path, line, f"offset {offset} lies outside a ROM")
        out[code] = value
    return out


def species_banks():
    """The species-name bank of each game code, with the archive that holds it."""
    path = DATA / "pokemon-name-banks.tsv"
    out = {}
    for line, c in rows(path, 6):
        code, archive, bank = c[2], c[3], c[4]
        if code in out:
            fail(path, line, f"game code {code} is listed twice")
        out[code] = (archive, number(path, line, bank, "species-name bank", 0, 0xFFFF))
    return out


def games():
    path = DATA / "games.tsv"
    species = species_banks()
    out = []
    codes = set()
    fixed = fixed_offsets()
    for line, c in rows(path, 14):
        game, language, code, version, title, archive, count, size = c[:8]
        names, bank, nickname, trainer, banks, inferred = c[8:]
        if game not in FAMILY_OF_GAME:
            fail(path, line, f"unknown game {game!r}")
        if language not in LANGUAGE_NUMBER:
            fail(path, line, f"unknown language {language!r}")
        if len(code) != 4 or not code.isascii() or not code.isalnum():
            fail(path, line, f"game code {code!r} is not four letters or digits")
        if code in codes:
            fail(path, line, f"game code {code} is listed twice")
        codes.add(code)
        if not title.isascii() or not 0 < len(title) <= MAX_TITLE:
            fail(path, line, f"header title {title!r} is not 1 to {MAX_TITLE} ASCII characters")
        count = number(path, line, count, "trade count", 1, MAX_TRADES)
        size = number(path, line, size, "record size", 0, 1000)
        if size not in RECORD_SIZES:
            fail(path, line, f"record size {size} is not one of {RECORD_SIZES}")
        for file in (archive, names):
            if not file or file.startswith("/") or "//" in file or file.endswith("/"):
                fail(path, line, f"{file!r} is not a path inside the file table")
        if code not in species:
            fail(path, line, f"pokemon-name-banks.tsv has no row for {code}")
        if species[code][0] != names:
            fail(path, line, f"the species names of {code} are not in its names archive {names}")
        out.append(
            {
                "game": game,
                "family": FAMILY_OF_GAME[game],
                "language": LANGUAGE_NUMBER[language],
                "languageCode": language,
                "code": code,
                "versions": versions(path, line, version),
                "title": title,
                "archive": archive,
                "count": count,
                "size": size,
                "names": names,
                "bank": number(path, line, bank, "names bank", 0, 0xFFFF),
                "nickname": number(path, line, nickname, "nickname limit", 1, 64),
                "trainer": number(path, line, trainer, "trainer name limit", 1, 64),
                "dialogue": dialogue(path, line, banks, count),
                "inferred": "" if inferred == "-" else inferred,
                "fixed": fixed.get(code, 0),
                "species": species[code][1],
            }
        )
    for code in sorted(set(fixed) - codes):
        sys.exit(f"{DATA / 'fixed-table-offsets.tsv'}: {code} is not a game of games.tsv")
    return out


def places(game_rows):
    path = DATA / "places.tsv"
    out = []
    for line, (family, record, name, spot, kind) in rows(path, 5):
        if family not in FAMILY_OF_KEY:
            fail(path, line, f"unknown family {family!r}")
        if kind not in PLACE_KIND:
            fail(path, line, f"unknown kind {kind!r}")
        out.append(
            (FAMILY_OF_KEY[family], number(path, line, record, "record", 0, MAX_TRADES - 1), name,
             "" if spot == "-" else spot, PLACE_KIND[kind])
        )
    # Each family's places are its records 0 to count - 1, in order.
    for family in sorted(set(FAMILY_OF_GAME.values())):
        records = [p[1] for p in out if p[0] == family]
        counts = {g["count"] for g in game_rows if g["family"] == family}
        if len(counts) != 1 or records != list(range(next(iter(counts)))):
            sys.exit(f"{path}: the places of {family} are not its records 0 to count - 1")
    return out


def numbered(name, count=None):
    """A list file: row number<TAB>text, rows 0 to n - 1 in order."""
    path = DATA / name
    out = []
    for line, (index, text) in rows(path, 2):
        if number(path, line, index, "row number", 0, 0xFFFF) != len(out):
            fail(path, line, f"row {index} out of order")
        if not text:
            fail(path, line, f"row {index} is empty")
        out.append(text)
    if count is not None and len(out) != count:
        sys.exit(f"{path}: {len(out)} rows, expected {count}")
    return out


def respelled(base, name):
    """`base` with the rows of the file `name` put in place of its own."""
    path = DATA / name
    out = list(base)
    for line, (index, text) in rows(path, 2):
        row = number(path, line, index, "row number", 0, len(out) - 1)
        if out[row] == text:
            fail(path, line, f"row {row} already reads {text!r}")
        out[row] = text
    return out


def render_games(game_rows):
    out = [
        "// Written by scripts/gen-game-tables.py from core/data/games.tsv.",
        "constexpr GameInfo kGames[] = {",
    ]
    for g in game_rows:
        versions = ", ".join(f"{{ {v}, {c_string(r)} }}" for v, r in g["versions"])
        banks = ", ".join(
            "{ { " + ", ".join(str(b) for b in (d + [0, 0])[:2]) + f" }}, {len(d)} }}"
            for d in g["dialogue"]
        )
        display = "Pok\u00e9mon " + g["game"]
        out += [
            "    {",
            f"        Game::{g['game']}, GameFamily::{g['family']}, {g['language']}, "
            f"{c_string(g['languageCode'])}, {c_string(g['code'])},",
            f"        {{ {{ {versions} }} }}, {len(g['versions'])},",
            f"        {c_string(g['title'])}, {c_string(display)},",
            f"        {c_string(g['archive'])}, {g['count']}, {g['size']},",
            f"        {c_string(g['names'])}, {g['bank']}, {g['nickname']}, {g['trainer']},",
            f"        {{ {{ {banks} }} }},",
            f"        {c_string(g['inferred'])},",
            f"        {g['fixed']:#x},",
            f"        {g['species']},",
            "    },",
        ]
    out += ["};", ""]
    return "\n".join(out)


def render_places(place_rows):
    out = [
        "// Written by scripts/gen-game-tables.py from core/data/places.tsv.",
        "constexpr Place kPlaces[] = {",
    ]
    for family, record, name, spot, kind in place_rows:
        out.append(
            f"    {{ GameFamily::{family}, {record}, {c_string(name)}, {c_string(spot)}, "
            f"PlaceKind::{kind} }},"
        )
    out += ["};", ""]
    return "\n".join(out)


def render_lists(lists):
    out = [
        "// Written by scripts/gen-game-tables.py from the lists of core/data.",
        "// Each row is ended by a NUL; GameList splits them when a list is used.",
    ]
    for name, rows_ in lists:
        out.append(f"constexpr char {name}[] =")
        out += [f"    {c_string(text)[:-1]}\\0\"" for text in rows_]
        out[-1] += ";"
        out.append("")
    return "\n".join(out)


def write(path, text):
    path.write_text(text, encoding="utf-8")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    target = pathlib.Path(sys.argv[1])
    target.mkdir(parents=True, exist_ok=True)
    game_rows = games()
    write(target / "GameRows.inc", render_games(game_rows))
    write(target / "PlaceRows.inc", render_places(places(game_rows)))
    write(
        target / "ListRows.inc",
        render_lists(
            [("kSpeciesText", numbered("pokemon.txt", SPECIES_ROWS)),
             ("kNatureText", numbered("natures.txt", NATURE_ROWS)),
             ("kItemText", respelled(numbered("items-dp.txt"), "items-dp-spelling.txt")),
             ("kPlatinumItemText", numbered("items-platinum.txt")),
             ("kHeartGoldSoulSilverItemText", numbered("items-hgss.txt"))]
        ),
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
