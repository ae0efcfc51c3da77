# The cars: bodies lofted from cross-sections along their length (the player's two: a low wide
# coupé and a long-bonnet police muscle car with its livery and light bar; and the town saloon),
# wheel arches, glass houses, lamps, and one wheel model (tyre and spoked rim) that all four
# wheels share. Sizes match the cars' colliders and wheel positions: 1.84 m wide, 4.3 m long,
# wheels of 0.36 m radius at x ±0.82, z ±1.35.
# The player's cars are also written as five panels (nose, tail, cabin, left and right flank),
# each with its origin at its hinge, for the transformation to fold into place one by one; put
# back at their hinges they are the whole car.
import math
from shapes import Model, box, stations, arc_band, ring, tube

WHEEL_Z = 1.35
WHEEL_Y = 0.36

# Where the player's cars are cut into panels (the bodies have a station at both cuts, so the
# panels meet along edges the car already has) and each panel's hinge in the car.
NOSE_CUT, TAIL_CUT = 0.3, -1.2
HINGES = {"nose": (0.0, 0.86, NOSE_CUT), "tail": (0.0, 0.9, TAIL_CUT), "cabin": (0.0, 0.9, -0.45),
          "left": (-0.5, 0.6, -0.45), "right": (0.5, 0.6, -0.45)}


def panel_of(c):
    if c[2] > NOSE_CUT:
        return "nose"
    if c[2] < TAIL_CUT:
        return "tail"
    return "left" if c[0] < 0 else "right"


def player_car(name, build):
    """The whole car and its panels as models: name, name_nose, name_tail, ... The builder
    returns the body (cut by position) and the cabin (one panel)."""
    body, cabin = build()
    panels = body.split(panel_of)
    panels["cabin"] = cabin
    out = {name: lambda: Model(body.palette).add(body).add(cabin)}
    for part, model in sorted(panels.items()):
        h = HINGES[part]
        out["%s_%s" % (name, part)] = (lambda m, h: lambda: Model(m.palette).add(m, (-h[0], -h[1], -h[2])))(model, h)
    return out


def palette(paint, trim, stripe=None):
    p = {
        "paint": {"colour": paint + (1.0,)},
        "trim": {"colour": trim + (1.0,)},
        "glass": {"colour": (0.13, 0.19, 0.27, 1.0)},
        "dark": {"colour": (0.07, 0.07, 0.08, 1.0)},
        "chrome": {"colour": (0.75, 0.77, 0.8, 1.0)},
        "head": {"colour": (1.0, 0.97, 0.85, 1.0), "emissive": (0.9, 0.85, 0.6)},
        "tail": {"colour": (0.9, 0.1, 0.1, 1.0), "emissive": (0.6, 0.04, 0.04)},
        # The light bar's lenses, dim: the scene's flashing lamps light them in turn.
        "red": {"colour": (0.6, 0.1, 0.1, 1.0), "emissive": (0.15, 0.01, 0.01)},
        "blue": {"colour": (0.1, 0.15, 0.6, 1.0), "emissive": (0.01, 0.03, 0.15)},
    }
    if stripe:
        p["stripe"] = {"colour": stripe + (1.0,)}
    return p


def body(m, sections, livery=None):
    """The lower body: (z, half width, bottom, top, squareness) stations; `livery(centre, normal)`
    may name another material for a part of the surface."""
    pick = livery or (lambda c, n: "paint")
    rows = [(z, 0.0, (b + t) / 2, w, (t - b) / 2, e) for z, w, b, t, e in sections]
    stations(m, pick, "z", rows, 20)


def glasshouse(m, sections):
    """Cabin from (z, half width at the belt, half width at the roof, belt, roof) stations: the
    near-horizontal faces on top are the roof, the rest glass."""
    rings = []
    for z, wb, wt, yb, yt in sections:
        rings.append([(-wb, yb, z), (-wt, yt, z), (wt, yt, z), (wb, yb, z)])
    m.loft(rings, lambda c, n: "paint" if n[1] > 0.85 else "glass", smooth=False)


def arches(m, side_x, half_width):
    for z in (-WHEEL_Z, WHEEL_Z):
        for s in (-1, 1):
            arc_band(m, "dark", (s * (half_width - 0.02), WHEEL_Y, z), 0.4, 0.06, 0.09 * s, 0.0, math.pi, 10)


def lamps(m, z_front, z_rear, y_front, y_rear, x, w=0.3, h=0.1):
    for s in (-1, 1):
        box(m, "head", (s * x - w / 2, y_front - h / 2, z_front - 0.05), (s * x + w / 2, y_front + h / 2, z_front + 0.02))
        box(m, "tail", (s * x - w / 2, y_rear - h / 2, z_rear - 0.02), (s * x + w / 2, y_rear + h / 2, z_rear + 0.05))


def coupe():
    """Low and wide: a short nose, the cabin well forward with a fastback running to a ducktail
    and a wing on struts."""
    m = Model(palette((1.0, 0.45, 0.05), (0.11, 0.11, 0.11)))
    body(m, [(-2.15, 0.82, 0.32, 0.78, 3.2), (-1.9, 0.9, 0.28, 0.86, 3.6), (-1.35, 0.92, 0.28, 0.88, 3.6),
             (TAIL_CUT, 0.92, 0.28, 0.88, 3.6), (-0.6, 0.9, 0.26, 0.86, 3.6), (NOSE_CUT, 0.9, 0.26, 0.84, 3.6),
             (1.35, 0.92, 0.28, 0.8, 3.6), (1.85, 0.86, 0.3, 0.72, 3.2), (2.15, 0.74, 0.34, 0.6, 2.6)])
    cabin = Model(m.palette)
    glasshouse(cabin, [(-1.75, 0.8, 0.7, 0.84, 0.9), (-1.1, 0.8, 0.62, 0.86, 1.2), (-0.3, 0.8, 0.6, 0.86, 1.3),
                       (0.25, 0.8, 0.62, 0.86, 1.28), (0.95, 0.8, 0.74, 0.84, 0.88)])
    box(m, "trim", (-0.85, 1.06, -2.15), (0.85, 1.1, -1.85))  # rear wing
    for x in (-0.6, 0.6):
        box(m, "trim", (x - 0.03, 0.84, -2.05), (x + 0.03, 1.07, -1.95))
    box(m, "dark", (-0.6, 0.32, 2.12), (0.6, 0.5, 2.17))  # air intake
    # The tail seen from the chase camera: a dark panel joining wide lamps over a diffuser
    # with twin pipes, so the back reads as a car's and not as a plain rounded block.
    box(m, "dark", (-0.7, 0.62, -2.17), (0.7, 0.78, -2.12))
    box(m, "dark", (-0.78, 0.28, -2.2), (0.78, 0.42, -2.08))
    for x in (-0.45, -0.15, 0.15, 0.45):  # the diffuser's fins
        box(m, "trim", (x - 0.015, 0.28, -2.22), (x + 0.015, 0.42, -2.1))
    for s in (-1, 1):
        tube(m, "chrome", "z", (s * 0.3, 0.36, -2.26), (s * 0.3, 0.36, -2.12), 0.055, segments=10)
    box(m, "chrome", (-0.2, 0.46, -2.17), (0.2, 0.56, -2.13))  # number plate
    for s in (-1, 1):
        box(m, "head", (s * 0.6 - 0.18, 0.58, 2.07), (s * 0.6 + 0.18, 0.66, 2.14))
        x0, x1 = sorted((s * 0.36, s * 0.78))
        box(m, "tail", (x0, 0.635, -2.19), (x1, 0.765, -2.13))
    arches(m, 0.82, 0.92)
    return m, cabin


def police_muscle():
    """The player's police car: a long bonnet with a raised scoop and twin stripes, the cabin set
    well back under a fastback, haunches that swell over the rear wheels, an upright tail with a
    lip, round headlamps either side of a wide grille, chrome bumpers, side pipes; navy with
    white doors and the light bar on the roof."""
    m = Model(palette((0.07, 0.15, 0.4), (0.07, 0.08, 0.09), (0.93, 0.94, 0.96)))
    m.palette["door"] = {"colour": (0.93, 0.94, 0.96, 1.0)}
    doors = lambda c, n: "door" if abs(n[0]) > 0.6 and TAIL_CUT + 0.1 < c[2] < NOSE_CUT - 0.05 and c[1] > 0.42 else "paint"
    body(m, [(-2.2, 0.88, 0.36, 0.9, 3.8), (-1.95, 0.94, 0.32, 0.95, 4.5), (-1.35, 0.96, 0.3, 0.95, 4.5),
             (TAIL_CUT, 0.95, 0.3, 0.94, 4.5), (NOSE_CUT, 0.9, 0.3, 0.88, 4.5), (1.35, 0.93, 0.3, 0.86, 4.5),
             (2.1, 0.9, 0.3, 0.82, 4.5), (2.25, 0.82, 0.36, 0.72, 3.5)], doors)
    cabin = Model(m.palette)
    glasshouse(cabin, [(NOSE_CUT, 0.8, 0.7, 0.88, 0.92), (-0.3, 0.8, 0.64, 0.9, 1.3), (-1.0, 0.82, 0.64, 0.92, 1.3),
                       (-1.9, 0.84, 0.72, 0.95, 0.99)])
    box(cabin, "trim", (-0.62, 1.3, -0.8), (0.62, 1.33, -0.5))  # light bar
    box(cabin, "red", (-0.6, 1.33, -0.78), (-0.02, 1.42, -0.52))
    box(cabin, "blue", (0.02, 1.33, -0.78), (0.6, 1.42, -0.52))
    box(m, "paint", (-0.3, 0.84, 0.55), (0.3, 0.96, 1.75))  # bonnet scoop
    box(m, "dark", (-0.22, 0.87, 1.75), (0.22, 0.94, 1.78))
    for x in (-0.2, 0.08):  # twin stripes over the scoop and along the tail lip
        box(m, "stripe", (x, 0.96, 0.55), (x + 0.12, 0.965, 1.75))
        box(m, "stripe", (x, 1.0, -2.2), (x + 0.12, 1.005, -2.05))
    box(m, "paint", (-0.86, 0.95, -2.2), (0.86, 1.0, -2.05))  # tail lip
    box(m, "dark", (-0.56, 0.5, 2.2), (0.56, 0.74, 2.26))  # grille
    box(m, "chrome", (-0.94, 0.34, 2.2), (0.94, 0.46, 2.32))  # bumpers
    box(m, "chrome", (-0.94, 0.36, -2.32), (0.94, 0.48, -2.2))
    for s in (-1, 1):
        tube(m, "head", "z", (s * 0.7, 0.64, 2.18), (s * 0.7, 0.64, 2.26), 0.1, segments=10)
        tube(m, "head", "z", (s * 0.45, 0.64, 2.25), (s * 0.45, 0.64, 2.28), 0.07, segments=10)
        x0, x1 = sorted((s * 0.2, s * 0.82))
        box(m, "tail", (x0, 0.66, -2.25), (x1, 0.8, -2.18))
        tube(m, "chrome", "z", (s * 0.97, 0.36, -0.95), (s * 0.97, 0.36, 0.15), 0.05, segments=8)  # side pipes
    arches(m, 0.82, 0.96)
    return m, cabin


def saloon():
    """The town saloon: a plain three-box body, white for the scene to tint."""
    m = Model(palette((0.95, 0.95, 0.95), (0.07, 0.08, 0.09)))
    body(m, [(-2.15, 0.86, 0.34, 0.9, 4), (-1.95, 0.9, 0.3, 0.94, 4.5), (-1.35, 0.92, 0.3, 0.92, 4.5),
             (-0.5, 0.9, 0.3, 0.9, 4.5), (0.6, 0.9, 0.3, 0.9, 4.5), (1.35, 0.92, 0.3, 0.88, 4.5),
             (1.95, 0.9, 0.32, 0.84, 4), (2.15, 0.86, 0.36, 0.78, 3.5)])
    glasshouse(m, [(-1.55, 0.82, 0.7, 0.9, 0.96), (-1.3, 0.82, 0.68, 0.9, 1.3), (-0.2, 0.82, 0.68, 0.9, 1.33),
                   (0.35, 0.82, 0.72, 0.9, 0.96)])
    box(m, "dark", (-0.93, 0.3, 2.12), (0.93, 0.46, 2.22))  # bumpers
    box(m, "dark", (-0.93, 0.3, -2.22), (0.93, 0.46, -2.12))
    box(m, "dark", (-0.45, 0.55, 2.14), (0.45, 0.7, 2.17))  # grille
    arches(m, 0.82, 0.92)
    lamps(m, 2.15, -2.15, 0.64, 0.7, 0.66, 0.26, 0.12)
    return m


def wheel():
    """Tyre with rounded shoulders and a five-spoke rim, the axle along x, centred on the hub."""
    m = Model(palette((0.8, 0.8, 0.8), (0.1, 0.1, 0.1)))
    r, w = WHEEL_Y, 0.13
    m.loft([ring("x", (x, 0, 0), rad, rad, 14) for x, rad in
            ((-w, r * 0.7), (-w, r * 0.9), (-w * 0.8, r), (w * 0.8, r), (w, r * 0.9), (w, r * 0.7))],
           "dark", caps=False)
    for s in (-1, 1):
        m.loft([ring("x", (s * w * 0.8, 0, 0), rad, rad, 14) for rad in (r * 0.7, r * 0.62)], "chrome",
               caps=False, smooth=False)
        m.loft([ring("x", (s * w * 0.6, 0, 0), r * 0.62, r * 0.62, 14), ring("x", (0, 0, 0), r * 0.6, r * 0.6, 14)],
               "dark", caps=False)
        for k in range(5):
            t = 2 * math.pi * k / 5
            for dy, dz in ((math.cos(t), math.sin(t)),):
                c0, c1 = (0.04 * dy, 0.04 * dz), (r * 0.62 * dy, r * 0.62 * dz)
                px, pz = -dz * 0.035, dy * 0.035
                xa, xb = s * w * 0.62, s * w * 0.72
                pts = [(c0[0] + px, c0[1] + pz), (c1[0] + px, c1[1] + pz), (c1[0] - px, c1[1] - pz), (c0[0] - px, c0[1] - pz)]
                m.loft([[(x, y, z) for y, z in pts] for x in (xa, xb)], "chrome", smooth=False)
        m.loft([ring("x", (s * x, 0, 0), 0.06, 0.06, 10) for x in (w * 0.6, w * 0.8)], "chrome", smooth=False)
    return m


MODELS = {"car_saloon": saloon, "car_wheel": wheel, **player_car("car_coupe", coupe),
          **player_car("car_muscle", police_muscle)}
