# What surrounds every level: land that runs out to the horizon, flat near the play area and
# rising into rolling hills far off (under the level grounds, a little lower, so they cover it
# where they are), and a ring of clouds. The fog blends both into the sky.
import math
from shapes import Model
from textures import fbm

INNER, FLAT, OUTER = 450.0, 700.0, 1450.0
DEPTH = -0.4  # below every level ground


def _land_colour(n):
    green, dry = (0.34, 0.5, 0.27), (0.55, 0.52, 0.36)
    t = max(0.0, min(1.0, (n - 0.45) * 3))
    return tuple(g + (d - g) * t for g, d in zip(green, dry))


def land():
    palette = {}
    m = Model(palette)
    around, radial = 72, 12
    radii = [INNER + (OUTER - INNER) * (k / radial) ** 1.3 for k in range(radial + 1)]

    def height(r, a):
        rise = max(0.0, (r - FLAT) / (OUTER - FLAT))
        n = fbm(a / (2 * math.pi), r / OUTER, 71, 3, 4)
        return DEPTH + rise ** 1.5 * (40 + 130 * n)

    grid = [[(r * math.sin(2 * math.pi * i / around), height(r, 2 * math.pi * i / around),
              r * math.cos(2 * math.pi * i / around)) for i in range(around)] for r in radii]
    # Each quad takes the colour of its patch; a few shades keep the model to a few materials.
    for k in range(radial):
        for i in range(around):
            j = (i + 1) % around
            a, b, c, d = grid[k][i], grid[k][j], grid[k + 1][j], grid[k + 1][i]
            shade = int(fbm(i / around, k / radial, 73, 2, 4) * 6)
            name = "land%d" % shade
            if name not in palette:
                palette[name] = {"colour": _land_colour(shade / 6.0 + 0.05) + (1.0,)}
            n = _normal(a, b, d)
            m.quad(name, [a, b, c, d], [n] * 4, outward=(0.0, 1.0, 0.0))
    return m


def _normal(a, b, d):
    u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    v = (d[0] - a[0], d[1] - a[1], d[2] - a[2])
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    if n[1] < 0:
        n = (-n[0], -n[1], -n[2])
    l = math.sqrt(sum(x * x for x in n))
    return (n[0] / l, n[1] / l, n[2] / l)


def clouds():
    """Flat-bottomed puffs in loose clusters round the sky, glowing a little so they stay white
    on their shaded side."""
    from shapes import ellipsoid
    m = Model({"cloud": {"colour": (1.0, 1.0, 1.0, 1.0), "emissive": (0.35, 0.37, 0.4)}})
    for k in range(14):
        a = 2 * math.pi * (k + 0.37 * fbm(k / 14.0, 0.5, 81, 1, 4)) / 14
        r = 500 + 450 * fbm(k / 14.0, 0.2, 83, 2, 4)
        y = 200 + 120 * fbm(k / 14.0, 0.8, 85, 2, 4)
        cx, cz = r * math.sin(a), r * math.cos(a)
        for p in range(4):
            s = 30 + 25 * fbm(k / 14.0, p / 4.0, 87, 2, 4)
            ox = (p - 1.5) * 38
            ellipsoid(m, "cloud", (cx + ox * math.cos(a), y + (p % 2) * 8, cz - ox * math.sin(a)),
                      (s * 1.4, s * 0.55, s), 8, 4)
    return m


MODELS = {"horizon_land": land, "clouds": clouds}
