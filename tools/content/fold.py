# How the player's robot folds into its car: the robot wears the car's panels as armour (the
# bonnet as its chest plate, the roof down its back, the boot over its seat, the flanks as
# shoulder shields, the wheels on shoulders and calves); in the fold each panel swings about its
# hinge, slides and grows into its place in the car while the robot lies down and tucks away
# inside. tools/art cuts each player car into these panels, each with its origin at its hinge,
# so a panel's place in the car is its hinge. The gameplay transformation and the menu showcase
# both play this table.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art"))
from cars import HINGES, WHEEL_Y  # noqa: E402

ARMOUR = 0.42  # a panel's size while the robot wears it
WHEEL_ARMOUR = 0.5

# Panel: (object name, on the robot (position, rotation), fold start, fold end in seconds). A
# pitch of 90 hangs a forward-pointing panel down with its outside facing forward; -90 hangs a
# backward-pointing one down with its outside facing back.
PANELS = {
    "nose": ("Nose", ([0, 1.74, 0.36], [90, 0, 0]), 0.2, 0.95),
    "left": ("FlankL", ([-0.8, 1.3, 0], [90, 0, 0]), 0.3, 1.05),
    "right": ("FlankR", ([0.8, 1.3, 0], [90, 0, 0]), 0.3, 1.05),
    "tail": ("Tail", ([0, 1.02, -0.42], [-90, 0, 0]), 0.35, 1.1),
    "cabin": ("Cabin", ([0, 1.4, -0.34], [-90, 0, 0]), 0.4, 1.15),
}
WHEEL_X, WHEEL_Z = 0.82, 1.35
HUBS = {"WheelFL": [-WHEEL_X, WHEEL_Y, WHEEL_Z], "WheelFR": [WHEEL_X, WHEEL_Y, WHEEL_Z],
        "WheelRL": [-WHEEL_X, WHEEL_Y, -WHEEL_Z], "WheelRR": [WHEEL_X, WHEEL_Y, -WHEEL_Z]}
WHEELS_ON_ROBOT = {"WheelFL": [-0.56, 1.78, -0.22], "WheelFR": [0.56, 1.78, -0.22],
                   "WheelRL": [-0.3, 0.42, -0.12], "WheelRR": [0.3, 0.42, -0.12]}
WHEEL_FOLD = (0.5, 1.3)


def poses():
    """name -> (model panel or None for a wheel, robot pose, car pose, fold start, fold end);
    a pose is (position, rotation, scale)."""
    out = {}
    for panel, (name, (pos, rot), t0, t1) in PANELS.items():
        out[name] = (panel, (pos, rot, [ARMOUR] * 3), (list(HINGES[panel]), [0, 0, 0], [1, 1, 1]), t0, t1)
    for name, hub in HUBS.items():
        out[name] = (None, (WHEELS_ON_ROBOT[name], [0, 0, 0], [WHEEL_ARMOUR] * 3), (hub, [0, 0, 0], [1, 1, 1])) + \
            WHEEL_FOLD
    return out


def tracks(prefix):
    """The car's side of the fold as (path, property, [(time, value), ...]) under `prefix`."""
    out = []
    for name, (_, robot, car, t0, t1) in sorted(poses().items()):
        for k, prop in enumerate(("position", "rotation", "scale")):
            if robot[k] != car[k]:
                out.append((prefix + name, prop, [(t0, robot[k]), (t1, car[k])]))
    return out
