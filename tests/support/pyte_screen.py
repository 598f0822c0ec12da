# Feeds streams of terminal output to pyte and prints the screen each one
# leaves, for the tests. Arguments: columns rows input-file. The input is
# records of "<length>\n<bytes>"; the output per record is one line per
# row, each cell "<code point hex>,<fg>,<bg>,<b><u><r>" separated by blanks,
# a colour being -1 (default) or a palette index.
import sys

import pyte
from pyte import graphics

NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
PALETTE = {}
for index, value in enumerate(graphics.FG_BG_256):
    PALETTE.setdefault(value, index if index >= 16 else None)
for index in range(16, 256):
    PALETTE.setdefault(graphics.FG_BG_256[index], index)


def colour(value):
    if value == "default":
        return -1
    if value in NAMES:
        return NAMES.index(value)
    index = PALETTE.get(value)
    if index is None:
        index = next(i for i in range(16, 256) if graphics.FG_BG_256[i] == value)
    return index


def main():
    columns, rows = int(sys.argv[1]), int(sys.argv[2])
    data = open(sys.argv[3], "rb").read()
    out = []
    at = 0
    while at < len(data):
        newline = data.index(b"\n", at)
        length = int(data[at:newline])
        stream = data[newline + 1:newline + 1 + length]
        at = newline + 1 + length
        screen = pyte.Screen(columns, rows)
        feed = pyte.ByteStream(screen)
        feed.feed(stream)
        for y in range(rows):
            line = screen.buffer[y]
            cells = []
            for x in range(columns):
                c = line[x]
                flags = ("b" if c.bold else "-") + ("u" if c.underscore else "-") + ("r" if c.reverse else "-")
                cells.append("%x,%d,%d,%s" % (ord(c.data) if c.data else 32, colour(c.fg), colour(c.bg), flags))
            out.append(" ".join(cells))
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


main()
