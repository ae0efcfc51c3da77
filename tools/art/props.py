# Props the levels share: a tree (trunk and a crown of leaning puffs), the flight ring (a torus of
# radius 1 that the ring object scales, yellow with dark bands) and the transporter's cab.
import math
from shapes import Model, box, tube, ellipsoid, ring

PALETTE = {
    "bark": {"colour": (0.42, 0.29, 0.17, 1.0)},
    "leaf": {"colour": (0.25, 0.54, 0.23, 1.0)},
    "leaf2": {"colour": (0.33, 0.63, 0.28, 1.0)},
    "gold": {"colour": (1.0, 0.82, 0.1, 1.0), "emissive": (0.63, 0.44, 0.0)},
    "band": {"colour": (0.15, 0.12, 0.05, 1.0), "emissive": (0.1, 0.07, 0.0)},
    "cab": {"colour": (0.17, 0.37, 0.7, 1.0)},
    "glass": {"colour": (0.13, 0.19, 0.27, 1.0)},
    "dark": {"colour": (0.08, 0.08, 0.09, 1.0)},
    "chrome": {"colour": (0.75, 0.77, 0.8, 1.0)},
    "lamp": {"colour": (1.0, 0.97, 0.85, 1.0), "emissive": (0.9, 0.85, 0.6)},
}


def tree():
    """Sized like the scene's tree at scale 1: trunk to 2.4 m, crown from 2 to 5 m."""
    m = Model(PALETTE)
    tube(m, "bark", "y", (0, 0, 0), (0, 2.5, 0), 0.22, 0.14, 8)
    for (x, y, z, r, mat) in ((0, 3.0, 0, 1.35, "leaf"), (0.45, 3.7, 0.3, 1.0, "leaf2"), (-0.5, 3.6, -0.2, 0.95, "leaf"),
                              (0.1, 4.4, 0.0, 0.8, "leaf2")):
        ellipsoid(m, mat, (x, y, z), (r, r * 0.9, r), 9, 5)
    return m


def flight_ring():
    m = Model(PALETTE)
    segments, minor = 32, 0.05
    rings = []
    for k in range(segments + 1):
        a = 2 * math.pi * k / segments
        c = (math.cos(a), math.sin(a), 0.0)
        pts = []
        for j in range(8):
            b = 2 * math.pi * j / 8
            rr = 1 + minor * math.cos(b)
            pts.append((c[0] * rr, c[1] * rr, minor * math.sin(b)))
        rings.append(pts)
    for k in range(segments):
        m.loft(rings[k:k + 2], "band" if k % 4 == 0 else "gold", caps=False)
    return m


def truck_cab():
    """The transporter's cab (origin at the trailer's centre, facing +z)."""
    m = Model(PALETTE)
    box(m, "cab", (-1.3, 0.7, 8.0), (1.3, 2.4, 11.1))
    m.loft([[(-1.3, 2.4, 8.0), (1.3, 2.4, 8.0), (1.3, 2.4, 10.6), (-1.3, 2.4, 10.6)],
            [(-1.2, 3.0, 8.1), (1.2, 3.0, 8.1), (1.2, 3.0, 10.2), (-1.2, 3.0, 10.2)]],
           lambda c, n: "glass" if n[2] > 0.5 or abs(n[0]) > 0.9 and c[2] > 9.6 else "cab", smooth=False)
    box(m, "dark", (-1.1, 0.9, 11.1), (1.1, 1.7, 11.2))  # grille
    box(m, "chrome", (-1.35, 0.55, 11.05), (1.35, 0.8, 11.3))  # bumper
    for s in (-1, 1):
        box(m, "lamp", (s * 1.0 - 0.2, 1.0, 11.1), (s * 1.0 + 0.2, 1.25, 11.22))
        tube(m, "chrome", "y", (s * 1.2, 2.4, 8.1), (s * 1.2, 3.6, 8.1), 0.08, 0.08, 8)  # stacks
    return m


MODELS = {"tree": tree, "flight_ring": flight_ring, "truck_cab": truck_cab}
