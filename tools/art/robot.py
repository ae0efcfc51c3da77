# The player's robot as jointed parts, each a model with its origin at its joint so the
# animation clips turn it there: hips, leg (thigh, knee, shin, foot), arm (shoulder, upper arm,
# elbow, forearm, fist), chest with its plates and pack, and the helmet with visor and lights.
# Legs and arms are symmetric, so one model serves both sides.
from shapes import Model, box, tube, ellipsoid, stations

PALETTE = {
    "blue": {"colour": (0.12, 0.3, 0.68, 1.0)},
    "white": {"colour": (0.9, 0.92, 0.95, 1.0)},
    "dark": {"colour": (0.16, 0.18, 0.22, 1.0)},
    "joint": {"colour": (0.32, 0.34, 0.38, 1.0)},
    "visor": {"colour": (0.2, 0.75, 0.95, 1.0), "emissive": (0.08, 0.55, 0.75)},
    "badge": {"colour": (0.95, 0.76, 0.19, 1.0), "emissive": (0.45, 0.32, 0.05)},
    "red": {"colour": (1.0, 0.15, 0.15, 1.0), "emissive": (0.8, 0.05, 0.05)},
    "lightblue": {"colour": (0.15, 0.25, 1.0, 1.0), "emissive": (0.05, 0.1, 0.8)},
}


def hips():
    m = Model(PALETTE)
    stations(m, "dark", "x", [(-0.3, 0.95, 0, 0.1, 0.15, 3), (-0.26, 0.95, 0, 0.13, 0.17, 3),
                              (0.26, 0.95, 0, 0.13, 0.17, 3), (0.3, 0.95, 0, 0.1, 0.15, 3)], 12)
    box(m, "blue", (-0.12, 0.9, 0.15), (0.12, 1.06, 0.19))  # the belt's buckle plate
    return m


def leg():
    m = Model(PALETTE)
    # Thigh: wider at the hip, tapering to the knee.
    stations(m, "blue", "y", [(0.02, 0, 0, 0.12, 0.14, 3), (-0.18, 0, 0.01, 0.125, 0.145, 3),
                              (-0.38, 0, 0, 0.095, 0.11, 3)], 12)
    ellipsoid(m, "joint", (0, -0.42, 0), (0.09, 0.07, 0.09), 10, 6)
    box(m, "white", (-0.08, -0.48, 0.09), (0.08, -0.36, 0.14))  # knee guard
    # Shin: a calf that swells then narrows to the ankle, armour plate in front.
    stations(m, "white", "y", [(-0.45, 0, 0, 0.1, 0.11, 3), (-0.58, 0, -0.01, 0.12, 0.14, 3),
                               (-0.78, 0, 0, 0.085, 0.1, 3)], 12)
    box(m, "blue", (-0.07, -0.72, 0.09), (0.07, -0.5, 0.145))
    # Foot: heel block and a toe that reaches forward, flat sole.
    stations(m, "dark", "z", [(-0.13, 0, -0.85, 0.12, 0.05, 4), (0.05, 0, -0.84, 0.13, 0.06, 4),
                              (0.2, 0, -0.86, 0.12, 0.035, 4), (0.25, 0, -0.87, 0.1, 0.02, 4)], 12)
    return m


def arm():
    m = Model(PALETTE)
    ellipsoid(m, "white", (0, 0.02, 0), (0.16, 0.13, 0.15), 12, 6)  # shoulder pad
    stations(m, "joint", "y", [(-0.05, 0, 0, 0.075, 0.08, 2), (-0.28, 0, 0, 0.065, 0.07, 2)], 10)
    ellipsoid(m, "joint", (0, -0.3, 0), (0.07, 0.06, 0.07), 8, 5)
    stations(m, "blue", "y", [(-0.31, 0, 0, 0.085, 0.09, 3), (-0.42, 0, 0.01, 0.1, 0.105, 3),
                              (-0.54, 0, 0, 0.075, 0.08, 3)], 12)
    stations(m, "dark", "y", [(-0.54, 0, 0.01, 0.07, 0.07, 4), (-0.6, 0, 0.015, 0.08, 0.08, 4),
                              (-0.66, 0, 0.01, 0.065, 0.07, 4)], 10)
    return m


def chest():
    m = Model(PALETTE)
    # Torso from the waist to the shoulders, broad at the top (front is +z).
    stations(m, "blue", "y", [(-0.04, 0, 0, 0.22, 0.15, 3), (0.14, 0, 0.01, 0.27, 0.17, 3),
                              (0.4, 0, 0.02, 0.36, 0.21, 3), (0.58, 0, 0, 0.34, 0.19, 3),
                              (0.64, 0, 0, 0.22, 0.14, 3)], 16)
    # Chest plates either side of the centre line, and the abdomen plates below.
    box(m, "white", (0.02, 0.3, 0.19), (0.26, 0.52, 0.25))
    box(m, "white", (-0.26, 0.3, 0.19), (-0.02, 0.52, 0.25))
    for k in range(3):
        y = 0.02 + k * 0.085
        box(m, "white", (-0.13, y, 0.15), (0.13, y + 0.06, 0.19))
    box(m, "badge", (0.08, 0.4, 0.25), (0.18, 0.48, 0.27))
    box(m, "dark", (-0.24, 0.12, -0.32), (0.24, 0.56, -0.16))  # back pack
    tube(m, "joint", "y", (0, 0.6, 0), (0, 0.7, 0), 0.08, 0.07, 10)  # neck
    return m


def head():
    m = Model(PALETTE)
    # Helmet: rounded, a little longer front to back, with the chin guard below the visor.
    stations(m, "white", "y", [(-0.13, 0, 0, 0.13, 0.14, 2.5), (-0.05, 0, 0.01, 0.18, 0.18, 2.5),
                               (0.08, 0, 0, 0.19, 0.19, 2.5), (0.15, 0, -0.01, 0.15, 0.16, 2.5),
                               (0.19, 0, -0.01, 0.07, 0.09, 2.5)], 16)
    stations(m, "visor", "x", [(-0.155, 0.0, 0.14, 0.05, 0.07, 3), (0.155, 0.0, 0.14, 0.05, 0.07, 3)], 10)
    for x in (-0.19, 0.19):  # ear pieces
        stations(m, "blue", "x", [(x - 0.02, 0, 0, 0.06, 0.06, 2), (x + 0.02, 0, 0, 0.06, 0.06, 2)], 10)
    box(m, "red", (-0.14, 0.17, -0.05), (-0.02, 0.23, 0.05))
    box(m, "lightblue", (0.02, 0.17, -0.05), (0.14, 0.23, 0.05))
    return m


MODELS = {"robot_hips": hips, "robot_leg": leg, "robot_arm": arm, "robot_chest": chest, "robot_head": head}
