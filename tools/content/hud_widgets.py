# The guidance and feedback layer of the gameplay HUD (drawn by screens/): the parking ring.
# The director's HUD in frame.py places these under its canvas, above the control panels and
# below the dialogs and screens.
from lib import c, rgb, rect, ui, text

MC = (0.5, 0.5)
TRIANGLE, DIAMOND, BAR, RING = 0, 1, 2, 3


def shape(kind, colour, alpha=1.0, **fields):
    return c("HudShape", shape=kind, color=rgb(colour, alpha), **fields)


def parking_ring():
    """The bay's count, over the middle of the screen, above the car."""
    return ui("parkingRing", "ParkingRing", rect_=rect(MC, (0, 120), (400, 200)),
              comps=[c("ParkingRing", ring="@parkingRingShape", hint="@parkingHint")], children=[
        ui("parkingRingShape", "Ring", active=False, rect_=rect(MC, (0, 30), (104, 104)),
           comps=[shape(RING, "#ffd21a", 0.95, thickness=0.26, unlitColor=rgb("#000000", 0.4))]),
        ui("parkingHint", "Hint", active=False, rect_=rect(MC, (0, -50), (700, 40)),
           comps=[text("", 24, colour="#ffe060")]),
    ])


def widgets():
    return [parking_ring()]
