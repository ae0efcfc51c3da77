# The level templates content/templates/levels/levelN.json: one root per mission with its
# LevelStats record, the transporter (first child of the first child), objective markers,
# vehicles, scenery and the autopilot's route hints. Each function returns (root, wiring):
# wiring is the "set" the gameplay scene puts on the level's instance for scene-wide references.
from lib import c, obj, inst, mesh, box, solid_box, ground, trigger, rgb
from scenery import (road, building, tree, lamp, beacon, bay_lines, marker, parking_marker, water, hill, runway,
                     fence, GRASS, PAVEMENT, SAND, ROCK)
import frame


def transporter(active_parts=None):
    """The car transporter: a cab and a flat trailer. Parked cars are loaded onto it."""
    return obj("truck", "Transporter", active=False, children=[
        box("Cab", "#2b5fb3", [0, 1.7, 9.5], [2.6, 2.6, 3.2]),
        box("CabGlass", "#2a3b52", [0, 2.3, 11.12], [2.2, 0.9, 0.05]),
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


def level_root(n, record, children):
    return obj("level", "Level%d" % n, comps=[record], children=children)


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
    """A background car on waypoint volumes; it stops for good when the player touches it."""
    wps = [trigger("WP%d" % i, p, [6, 4, 6], tag="Waypoints", id="%s_wp%d" % (id, i)) for i, p in enumerate(waypoints)]
    car = obj(id, "TrafficCar", pos=waypoints[0], comps=[
        c("Rigidbody", mass=1200, isKinematic=True, useGravity=False),
        c("BoxCollider", size=[1.8, 1.4, 4.2], center=[0, 0.8, 0]),
        c("WayPoints", wayPoints=["@%s_wp%d" % (id, i) for i in range(1, len(waypoints))], speed=speed,
          rotationSpeed=0.6)],
        children=car_shell(colour))
    return obj(None, "Traffic_" + id, children=[car] + wps)


# --- mission 0: First Drive ----------------------------------------------------------------------

STORY0 = ("A new police robot joins the city patrol. Its first job is simple: take the car and bring it in. / "
          "一台新的警用机器人加入了城市巡逻队。它的第一项任务很简单：把车开回来。")


def city_blocks():
    kids = []
    seed = 0
    # West of the main road and both sides of the cross street, three blocks deep.
    for i, z in enumerate(range(-40, 30, 16)):
        seed += 1
        kids.append(building("WestA%d" % i, -14, z, 14, 12, 10 + (seed * 7) % 18, seed=seed))
        kids.append(building("EastA%d" % i, 26, z, 14, 12, 8 + (seed * 11) % 22, seed=seed + 50))
    for i, x in enumerate(range(-40, 90, 18)):
        seed += 1
        if -20 < x < 30 or 25 < x < 62:
            continue
        kids.append(building("North%d" % i, x, 64, 14, 14, 12 + (seed * 5) % 20, seed=seed + 100))
    for i, x in enumerate([55, 73]):
        kids.append(building("EastB%d" % i, x, 20, 14, 14, 14 + i * 6, seed=200 + i))
    kids.append(building("Station", 44, 66, 24, 14, 9, colour="#2b4f8f", seed=7))
    kids.append(box("StationSign", "#ffffff", [44, 7, 58.9], [10, 1.6, 0.2], emissive="#8090b0"))
    kids.append(box("StationLot", "#56595f", [44, 0.03, 52], [22, 0.04, 12], shadows=False))
    for i, z in enumerate(range(-36, 30, 12)):
        kids.append(tree("TreeW%d" % i, -4.5, z, 0.8))
        kids.append(lamp("LampE%d" % i, 12, z + 6, facing=-1))
    for i, x in enumerate(range(-30, 70, 14)):
        if not 30 < x < 58:  # the station's car park
            kids.append(tree("TreeN%d" % i, x, 51, 0.9))
    # Zebra crossings at the junction, parked cars and a bus stop away from the mission's route.
    for i in range(5):
        kids.append(box("CrossingS%d" % i, "#f2f2f2", [1.5 + i * 1.8, 0.05, 33.5], [0.9, 0.02, 3], shadows=False))
        kids.append(box("CrossingN%d" % i, "#f2f2f2", [1.5 + i * 1.8, 0.05, 46.5], [0.9, 0.02, 3], shadows=False))
    parked = [(-44, 47.5, 90, "#c0392b"), (-34, 47.5, 90, "#2e86c1"), (-24, 47.5, 90, "#f1c40f"),
              (70, 32.5, -90, "#27ae60"), (80, 32.5, -90, "#8e44ad"), (-2.5, 10, 0, "#e67e22")]
    for i, (x, z, yaw, colour) in enumerate(parked):
        kids.append(obj(None, "ParkedCar%d" % i, pos=[x, 0, z], rot=[0, yaw, 0],
                        comps=[c("BoxCollider", size=[1.8, 1.4, 4.2], center=[0, 0.75, 0])],
                        children=car_shell(colour)))
    kids.append(obj(None, "BusStop", pos=[-3.5, 0, 20], children=[
        box("Roof", "#3d6fb3", [0, 2.6, 0], [1.6, 0.12, 4]), box("Back", "#9ec3e6", [-0.7, 1.3, 0], [0.08, 2.4, 4]),
        box("Bench", "#6b4a2b", [-0.3, 0.5, 0], [0.5, 0.1, 3]),
        box("Sign", "#f4f4f4", [0.6, 2.2, 2.2], [0.5, 0.5, 0.05], emissive="#606060")]))
    return obj(None, "City", children=kids)


def level0():
    car_pos = [7.5, 0, -20]
    bay = [44, 0, 52]
    root = level_root(0, stats(["obj0", "obj1"], ["robot", "car"], 180,
                               "Get into the police car and park it in the marked bay. / 坐进警车，把它停进标记的车位。",
                               story=STORY0, update=True), [
        props(),
        marker("obj0", car_pos, collider=c("BoxCollider", isTrigger=True, size=[5.5, 3, 7], center=[0, 1.5, 0]),
               comps=[c("EnterCar")], colour="#40ff90"),
        parking_marker("obj1", bay, size=[4.8, 3, 7]),
        inst("Police_Robot", id="robot", pos=[0.5, 0.05, -30], rot=[0, 40, 0]),
        inst("Ford_Mustang", id="car", pos=[car_pos[0], 0.05, car_pos[2]]),
        ground("Ground", GRASS, [400, 400]),
        box("PavementW", PAVEMENT, [-2.5, 0.03, 10], [5, 0.06, 110], shadows=False, texture="concrete"),
        box("PavementE", PAVEMENT, [12.5, 0.03, -7.5], [5, 0.06, 75], shadows=False, texture="concrete"),
        road("MainRoad", (5, -55), (5, 75)),
        road("CrossStreet", (-60, 40), (100, 40)),
        road("SouthStreet", (-90, -60), (100, -60)),
        city_blocks(),
        traffic("traffic0", "#3a7bd5", [[-80, 0, -57.5], [0, 0, -57.5], [90, 0, -57.5]]),
        traffic("traffic1", "#d5a13a", [[95, 0, -62.5], [10, 0, -62.5], [-85, 0, -62.5]], speed=7),
        intro([4, 1.2, -25], [-7, 4.5, -37]),
        routes(None, [[7.5, 0, 30], [14, 0, 38.5], [34, 0, 40], [42, 0, 44]]),
    ])
    return root, frame.robot_wiring("Police_Robot")


def all_levels():
    import missions_1_5
    import missions_6_11
    built = [level0()] + missions_1_5.levels() + missions_6_11.levels()
    assert len(built) == frame.LEVEL_COUNT and missions_6_11.FIRST == 1 + len(missions_1_5.levels())
    return built
