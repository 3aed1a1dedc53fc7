#!/usr/bin/env python3
"""Writes the bytes of files as a C++ table, for fixtures that must not depend
on where the build runs.

    scripts/embed-files.py OUTPUT.inc FILE...

Each file becomes { "name", { bytes } } in kFiles, named by its base name.
"""
import pathlib
import sys


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out = ["// Written by scripts/embed-files.py; the files of tools/data.", ""]
    names = []
    for number, argument in enumerate(sys.argv[2:]):
        path = pathlib.Path(argument)
        data = path.read_bytes()
        out.append(f"const std::uint8_t kFile{number}[] = {{")
        for start in range(0, len(data), 16):
            out.append("    " + ", ".join(f"0x{b:02X}" for b in data[start:start + 16]) + ",")
        out += ["};", ""]
        names.append((path.name, number, len(data)))
    out.append("const EmbeddedFile kFiles[] = {")
    out += [f'    {{ "{name}", kFile{n}, {size} }},' for name, n, size in names]
    out += ["};", ""]
    pathlib.Path(sys.argv[1]).write_text("\n".join(out), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
