# The other vehicles and the enemies: the ship (a hull with a raked bow, deck, cabin and funnel),
# the aeroplane (lofted fuselage, swept wings, tail, canopy, spinner and propeller), the cargo
# plane (high wing, four engines, T-tail), the helicopter (cabin, boom, skids, and its rotor as a
# part of its own that the clip turns), the turret (base, dome, barrel) and the walking robot
# (legs, armoured body with its red eye). Each fits the collider and the animated parts of its
# template.
import math
from shapes import Model, box, tube, ellipsoid, stations, ring

COMMON = {
    "dark": {"colour": (0.12, 0.13, 0.15, 1.0)},
    "glass": {"colour": (0.13, 0.19, 0.27, 1.0)},
    "metal": {"colour": (0.45, 0.47, 0.5, 1.0)},
    "white": {"colour": (0.93, 0.93, 0.9, 1.0)},
    "red": {"colour": (0.76, 0.23, 0.18, 1.0)},
    "eye": {"colour": (1.0, 0.2, 0.15, 1.0), "emissive": (0.85, 0.08, 0.05)},
    "lamp": {"colour": (1.0, 0.95, 0.8, 1.0), "emissive": (0.7, 0.65, 0.45)},
}


def palette(**extra):
    p = dict(COMMON)
    for k, v in extra.items():
        p[k] = {"colour": v + (1.0,)}
    return p


def hull_ring(z, half, top, bottom, keel):
    """A ship's section: flat deck edge to edge, flared sides, a rounded bilge and a keel line."""
    pts = []
    for k in range(7):  # right side, from the deck edge down round the bilge to the keel
        t = k / 6.0
        a = t * math.pi / 2
        pts.append((half * math.cos(a) ** 0.7, top - (top - bottom) * math.sin(a) ** 1.4, z))
    pts.append((0.0, bottom - keel, z))
    for x, y, _ in reversed(pts[:-1]):
        pts.append((-x, y, z))
    return pts


def ship():
    m = Model(palette(hull=(0.76, 0.23, 0.18), deck=(0.85, 0.8, 0.7), cabin=(0.96, 0.96, 0.96)))
    rows = [(-4.8, 1.55, 0.8, -0.5, 0.0), (-4.2, 1.7, 0.8, -0.65, 0.1), (-2.0, 1.72, 0.8, -0.7, 0.15),
            (1.0, 1.68, 0.82, -0.7, 0.15), (3.0, 1.4, 0.88, -0.6, 0.12), (4.4, 0.85, 0.98, -0.4, 0.08),
            (5.4, 0.12, 1.08, 0.0, 0.02)]
    band = lambda c, n: "deck" if n[1] > 0.95 else ("white" if 0.3 < c[1] < 0.5 else "hull")
    m.loft([hull_ring(z, w, t, b, k) for z, w, t, b, k in rows], band, smooth=True)
    box(m, "cabin", (-1.2, 0.8, -3.4), (1.2, 2.2, -0.2))
    box(m, "cabin", (-1.0, 2.2, -2.8), (1.0, 2.9, -0.9))  # bridge
    box(m, "glass", (-1.0, 1.55, -0.22), (1.0, 1.95, -0.17))
    box(m, "glass", (-0.85, 2.4, -0.93), (0.85, 2.7, -0.88))
    for x in (-1.22, 1.17):
        box(m, "glass", (x, 1.55, -3.0), (x + 0.05, 1.9, -0.6))
    tube(m, "dark", "y", (0, 2.2, -2.6), (0, 3.5, -2.75), 0.38, 0.32, 12)
    box(m, "red", (-0.33, 3.1, -3.1), (0.33, 3.3, -2.4))
    box(m, "metal", (-0.05, 2.9, -1.9), (0.05, 3.9, -1.8))  # mast
    box(m, "lamp", (-0.1, 3.9, -1.95), (0.1, 4.0, -1.75))
    for x in (-1.55, 1.55):  # rails
        box(m, "white", (x - 0.03, 0.8, -4.5), (x + 0.03, 1.15, 3.0))
    return m


def wing(m, material, root, tip, span_axis_sign, chord_root, chord_tip, thick_root, thick_tip, sweep):
    """A flat tapered wing from `root` (centre of its chord) out to the tip along x."""
    rx, ry, rz = root
    tx = tip
    rings = []
    for x, chord, thick, dz in ((rx, chord_root, thick_root, 0.0), (tx, chord_tip, thick_tip, -sweep)):
        rings.append([(x, ry + thick * 0.5, rz + dz + chord * 0.5), (x, ry + thick * 0.2, rz + dz - chord * 0.5),
                      (x, ry - thick * 0.2, rz + dz - chord * 0.5), (x, ry - thick * 0.5, rz + dz + chord * 0.45)])
    m.loft(rings, material, smooth=False)


def aeroplane():
    m = Model(palette(paint=(0.95, 0.95, 0.92), trim=(0.85, 0.22, 0.17)))
    stations(m, lambda c, n: "trim" if c[1] < 1.25 and n[1] < -0.3 else "paint", "z",
             [(-3.9, 0, 1.75, 0.08, 0.1, 2), (-3.0, 0, 1.68, 0.25, 0.3, 2), (-1.0, 0, 1.55, 0.55, 0.6, 2.2),
              (1.2, 0, 1.5, 0.66, 0.66, 2.2), (2.9, 0, 1.5, 0.62, 0.62, 2.2), (3.6, 0, 1.5, 0.5, 0.5, 2)], 14)
    ellipsoid(m, "trim", (0, 1.5, 3.85), (0.42, 0.42, 0.4), 12, 6, axis="z")  # spinner
    ellipsoid(m, "glass", (0, 2.05, 1.0), (0.45, 0.38, 1.1), 12, 6, axis="z")  # canopy
    for s in (-1, 1):
        wing(m, "paint", (s * 0.5, 1.45, 0.9), s * 5.0, 1, 1.9, 1.0, 0.22, 0.1, 0.6)
        box(m, "trim", (min(s * 4.75, s * 5.05), 1.38, -0.2), (max(s * 4.75, s * 5.05), 1.52, 0.85))
        wing(m, "paint", (s * 0.1, 1.75, -3.4), s * 1.9, 1, 1.0, 0.55, 0.1, 0.06, 0.35)
    m.loft([[(-0.07, 1.9, -3.0), (-0.07, 1.9, -3.95), (0.07, 1.9, -3.95), (0.07, 1.9, -3.0)],
            [(-0.04, 3.1, -3.5), (-0.04, 3.1, -4.0), (0.04, 3.1, -4.0), (0.04, 3.1, -3.5)]], "trim", smooth=False)
    box(m, "dark", (-1.3, 1.47, 4.22), (1.3, 1.6, 4.28))  # propeller
    box(m, "dark", (-0.065, 0.2, 4.22), (0.065, 2.8, 4.28))
    for x, z in ((0, 2.8), (-1.4, -0.4), (1.4, -0.4)):  # gear legs
        box(m, "metal", (x - 0.05, 0.4, z - 0.05), (x + 0.05, 1.1, z + 0.05))
    return m


def cargo_plane():
    m = Model(palette(body=(0.55, 0.6, 0.64), under=(0.42, 0.46, 0.5)))
    skin = lambda c, n: "under" if n[1] < -0.5 else "body"
    stations(m, skin, "z", [(-11.0, 0, 5.0, 0.4, 0.35, 2), (-9.0, 0, 4.4, 1.4, 1.0, 2.4),
                            (-6.0, 0, 3.6, 2.0, 1.8, 2.6), (8.0, 0, 3.4, 2.0, 1.9, 2.6), (10.5, 0, 3.3, 1.85, 1.7, 2.4),
                            (12.2, 0, 3.1, 1.1, 1.0, 2), (12.9, 0, 3.0, 0.35, 0.3, 2)], 18)
    box(m, "glass", (-1.1, 4.3, 11.3), (1.1, 4.8, 11.9))
    for s in (-1, 1):
        wing(m, "body", (s * 1.0, 5.5, 1.2), s * 17, 1, 4.6, 1.8, 0.5, 0.2, 1.8)
        for x in (6, 11):
            tube(m, "under", "z", (s * x, 4.5, 0.4 - x * 0.05), (s * x, 4.5, 3.6 - x * 0.05), 0.65, 0.6, 12)
            tube(m, "dark", "z", (s * x, 4.5, 3.59 - x * 0.05), (s * x, 4.5, 3.62 - x * 0.05), 0.5, 0.5, 12)
        wing(m, "body", (s * 0.2, 11.2, -10.0), s * 6.2, 1, 3.0, 1.5, 0.35, 0.2, 1.2)
        box(m, "under", (s * 2.0 - 0.6, 1.2, -1.5), (s * 2.0 + 0.6, 2.2, 2.5))  # gear fairings
    m.loft([[(-0.2, 5.0, -6.5), (-0.2, 5.0, -11.5), (0.2, 5.0, -11.5), (0.2, 5.0, -6.5)],
            [(-0.15, 11.2, -9.2), (-0.15, 11.2, -11.2), (0.15, 11.2, -11.2), (0.15, 11.2, -9.2)]], "body", smooth=False)
    return m


def helicopter():
    m = Model(palette(olive=(0.29, 0.35, 0.23), light=(0.36, 0.42, 0.29)))
    stations(m, "olive", "z", [(-1.0, 0, 0.1, 0.7, 0.75, 2.4), (0.0, 0, 0.0, 1.1, 1.0, 2.4),
                               (1.6, 0, 0.0, 1.1, 1.0, 2.2), (2.5, 0, -0.15, 0.8, 0.7, 2)], 14)
    ellipsoid(m, "glass", (0, 0.2, 2.3), (0.85, 0.7, 0.65), 12, 6, axis="z")
    stations(m, "olive", "z", [(-1.0, 0, 0.4, 0.32, 0.32, 2), (-4.6, 0, 0.75, 0.14, 0.16, 2)], 10)
    m.loft([[(-0.07, 0.7, -4.2), (-0.07, 0.7, -4.9), (0.07, 0.7, -4.9), (0.07, 0.7, -4.2)],
            [(-0.05, 1.8, -4.7), (-0.05, 1.8, -5.1), (0.05, 1.8, -5.1), (0.05, 1.8, -4.7)]], "light", smooth=False)
    for s in (-1, 1):
        tube(m, "dark", "z", (s * 1.0, -1.2, -0.9), (s * 1.0, -1.2, 2.2), 0.06, 0.06, 8)
        for z in (-0.3, 1.4):
            box(m, "dark", (s * 1.0 - 0.04, -1.2, z - 0.04), (s * 0.75 + 0.04, -0.85, z + 0.04))
        wing(m, "light", (s * 0.9, -0.4, 1.2), s * 1.4, 1, 0.6, 0.5, 0.08, 0.06, 0.0)
    tube(m, "dark", "y", (0, 1.0, 0.6), (0, 1.3, 0.6), 0.2, 0.14, 10)  # rotor mast
    return m


def rotor():
    m = Model(palette())
    for k in range(4):
        a = math.pi / 2 * k + math.pi / 4
        ca, sa = math.cos(a), math.sin(a)
        pts = lambda r, w: [(ca * r - sa * w, 0.03, sa * r + ca * w) for w in (-w, w)]
        rings = []
        for r, w in ((0.2, 0.16), (5.0, 0.14)):
            p = pts(r, w)
            rings.append([p[0], p[1], (p[1][0], -0.03, p[1][2]), (p[0][0], -0.03, p[0][2])])
        m.loft(rings, "dark", smooth=False)
    ellipsoid(m, "metal", (0, 0.05, 0), (0.3, 0.15, 0.3), 10, 4)
    return m


def turret_base():
    m = Model(palette(olive=(0.29, 0.33, 0.13), sand=(0.42, 0.44, 0.22)))
    stations(m, "olive", "y", [(0.0, 0, 0, 1.15, 1.15, 4), (0.45, 0, 0, 1.05, 1.05, 4), (0.6, 0, 0, 0.85, 0.85, 3)], 16)
    for x, z in ((-0.8, -0.8), (0.8, -0.8), (-0.8, 0.8), (0.8, 0.8)):
        box(m, "dark", (x - 0.1, 0.45, z - 0.1), (x + 0.1, 0.5, z + 0.1))
    return m


def turret_head():
    m = Model(palette(olive=(0.38, 0.43, 0.19), sand=(0.42, 0.44, 0.22)))
    stations(m, "olive", "y", [(0.0, 0, 0, 0.8, 0.8, 2.2), (0.5, 0, -0.05, 0.78, 0.78, 2.2),
                               (0.8, 0, -0.1, 0.55, 0.6, 2.2), (0.92, 0, -0.1, 0.2, 0.25, 2)], 16)
    box(m, "sand", (-0.5, 0.2, 0.55), (0.5, 0.55, 0.85))  # mantlet
    box(m, "dark", (0.35, 0.7, -0.35), (0.55, 0.82, -0.15))  # periscope
    return m


def turret_barrel():
    m = Model(palette())
    tube(m, "dark", "z", (0, 0, -0.3), (0, 0, 1.1), 0.13, 0.1, 10)
    tube(m, "metal", "z", (0, 0, 0.9), (0, 0, 1.15), 0.14, 0.14, 10)
    return m


def walker_leg():
    m = Model(palette(body=(0.56, 0.17, 0.17)))
    stations(m, "dark", "y", [(0.05, 0, 0, 0.15, 0.17, 3), (-0.45, 0, 0.03, 0.12, 0.14, 3)], 10)
    ellipsoid(m, "metal", (0, -0.47, 0.02), (0.11, 0.09, 0.11), 8, 5)
    stations(m, "body", "y", [(-0.5, 0, 0.0, 0.13, 0.15, 3), (-0.85, 0, -0.02, 0.1, 0.12, 3)], 10)
    box(m, "dark", (-0.15, -0.95, -0.2), (0.15, -0.85, 0.3))
    return m


def walker_body():
    m = Model(palette(body=(0.56, 0.17, 0.17), head=(0.23, 0.25, 0.28)))
    stations(m, "body", "y", [(0.95, 0, 0, 0.3, 0.22, 3), (1.2, 0, 0.02, 0.47, 0.3, 3), (1.65, 0, 0.03, 0.5, 0.3, 3),
                              (1.78, 0, 0, 0.3, 0.22, 3)], 14)
    for s in (-1, 1):
        ellipsoid(m, "head", (s * 0.52, 1.6, 0), (0.18, 0.15, 0.18), 10, 5)
    stations(m, "head", "y", [(1.75, 0, 0, 0.2, 0.2, 3), (2.12, 0, 0, 0.19, 0.2, 3), (2.16, 0, 0, 0.12, 0.12, 3)], 12)
    box(m, "eye", (-0.16, 1.94, 0.17), (0.16, 2.02, 0.22))
    box(m, "dark", (-0.2, 1.2, -0.38), (0.2, 1.6, -0.26))
    return m


MODELS = {"ship": ship, "aeroplane": aeroplane, "cargo_plane": cargo_plane, "helicopter": helicopter,
          "helicopter_rotor": rotor, "turret_base": turret_base, "turret_head": turret_head,
          "turret_barrel": turret_barrel, "walker_leg": walker_leg, "walker_body": walker_body}
