# The pieces every level template content/templates/levels/levelN.json is built from: one root
# per mission with its LevelStats record, the transporter (first child of the first child),
# route hints for the autopilot, the introduction camera and background traffic. A mission's
# function returns (root, wiring): wiring is the "set" the gameplay scene puts on the level's
# instance for scene-wide references.
from lib import c, obj, mesh, box, trigger, dust
from scenery import horizon


def transporter(active_parts=None):
    """The car transporter: a cab and a flat trailer. Parked cars are loaded onto it."""
    return obj("truck", "Transporter", active=False, children=[
        mesh("Cab", "models/truck_cab.glb", "#ffffff"),
        box("Trailer", "#9aa0a8", [0, 0.95, 0], [2.8, 0.3, 15]),
        box("RailL", "#c0392b", [-1.35, 1.3, 0], [0.12, 0.5, 15]),
        box("RailR", "#c0392b", [1.35, 1.3, 0], [0.12, 0.5, 15]),
    ] + [mesh("Wheel%d" % i, "cylinder", "#1b1b1b", pos=[x, 0.5, z], rot=[0, 0, 90], scale=[1.0, 0.4, 1.0])
         for i, (x, z) in enumerate([(-1.3, 9), (1.3, 9), (-1.3, -5), (1.3, -5), (-1.3, -3.6), (1.3, -3.6)])])


def props(children=None, truck=None):
    return obj(None, "Props", children=[truck or transporter()] + (children or []))


def routes(*paths):
    """Route hints for the autopilot: Route<i> lists the points to pass on the way to objective i."""
    return obj(None, "AutopilotRoutes", active=False, children=[
        obj(None, "Route%d" % i, children=[obj(None, "P%d" % k, pos=p) for k, p in enumerate(path)])
        for i, path in enumerate(paths) if path is not None])


def stats(objectives, vehicles, time, instruction, story="", load=False, update=False, health=False, points=100):
    return c("LevelStats", objectives=["@" + o for o in objectives], objVehicles=["@" + v for v in vehicles],
             levelTime=time, levelPoints=points, instruction=instruction, storyTxt=story,
             loadVehicle=load, updateVehicle=update, healthBar=health)


# Where each level's horizon land is centred (z) and how far it is spread, so its hills rise
# only past the level's far edge (the airfields of missions 4, 9 and 10 run for kilometres).
HORIZONS = {3: (100, 1.2), 4: (1400, 2.3), 5: (600, 1.5), 9: (1100, 2.6), 10: (1450, 2.6)}


# How far past its walkable surfaces a level's bounds reach, how deep its floor lies (below the
# ground, the water beds and their hazard volumes) and how high its ceiling is (above any flight).
BOUNDS_MARGIN = 3.0
BOUNDS_FLOOR = -6.0
BOUNDS_CEILING = 600.0


def _surfaces(children, offset=(0.0, 0.0, 0.0)):
    """(x0, z0, x1, z1) of every walkable ground plane and water surface under `children`, in the
    level's space (the levels place them without rotation)."""
    for o in children:
        pos = o.get("position", [0, 0, 0])
        at = [offset[i] + pos[i] for i in range(3)]
        scale = o.get("scale", [1, 1, 1])
        for comp in o.get("components", []):
            if comp["type"] == "MeshCollider" and comp.get("shape") == "plane":
                hx, hz = 5.0 * scale[0], 5.0 * scale[2]
            elif comp["type"] == "WaterSurface":
                hx, hz = comp["size"][0] / 2.0, comp["size"][1] / 2.0
            else:
                continue
            yield (at[0] - hx, at[2] - hz, at[0] + hx, at[2] + hz)
        yield from _surfaces(o.get("children", []), at)


def play_bounds(children):
    """The box a level's avatar must stay in: its surfaces' extent and a margin, floor to ceiling."""
    rects = list(_surfaces(children))
    assert rects, "a level needs ground or water to stand on"
    lo = [min(r[0] for r in rects) - BOUNDS_MARGIN, BOUNDS_FLOOR, min(r[1] for r in rects) - BOUNDS_MARGIN]
    hi = [max(r[2] for r in rects) + BOUNDS_MARGIN, BOUNDS_CEILING, max(r[3] for r in rects) + BOUNDS_MARGIN]
    return lo, hi


# The briefing and story texts of every level built so far, by translation key: (中文, English).
# tools/text/make_strings.py puts them into the translation table.
MISSION_TEXTS = {}


def translated(n, record):
    """Moves the level's "English / 中文" briefing and story into the translation table: the record
    keeps their keys (mission.N.instruction, mission.N.story), the screens show one language."""
    for field, kind in (("instruction", "instruction"), ("storyTxt", "story")):
        text = record.get(field, "")
        if not text:
            continue
        english, chinese = (part.strip() for part in text.split(" / ", 1))
        key = "mission.%d.%s" % (n, kind)
        MISSION_TEXTS[key] = (chinese, english)
        record[field] = key


def music():
    """The level's music (tools/make_music.py): the calm loop starts when the director activates
    the level; the combat loop fades in while the player fights and out after a quiet spell."""
    def loop(id, name, clip, first):
        return obj(id, name, comps=[c("AudioSource", clip=clip, loop=True, volume=0.3 if first else 0,
                                      playOnAwake=first, music=True)])
    return obj(None, "Music", comps=[c("MissionMusic", calm="@calmMusic", combat="@combatMusic", volume=0.3,
                                       quietSpell=10, fadeTime=2)], children=[
        loop("calmMusic", "CalmLoop", "audio/music_mission.ogg", True),
        loop("combatMusic", "CombatLoop", "audio/music_combat.ogg", False)])


def level_root(n, record, children):
    translated(n, record)
    z, spread = HORIZONS.get(n, (0, 1.0))
    record["boundsMin"], record["boundsMax"] = play_bounds(children)
    return obj("level", "Level%d" % n, comps=[record],
               children=children + [horizon("Horizon", z, spread), music()])


def intro(target_pos, cam_pos):
    """The introduction camera: for the first seconds it circles the start, looking at it.
    Both positions are in the level's space; the camera is a child of the target, so its local
    position is its offset from the target."""
    offset = [cam_pos[i] - target_pos[i] for i in range(3)]
    return obj("introTarget", "IntroTarget", pos=target_pos, comps=[
        c("RotatingCamScript", rotatingCamera="@introCam")], children=[
        obj("introCam", "IntroCamera", active=False, pos=offset, comps=[c("Camera", depth=0.5, farClipPlane=1500)])])


def car_shell(colour):
    """A town car's looks: the generated saloon (its paint tinted `colour`) on four shared wheels."""
    return [mesh("Shell", "models/car_saloon.glb", colour)] + [
        obj(None, "Wheel%d" % i, pos=[x, 0.36, z], children=[mesh("Wheel", "models/car_wheel.glb", "#ffffff", shadows=False)])
        for i, (x, z) in enumerate([(-0.82, 1.35), (0.82, 1.35), (-0.82, -1.35), (0.82, -1.35)])]


def traffic(id, colour, waypoints, speed=9):
    """A background car on waypoint volumes; it stops for good when the player touches it. Its
    rear wheels raise a little dust as it goes (less than the player's cars)."""
    wps = [trigger("WP%d" % i, p, [6, 4, 6], tag="Waypoints", id="%s_wp%d" % (id, i)) for i, p in enumerate(waypoints)]
    car = obj(id, "TrafficCar", pos=waypoints[0], comps=[
        c("Rigidbody", mass=1200, isKinematic=True, useGravity=False),
        c("BoxCollider", size=[1.8, 1.4, 4.2], center=[0, 0.8, 0]),
        c("WayPoints", wayPoints=["@%s_wp%d" % (id, i) for i in range(1, len(waypoints))], speed=speed,
          rotationSpeed=0.6)],
        children=car_shell(colour) + [dust("DustL", [-0.82, 0.1, -1.75], 0.6, 0.9, 0.7),
                                      dust("DustR", [0.82, 0.1, -1.75], 0.6, 0.9, 0.7)])
    return obj(None, "Traffic_" + id, children=[car] + wps)
