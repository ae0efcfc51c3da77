# The guidance and feedback layer of the gameplay HUD (drawn by screens/): the objective's edge
# arrow and marker with its distance, the minimap's symbols, the parking ring, the instruments
# and the hit flash with its direction marker.
# The director's HUD in frame.py places these under its canvas, above the control panels and
# below the dialogs and screens.
from lib import c, image, rgb, rect, ui, text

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
        ui("parkingHint", "Hint", active=False, rect_=rect(MC, (0, -50), (560, 40)),
           comps=[image(rgb("#000000", 0.5), raycast=False), text("", 24, colour="#ffe060")]),
    ])


def objective_arrow():
    """An arrow on the screen's edge towards the objective, or a diamond over it, with the distance."""
    return ui("guidance", "Guidance", rect_=rect(stretch=True),
              comps=[c("ObjectiveArrow", arrow="@objectiveArrow", marker="@objectiveMarker",
                       distance="@objectiveDistance")], children=[
        ui("objectiveArrow", "Arrow", active=False, rect_=rect(MC, (0, 0), (40, 58)),
           comps=[shape(TRIANGLE, "#ffd21a", 0.95, outline=3)]),
        ui("objectiveMarker", "Marker", active=False, rect_=rect(MC, (0, 0), (26, 30)),
           comps=[shape(DIAMOND, "#ffd21a", 0.95, outline=2)]),
        ui("objectiveDistance", "Distance", active=False, rect_=rect(MC, (0, 0), (120, 32)),
           comps=[image(rgb("#000000", 0.5), raycast=False), text("", 22, colour="#ffe060")]),
    ])


def minimap_icons(count=24):
    """A pool of symbols the minimap's markers take, in the map's corner (see platform Minimap)."""
    return ui("minimapIcons", "MinimapIcons", rect_=rect(stretch=True),
              comps=[c("MinimapIcons", minimap="@minimap", icons="@minimapIcons")], children=[
        ui(None, "Icon%d" % i, active=False, rect_=rect((0, 0), (0, 0), (16, 16)),
           comps=[shape(DIAMOND, "#ffffff")]) for i in range(count)])


def instruments():
    """Speed for cars and the ship; airspeed, height, heading, horizon and stall warning for aeroplanes."""
    BC, TC = (0.5, 0), (0.5, 1)
    dark = rgb("#000000", 0.45)
    label = lambda id, name, x: ui(id, name, rect_=rect(BC, (x, 28), (190, 40)), comps=[text("", 24)])
    return ui("instruments", "Instruments", rect_=rect(stretch=True), comps=[c("Instruments",
              groundPanel="@groundPanel", speedText="@speedText", flightPanel="@flightPanel",
              airspeedText="@airspeedText", altitudeText="@altitudeText", headingText="@headingText",
              horizon="@horizonLine", warningText="@flightWarning")], children=[
        ui("groundPanel", "GroundPanel", active=False, rect_=rect(BC, (0, 36), (200, 54)),
           comps=[image(dark, raycast=False)], children=[
               ui("speedText", "Speed", rect_=rect(stretch=True), comps=[text("", 30)])]),
        ui("flightPanel", "FlightPanel", active=False, rect_=rect(stretch=True), children=[
            ui("flightStrip", "Strip", rect_=rect(BC, (0, 28), (600, 44)), comps=[image(dark, raycast=False)]),
            label("airspeedText", "Airspeed", -200), label("altitudeText", "Altitude", 0),
            label("headingText", "Heading", 200),
            ui("horizonLine", "Horizon", rect_=rect(MC, (0, 0), (560, 4)),
               comps=[shape(BAR, "#b8ffb8", 0.9, outline=1, outlineColor=rgb("#000000", 0.5))]),
            # The aircraft symbol stays put: two wings and a dot.
            ui(None, "WingL", rect_=rect(MC, (-52, 0), (60, 5)), comps=[shape(BAR, "#ffd040", 0.95, outline=1)]),
            ui(None, "WingR", rect_=rect(MC, (52, 0), (60, 5)), comps=[shape(BAR, "#ffd040", 0.95, outline=1)]),
            ui(None, "Nose", rect_=rect(MC, (0, 0), (10, 10)), comps=[shape(DIAMOND, "#ffd040", 0.95, outline=1)]),
        ]),
        ui("flightWarning", "Warning", active=False, rect_=rect(TC, (0, -112), (700, 48)),
           comps=[text("", 34, colour="#ff4030")]),
    ])


def hit_feedback():
    """Red edges that flash on a hit (two bands on each side, the outer one stronger) and a marker
    towards where it came from."""
    red = lambda a: image(rgb("#ff1a10", a), raycast=False)
    bands = []
    for i, (width, alpha) in enumerate([(16, 0.5), (44, 0.22)]):
        bands += [ui(None, "Left%d" % i, rect_=rect((0, 0.5), (width / 2, 0), (width, 720)), comps=[red(alpha)]),
                  ui(None, "Right%d" % i, rect_=rect((1, 0.5), (-width / 2, 0), (width, 720)), comps=[red(alpha)]),
                  ui(None, "Top%d" % i, rect_=rect((0.5, 1), (0, -width / 2), (1280, width)), comps=[red(alpha)]),
                  ui(None, "Bottom%d" % i, rect_=rect((0.5, 0), (0, width / 2), (1280, width)), comps=[red(alpha)])]
    return ui("hitFeedback", "HitFeedback", rect_=rect(stretch=True),
              comps=[c("HitFeedback", flash="@hitFlash", marker="@hitMarker")], children=[
        ui("hitFlash", "Flash", active=False, rect_=rect(stretch=True), children=bands),
        ui("hitMarker", "Marker", active=False, rect_=rect(MC, (0, 170), (38, 60)),
           comps=[shape(TRIANGLE, "#ff2a1a", 1.0, outline=2)]),
    ])


def widgets():
    return [hit_feedback(), instruments(), minimap_icons(), objective_arrow(), parking_ring()]
