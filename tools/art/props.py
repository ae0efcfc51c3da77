# Props the levels share: a tree (trunk and a crown of leaning puffs), the flight ring (a torus of
# radius 1 that the ring object scales, yellow with dark bands), the transporter's cab, what
# closes a road or a quay (a concrete road barrier, a railing fence panel), the airfield fence, the fuel pier's
# pumps, canopy and tank, the hangar's door leaf, and the arrow over the player's car.
import math
from shapes import Model, box, tube, ellipsoid, ring, stations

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
    "concrete": {"colour": (0.74, 0.73, 0.7, 1.0)},
    "red": {"colour": (0.85, 0.12, 0.1, 1.0)},
    "white": {"colour": (0.94, 0.94, 0.92, 1.0)},
    "reflector": {"colour": (1.0, 0.55, 0.1, 1.0), "emissive": (0.5, 0.22, 0.02)},
    "rail": {"colour": (0.2, 0.36, 0.26, 1.0)},
    "steel": {"colour": (0.56, 0.6, 0.64, 1.0)},
    "screen": {"colour": (0.05, 0.2, 0.12, 1.0), "emissive": (0.05, 0.5, 0.25)},
    "warning": {"colour": (0.95, 0.75, 0.1, 1.0)},
    "door": {"colour": (0.78, 0.82, 0.86, 1.0)},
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


def road_barrier():
    """A 2 m concrete road barrier, the safety profile (wide foot, sloped then steep faces),
    red and white bands along its crown and an amber reflector on each face; origin on the
    ground at its centre, its length along x."""
    m = Model(PALETTE)
    profile = [(-0.3, 0.0), (0.3, 0.0), (0.3, 0.08), (0.15, 0.3), (0.1, 0.72), (-0.1, 0.72), (-0.15, 0.3), (-0.3, 0.08)]
    m.loft([[(x, y, z) for z, y in profile] for x in (-1.0, 1.0)], "concrete", smooth=False)
    for k in range(4):
        x = -1.0 + 0.5 * k
        m.loft([[(x0, 0.72 + y, z) for z, y in ((-0.1, 0), (0.1, 0), (0.09, 0.06), (-0.09, 0.06))]
                for x0 in (x, x + 0.5)], "red" if k % 2 == 0 else "white", smooth=False)
    for s_ in (-1, 1):
        box(m, "reflector", (-0.12, 0.42, s_ * 0.14 - 0.015), (0.12, 0.5, s_ * 0.14 + 0.015))
    return m


def fence_panel():
    """A 3 m railing panel 1.6 m high: a post at its start (x = -1.5), top and bottom rails and
    upright bars; panels placed end to end make a fence. Origin on the ground at its centre."""
    m = Model(PALETTE)
    tube(m, "rail", "y", (-1.5, 0, 0), (-1.5, 1.75, 0), 0.06, segments=8)
    ellipsoid(m, "rail", (-1.5, 1.78, 0), (0.07, 0.05, 0.07), 8, 4)
    for y in (0.15, 1.5):
        tube(m, "rail", "x", (-1.5, y, 0), (1.5, y, 0), 0.035, segments=6, caps=False)
    for k in range(14):
        x = -1.3 + 0.2 * k
        box(m, "rail", (x - 0.015, 0.15, -0.015), (x + 0.015, 1.62, 0.015))
    return m


def airfield_fence():
    """A 20 m stretch of airfield fence 2 m high: galvanised posts every 4 m (one at its start,
    x = -10) with a bent-out top carrying three strands of wire, top and bottom rails. The wire
    mesh between the posts is a see-through sheet the scene lays along the whole line.
    Origin on the ground at its centre."""
    m = Model(PALETTE)
    for k in range(5):
        x = -10 + 4 * k
        tube(m, "steel", "y", (x, 0, 0), (x, 2.0, 0), 0.045, segments=6)
        box(m, "steel", (x - 0.025, 1.95, -0.025), (x + 0.025, 2.0, 0.35))  # the arm that leans out
    for y in (0.05, 2.0):
        tube(m, "steel", "x", (-10, y, 0), (10, y, 0), 0.03, segments=5, caps=False)
    for k, z in enumerate((0.12, 0.22, 0.32)):
        box(m, "dark", (-10, 2.0 + 0.03 * (k + 1) - 0.006, z - 0.006), (10, 2.0 + 0.03 * (k + 1) + 0.006, z + 0.006))
    return m


def fuel_pump():
    """A fuel dispenser on its island: red cabinet, white head with a lit display, a hose
    hanging in its holster. Origin on the ground at its centre, the display facing +z."""
    m = Model(PALETTE)
    box(m, "concrete", (-0.8, 0, -0.5), (0.8, 0.18, 0.5))  # island
    box(m, "red", (-0.4, 0.18, -0.25), (0.4, 1.45, 0.25))
    box(m, "white", (-0.44, 1.45, -0.28), (0.44, 1.95, 0.28))
    box(m, "screen", (-0.26, 1.56, 0.28), (0.26, 1.82, 0.3))
    box(m, "dark", (-0.3, 0.7, 0.25), (0.3, 1.2, 0.27))
    tube(m, "dark", "y", (0.47, 0.55, 0.1), (0.47, 1.3, 0.1), 0.035, segments=6)
    box(m, "chrome", (0.42, 1.25, 0.02), (0.52, 1.38, 0.22))  # nozzle in its holster
    return m


def fuel_canopy():
    """The roof over the pumps: a deep white fascia with a red band on four steel columns, 5.5 m
    up, 6 m across and 10 m long. Origin on the ground at its centre."""
    m = Model(PALETTE)
    for x in (-2.2, 2.2):
        for z in (-3.8, 3.8):
            tube(m, "steel", "y", (x, 0, z), (x, 5.2, z), 0.16, segments=8)
    box(m, "white", (-3.0, 5.2, -5.0), (3.0, 5.9, 5.0))
    box(m, "red", (-3.03, 5.4, -5.03), (3.03, 5.65, 5.03))
    box(m, "lamp", (-2.6, 5.17, -4.6), (2.6, 5.2, 4.6))  # the lit underside
    return m


def fuel_tank():
    """An upright storage tank 5 m across and 5 m high with a shallow domed roof, a red band
    and a ladder. Origin on the ground at its centre."""
    m = Model(PALETTE)
    stations(m, "white", "y", [(0, 0, 0, 2.5, 2.5, 2), (4.3, 0, 0, 2.5, 2.5, 2), (4.8, 0, 0, 2.1, 2.1, 2),
                               (5.0, 0, 0, 0.8, 0.8, 2)], 20)
    stations(m, "red", "y", [(2.8, 0, 0, 2.52, 2.52, 2), (3.4, 0, 0, 2.52, 2.52, 2)], 20, smooth=True)
    for x in (-0.25, 0.25):
        box(m, "steel", (x - 0.03, 0, 2.5), (x + 0.03, 4.4, 2.58))
    for k in range(14):
        y = 0.3 + 0.3 * k
        box(m, "steel", (-0.25, y, 2.52), (0.25, y + 0.04, 2.56))
    return m


def hangar_door():
    """One leaf of the hangar's sliding door, 13 m wide and 9 m high: ribbed cladding, a band
    of windows, a dark frame and hazard stripes along the foot. Origin at the middle of its
    foot; the outside faces +z."""
    m = Model(PALETTE)
    box(m, "door", (-6.5, 0, -0.15), (6.5, 9, 0.15))
    for k in range(13):
        x = -6.0 + k
        box(m, "steel", (x - 0.08, 0.6, 0.15), (x + 0.08, 6.2, 0.22))
    box(m, "glass", (-6.2, 6.5, 0.15), (6.2, 7.7, 0.19))
    for k in range(7):
        x = -6.2 + k * 12.4 / 6
        box(m, "dark", (x - 0.06, 6.45, 0.15), (x + 0.06, 7.75, 0.21))
    box(m, "dark", (-6.5, 8.6, -0.17), (6.5, 9.0, 0.24))
    for s_ in (-1, 1):
        box(m, "dark", (s_ * 6.5 - 0.2, 0, -0.17), (s_ * 6.5 + 0.2, 9.0, 0.24))
    for k in range(13):
        x = -6.3 + k
        box(m, "warning" if k % 2 == 0 else "dark", (x, 0, 0.15), (x + 1.0 if k < 12 else 6.3, 0.5, 0.21))
    return m


def pointer():
    """The arrow over the player's car that points the way: a flat arrowhead and shaft, 0.6 m
    across and 1 m long with its tip at +z, glowing yellow with orange edges; origin at its
    middle. The car's template tilts it tip up, so the chase camera sees its face."""
    m = Model(PALETTE)
    t = 0.06
    pick = lambda centre, normal: "gold" if abs(normal[1]) > 0.5 else "reflector"
    head = [(0.0, 0.5), (0.3, 0.02), (-0.3, 0.02)]
    shaft = [(0.12, 0.02), (0.12, -0.5), (-0.12, -0.5), (-0.12, 0.02)]
    for outline in (head, shaft):
        m.loft([[(x, y, z) for x, z in outline] for y in (-t, t)], pick, smooth=False)
    return m


MODELS = {"tree": tree, "pointer": pointer, "flight_ring": flight_ring, "truck_cab": truck_cab, "road_barrier": road_barrier,
          "fence_panel": fence_panel, "fuel_pump": fuel_pump, "fuel_canopy": fuel_canopy, "fuel_tank": fuel_tank,
          "hangar_door": hangar_door, "airfield_fence": airfield_fence}
