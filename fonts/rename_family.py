#!/usr/bin/python3
"""Writes a copy of a TrueType font whose only family name is the one given.

    rename_family.py SOURCE.ttf FAMILY OUT.ttf

The views ask for one family per weight ("RobotoLight", "RobotoBold", ...), while the
distribution's files group their weights under one family: every family, subfamily,
full and PostScript name is rewritten, and the typographic and WWS names that would
group the face again are dropped. Outlines, metrics and weight class stay as they are.
"""
import sys

from fontTools.ttLib import TTFont

FAMILY, SUBFAMILY, UNIQUE_ID, FULL_NAME, POSTSCRIPT_NAME = 1, 2, 3, 4, 6
GROUPING = {16, 17, 21, 22}  # typographic and WWS family/subfamily


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    source, family, out = argv[1:]
    font = TTFont(source)
    name = font["name"]
    bold = bool(font["head"].macStyle & 1)
    subfamily = "Bold" if bold else "Regular"
    name.names = [record for record in name.names if record.nameID not in GROUPING]
    values = {FAMILY: family, SUBFAMILY: subfamily, FULL_NAME: family, POSTSCRIPT_NAME: family,
              UNIQUE_ID: family + " " + subfamily}
    for record in name.names:
        if record.nameID in values:
            record.string = values[record.nameID]
    missing = [n for n in values if not any(r.nameID == n for r in name.names)]
    for name_id in missing:
        name.setName(values[name_id], name_id, 3, 1, 0x409)
    font.save(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
