# The guidance and feedback layer of the gameplay HUD (drawn by screens/): the objective's edge
# arrow and marker with its distance, the minimap's symbols and the parking ring.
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


def objective_arrow():
    """An arrow on the screen's edge towards the objective, or a diamond over it, with the distance."""
    return ui("guidance", "Guidance", rect_=rect(stretch=True),
              comps=[c("ObjectiveArrow", arrow="@objectiveArrow", marker="@objectiveMarker",
                       distance="@objectiveDistance")], children=[
        ui("objectiveArrow", "Arrow", active=False, rect_=rect(MC, (0, 0), (46, 56)),
           comps=[shape(TRIANGLE, "#ffd21a", 0.95, outline=3)]),
        ui("objectiveMarker", "Marker", active=False, rect_=rect(MC, (0, 0), (26, 30)),
           comps=[shape(DIAMOND, "#ffd21a", 0.95, outline=2)]),
        ui("objectiveDistance", "Distance", active=False, rect_=rect(MC, (0, 0), (160, 34)),
           comps=[text("", 24, colour="#ffe060")]),
    ])


def minimap_icons(count=24):
    """A pool of symbols the minimap's markers take, in the map's corner (see platform Minimap)."""
    return ui("minimapIcons", "MinimapIcons", rect_=rect(stretch=True),
              comps=[c("MinimapIcons", minimap="@minimap", icons="@minimapIcons")], children=[
        ui(None, "Icon%d" % i, active=False, rect_=rect((0, 0), (0, 0), (16, 16)),
           comps=[shape(DIAMOND, "#ffffff")]) for i in range(count)])


def widgets():
    return [minimap_icons(), objective_arrow(), parking_ring()]
