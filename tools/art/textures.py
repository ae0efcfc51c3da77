# The generated textures: detail maps that the scene's colours tint (mostly light greys, so a
# level keeps its palette), tileable, from integer-hashed value noise so every run writes the
# same pixels. Sizes in pixels; what one repeat covers in metres is set where they are used.
import math

SIZE = 128


def _hash(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xffffffff
    h = ((h ^ (h >> 13)) * 1274126177) & 0xffffffff
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0


def noise(x, y, cells, seed):
    """Smooth value noise in 0..1 that repeats every `cells` lattice cells (x, y in cells)."""
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - x0, y - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    v = [[_hash((x0 + i) % cells, (y0 + j) % cells, seed) for i in (0, 1)] for j in (0, 1)]
    top = v[0][0] + (v[0][1] - v[0][0]) * fx
    bottom = v[1][0] + (v[1][1] - v[1][0]) * fx
    return top + (bottom - top) * fy


def fbm(u, v, seed, octaves=4, base=4):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        cells = base << o
        total += amp * noise(u * cells, v * cells, cells, seed + o)
        norm += amp
        amp *= 0.5
    return total / norm


def image(fn, size=SIZE):
    return image_rect(fn, size, size)


def image_rect(fn, width, height):
    """RGBA bytes of fn(u, v) -> (r, g, b) or (r, g, b, a), rows top to bottom."""
    out = bytearray()
    for y in range(height):
        for x in range(width):
            px = fn(x / width, y / height)
            a = px[3] if len(px) > 3 else 1.0
            out += bytes((_byte(px[0]), _byte(px[1]), _byte(px[2]), _byte(a)))
    return out


def _byte(v):
    return max(0, min(255, int(round(v * 255))))


def grass(u, v):
    """Fine and even: clumps under a metre and single blades, nothing large enough to be seen
    again one tile further on (the ground's own tint makes the large patches)."""
    n = fbm(u, v, 11, 4, 8)
    blade = _hash(int(u * SIZE), int(v * SIZE), 13)
    k = 0.8 + 0.24 * n + 0.1 * (blade - 0.5)
    return (k * 0.95, k, k * 0.88)


def asphalt(u, v):
    n = fbm(u, v, 31, 4, 8)
    grain = _hash(int(u * SIZE), int(v * SIZE), 5)
    wear = fbm(u, v, 37, 2, 2)
    k = 0.78 + 0.22 * n + 0.12 * (grain - 0.5)
    if wear > 0.7:
        k *= 0.85
    return (k, k, k * 1.02)


def concrete(u, v):
    n = fbm(u, v, 41, 4, 4)
    k = 0.84 + 0.16 * n + 0.05 * (_hash(int(u * SIZE), int(v * SIZE), 9) - 0.5)
    if min(u % 0.5, v % 0.5) < 0.012:  # slab joints
        k *= 0.7
    return (k, k, k)


def facade(u, v):
    """One bay of a floor: wall, a window with its frame and sill; v runs upwards."""
    n = 0.92 + 0.08 * fbm(u, v, 53, 3, 4)
    if 0.18 < u < 0.82 and 0.3 < v < 0.82:
        if 0.2 < u < 0.8 and 0.32 < v < 0.8:
            sky = 0.25 + 0.35 * max(0.0, v - 0.32) + (0.2 if (u + v) % 0.5 < 0.12 else 0.0)
            mullion = abs(u - 0.5) < 0.015
            return (0.12, 0.14, 0.18) if mullion else (0.2 * sky + 0.05, 0.3 * sky + 0.08, 0.55 * sky + 0.15)
        return (0.55, 0.56, 0.58)
    if 0.26 < v < 0.3 and 0.15 < u < 0.85:
        return (0.7 * n, 0.7 * n, 0.7 * n)
    if v < 0.05:
        return (0.8 * n, 0.8 * n, 0.8 * n)
    return (n, n, n)


def scorch(u, v):
    """A burn mark, seen from above: a sooty middle fading out through a ragged rim, with flecks
    thrown outwards. White (the scene colour tints it); the shape is in the alpha."""
    dx, dy = u - 0.5, v - 0.5
    r = math.hypot(dx, dy) * 2
    ang = math.atan2(dy, dx) / (2 * math.pi) + 0.5
    rim = 0.6 + 0.16 * noise(ang * 12, 0.5, 12, 71) + 0.08 * noise(ang * 32, 0.5, 32, 72)  # where the soot gives out, per direction
    body = max(0.0, min(1.0, (rim - r) / 0.3))
    fleck = 1.0 if _hash(int(u * 64), int(v * 64), 73) > 0.93 and r < rim + 0.25 else 0.0
    grain = 0.85 + 0.15 * fbm(u, v, 79, 3, 4)
    a = max(min(1.0, body * 1.3) * grain, fleck * 0.7 * max(0.0, 1 - r))
    k = 0.55 + 0.45 * min(1.0, r / max(rim, 0.01))  # darkest in the middle
    return (k, k, k, max(0.0, min(1.0, a)))


def tyre_mark(u, v):
    """A strip of rubber along v: dense in the middle of the tread, soft at its edges, with the
    tread's grooves across it; it repeats along v so the pieces join."""
    edge = max(0.0, 1 - abs(u - 0.5) / 0.5)
    groove = 0.75 if (v * 8) % 1.0 < 0.18 else 1.0
    a = min(1.0, edge * 1.6) * groove * (0.8 + 0.2 * fbm(u, v, 83, 2, 4))
    return (1.0, 1.0, 1.0, a)


def dent(u, v):
    """A shot's strike on painted metal, seen face on: a dark pit, a ring of paint chipped back to
    bright bare metal with scratches running outwards, and a faint soot smudge round it. In its
    own colours (the scene leaves it untinted); the shape is in the alpha."""
    dx, dy = u - 0.5, v - 0.5
    r = math.hypot(dx, dy) * 2
    ang = math.atan2(dy, dx) / (2 * math.pi) + 0.5
    chip = 0.5 + 0.12 * noise(ang * 10, 0.5, 10, 91)   # where the bare metal ends, per direction
    soot = 0.88 + 0.1 * noise(ang * 16, 0.5, 16, 92)
    scratch = 1.0 if _hash(int(ang * 28) % 28, 0, 93) > 0.6 and r < chip + 0.3 * _hash(int(ang * 28) % 28, 1, 94) else 0.0
    grain = 0.9 + 0.1 * fbm(u, v, 95, 2, 8)
    if r < 0.2:        # the pit, darkest at its heart
        k = 0.08 + 0.12 * r / 0.2
        return (k, k, k * 0.95, 1.0)
    if r < chip:       # bare metal, brightest at the pit's lip
        k = (0.78 - 0.25 * (r - 0.2) / max(chip - 0.2, 0.01)) * grain
        return (k, k, k * 1.03, 1.0)
    if scratch:
        k = 0.62 * grain
        return (k, k, k, 0.9)
    a = max(0.0, min(1.0, (soot - r) / 0.35)) * 0.7 * grain
    return (0.16, 0.15, 0.14, a)


def _flip(fn):
    # PNG rows run top to bottom; v runs bottom to top.
    return lambda u, v: fn(u, 1.0 - v)


TEXTURES = {name: (SIZE, SIZE, (lambda f=fn: image(_flip(f))))
            for name, fn in (("grass", grass), ("asphalt", asphalt), ("concrete", concrete), ("facade", facade))}
# The decals: the scorch is round, the tyre mark a narrow strip, the dent a small chipped pit.
TEXTURES["scorch"] = (64, 64, lambda: image(_flip(scorch), 64))
TEXTURES["tyre_mark"] = (16, 32, lambda: image_rect(_flip(tyre_mark), 16, 32))
TEXTURES["dent"] = (32, 32, lambda: image(_flip(dent), 32))
