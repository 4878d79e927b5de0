#!/usr/bin/env python3
"""Pixel questions about screenshots, answered through ImageMagick's convert.

  pixels.py count IMAGE X Y W H KIND      pixels of a kind in a rectangle
  pixels.py same A AX AY B BX BY W H      share of equal pixels in two rectangles
  pixels.py common IMAGE X Y W H          the most frequent colour, as RRGGBB
  pixels.py near RRGGBB RRGGBB            exit 0 when the two colours are equal

KIND is red (a strong pure red), white, or an exact colour RRGGBB. Colours
count as equal when no channel differs by more than 8: the screen keeps 5 or
6 bits per channel, a picture file 8.
"""
import collections
import subprocess
import sys


def rectangle(image, x, y, w, h):
    raw = subprocess.run(
        ["convert", image, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
        check=True, capture_output=True).stdout
    if len(raw) != w * h * 3:
        sys.exit(f"{image}: rectangle {w}x{h}+{x}+{y} is not inside the picture")
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def near(p, q):
    return all(abs(a - b) <= 8 for a, b in zip(p, q))


def parse(colour):
    return (int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16))


def is_kind(pixel, kind):
    r, g, b = pixel
    if kind == "red":
        return r >= 200 and g <= 60 and b <= 60
    if kind == "white":
        return r >= 240 and g >= 240 and b >= 240
    return pixel == parse(kind)


def main(argv):
    if len(argv) == 7 and argv[0] == "count":
        x, y, w, h = map(int, argv[2:6])
        print(sum(1 for p in rectangle(argv[1], x, y, w, h) if is_kind(p, argv[6])))
    elif len(argv) == 9 and argv[0] == "same":
        ax, ay, bx, by, w, h = map(int, (argv[2], argv[3], argv[5], argv[6], argv[7], argv[8]))
        a = rectangle(argv[1], ax, ay, w, h)
        b = rectangle(argv[4], bx, by, w, h)
        print(f"{sum(1 for p, q in zip(a, b) if near(p, q)) / len(a):.3f}")
    elif len(argv) == 6 and argv[0] == "common":
        x, y, w, h = map(int, argv[2:6])
        colour, _ = collections.Counter(rectangle(argv[1], x, y, w, h)).most_common(1)[0]
        print("%02X%02X%02X" % colour)
    elif len(argv) == 3 and argv[0] == "near":
        sys.exit(0 if near(parse(argv[1]), parse(argv[2])) else 1)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
