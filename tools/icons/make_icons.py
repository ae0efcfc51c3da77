# Draws the game's application icon (a rounded tile with two rising chevrons: the robot that
# shifts up a gear) at the sizes desktops ask for, into packaging/icons/<N>x<N>/.
# Deterministic: a second run writes the same bytes.
#   python3 tools/icons/make_icons.py           write the files
#   python3 tools/icons/make_icons.py --check   exit 1 if a committed file differs from what would be written
#   python3 tools/icons/make_icons.py --out DIR write under DIR instead of packaging/icons/
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))
import files  # noqa: E402

ICONS = os.path.normpath(os.path.join(HERE, "..", "..", "packaging", "icons"))
SIZES = (32, 48, 64, 128, 256)
APP_ID = "org.ironshift.Ironshift"


def rounded_box(x, y, half, radius):
    """Signed distance to a square of half-width `half` centred on 0, corners rounded."""
    qx, qy = abs(x) - half + radius, abs(y) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by):
    """Distance to the segment a-b."""
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t)


def chevron(x, y, tip_y, width, thickness):
    """Distance to an upward chevron (an inverted V) whose tip is at (0.5, tip_y)."""
    left = segment(x, y, 0.5 - width, tip_y + width, 0.5, tip_y)
    right = segment(x, y, 0.5, tip_y, 0.5 + width, tip_y + width)
    return min(left, right) - thickness


def coverage(distance, pixel):
    """How much of a pixel a shape covers, from its signed distance (one pixel of smoothing)."""
    return max(0.0, min(1.0, 0.5 - distance / pixel))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def pixel(u, v, px):
    top, bottom = (0.20, 0.25, 0.34), (0.07, 0.08, 0.12)
    colour = mix(top, bottom, v)
    upper = coverage(chevron(u, v, 0.22, 0.24, 0.065), px)
    lower = coverage(chevron(u, v, 0.47, 0.24, 0.065), px)
    colour = mix(colour, (0.98, 0.78, 0.22), lower)
    colour = mix(colour, (1.0, 0.47, 0.08), upper)
    alpha = coverage(rounded_box(u - 0.5, v - 0.5, 0.47, 0.16), px)
    return colour, alpha


def _byte(v):
    return max(0, min(255, int(round(v * 255))))


def icon(size):
    out = bytearray()
    px = 1.0 / size
    for y in range(size):
        for x in range(size):
            colour, alpha = pixel((x + 0.5) * px, (y + 0.5) * px, px)
            out += bytes((_byte(colour[0]), _byte(colour[1]), _byte(colour[2]), _byte(alpha)))
    return files.png(size, size, out)


def outputs():
    return {"%dx%d/%s.png" % (s, s, APP_ID): icon(s) for s in SIZES}


def main():
    args = sys.argv[1:]
    check = "--check" in args
    root = args[args.index("--out") + 1] if "--out" in args else ICONS
    stale = files.sync(outputs(), root, check)
    if stale:
        print("make_icons: differ from the generator: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
