# The missions before the robot is armed, 0 to 5: First Drive, Car Carrier, Shift, Harbour,
# Take-off, Gauntlet. levels() returns (root, wiring) for each in index order.
from lib import c, obj, inst, mesh, box, solid_box, ground, trigger, rgb
from scenery import (road, building, tree, lamp, beacon, bay_lines, marker, parking_marker, water, hill, runway,
                     fence, road_end, pieces, GRASS, PAVEMENT, SAND, ROCK)
from level_kit import props, routes, stats, level_root, intro, transporter, traffic, car_shell
import frame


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


def patrol_blocks():
    """The outer blocks the patrol loop runs round: depots and flats between the loop's roads."""
    spots = [(-100, -30, 18, 14), (-100, 5, 18, 16), (-70, -30, 14, 14), (-70, 5, 14, 12),
             (-105, 64, 16, 14), (-75, 64, 14, 12), (100, -30, 18, 14), (100, 5, 18, 14),
             (150, -20, 14, 18), (150, 20, 14, 14), (-155, -20, 14, 18), (-155, 20, 14, 14),
             (-60, -85, 20, 14), (20, -85, 24, 14), (90, -85, 18, 14)]
    return obj(None, "OuterBlocks", children=[
        building("Outer%d" % i, x, z, w, d, 9 + (i * 7) % 14, seed=700 + i) for i, (x, z, w, d) in enumerate(spots)])


def level0():
    car_pos = [7.5, 0, -20]
    bay = [44, 0, 52]
    # The patrol loop: up the main road, west along the cross street, round the outer roads
    # anticlockwise and back along the cross street to the station. A gate stands at each corner.
    loop = [(5, 28, 0), (-115, 40, -90), (-130, -45, 180), (115, -60, 90), (130, 0, 0)]
    root = level_root(0, stats(["obj0", "obj1", "obj2"], ["robot", "car", "car"], 240,
                               "Get into the police car, drive the patrol through every gate and park it in the marked bay. / "
                               "坐进警车，穿过每一道关卡巡逻一圈，再把它停进标记的车位。",
                               story=STORY0, update=True), [
        props(),
        marker("obj0", car_pos, collider=c("BoxCollider", isTrigger=True, size=[5.5, 3, 7], center=[0, 1.5, 0]),
               comps=[c("EnterCar")], colour="#40ff90"),
        checkpoint_course("obj1", loop, width=16),
        parking_marker("obj2", bay, size=[4.8, 3, 7]),
        inst("Police_Robot", id="robot", pos=[0.5, 0.05, -30], rot=[0, 40, 0]),
        inst("Ford_Mustang", id="car", pos=[car_pos[0], 0.05, car_pos[2]]),
        ground("Ground", GRASS, [400, 400]),
        box("PavementW", PAVEMENT, [-2.5, 0.03, 10], [5, 0.06, 110], shadows=False, texture="concrete"),
        box("PavementE", PAVEMENT, [12.5, 0.03, -7.5], [5, 0.06, 75], shadows=False, texture="concrete"),
        road("MainRoad", (5, -55), (5, 75)),
        road("CrossStreet", (-135, 40), (135, 40)),
        road("SouthStreet", (-170, -60), (170, -60)),
        road("WestRoad", (-130, -55), (-130, 35), dashes=False),
        road("EastRoad", (130, -55), (130, 35), dashes=False),
        road_end("MainRoadEnd", (5, 75), (5, -55)),
        road_end("CrossStreetW", (-135, 40), (135, 40)), road_end("CrossStreetE", (135, 40), (-135, 40)),
        road_end("SouthStreetW", (-170, -60), (170, -60)), road_end("SouthStreetE", (170, -60), (-170, -60)),
        city_blocks(),
        patrol_blocks(),
        traffic("traffic0", "#3a7bd5", [[-160, 0, -57.5], [0, 0, -57.5], [160, 0, -57.5]]),
        traffic("traffic1", "#d5a13a", [[160, 0, -62.5], [10, 0, -62.5], [-160, 0, -62.5]], speed=7),
        intro([4, 1.2, -25], [-3, 4.5, -38]),
        routes(None, [[5, 0, 0]], [[110, 0, 40], [60, 0, 39], [49, 0, 38], [45, 0, 43]]),
    ])
    return root, frame.robot_wiring("Police_Robot")


def goal(pos):
    """The autopilot's aim point for a marker whose own position is not where the player goes."""
    return obj(None, "AutopilotGoal", pos=pos)


def striped_barrier(name, pos, width):
    return obj(None, name, tag="Destroy", pos=pos, comps=[c("BoxCollider", size=[width, 1.0, 0.6])],
               children=pieces("road_barrier", width, 2.0, y=-0.5))


# --- mission 1: Car Carrier ----------------------------------------------------------------------

def level1():
    deck_a, deck_b, zone_z = [0, 1.1, 144], [0, 1.1, 137], 121
    zone = lambda deck: [0, 0.4, zone_z - deck[2]]

    def slot(id, deck):
        z = zone(deck)
        return marker(id, deck, collider=c("BoxCollider", isTrigger=True, size=[5, 3, 7], center=[z[0], z[1], z[2]]),
                      comps=[c("CheckParkingSpot", parkInDummy=True)], beacon_at=[0, 0, z[2]],
                      children=[obj(None, "Zone", pos=[0, -1.1, z[2]], children=[bay_lines(5, 7)]),
                                goal([0, -1.1, z[2]])])
    tunnel = obj(None, "Tunnel", children=[
        solid_box("WallW", "#8c8f94", [-6.5, 3, 50], [1, 6, 22]),
        solid_box("WallE", "#8c8f94", [6.5, 3, 50], [1, 6, 22]),
        solid_box("Roof", "#6f7277", [0, 6.5, 50], [14, 1, 22]),
        box("LampRow", "#fff6d0", [0, 5.9, 50], [0.4, 0.1, 20], emissive="#fff0b0", shadows=False),
        trigger("StopZone", [0, 2.5, 50], [10, 5, 18], comps=[c("StopCam")])])
    # The warehouses leave the side road free; the back lane runs behind them.
    city = [building("Warehouse%d" % i, -22, z, 16, 18, 9 + (i * 5) % 8, seed=300 + i) for i, z in enumerate(range(0, 170, 26))
            if not 70 < z < 100]
    cranes = [obj(None, "Crane%d" % i, pos=[11, 0, z], children=[
        box("Leg", "#e0a020", [0, 9, 0], [1, 18, 1]), box("Boom", "#e0a020", [6, 17.5, 0], [14, 1, 1]),
        box("Counter", "#555555", [-2, 16.5, 0], [2, 2, 2])]) for i, z in enumerate([20, 75, 130])]
    # Each car first drives a round of the quay through its gates: out of the tunnel, down the
    # side road and up the back lane (the second car turns south first and comes back), then
    # round the warehouses' north end and down the lane beside the transporter onto its deck.
    round1 = [(0, 86, 0), (-40, 90, -90), (-45, 150, 0)]
    round2 = [(0, 86, 0), (-35, 90, -90), (-40, 10, 180), (-52, 70, 0), (-45, 150, 0)]
    to_deck = [[-45, 0, 172], [-12, 0, 177], [-7, 0, 152], [-5, 0, 133]]
    root = level_root(1, stats(["obj0", "obj1", "obj2", "obj3"], ["car1", "car1", "car2", "car2"], 270,
                               "Drive each car round the quay through its gates, then load it onto the transporter. "
                               "Stay off the water. / 把每辆车开过码头上的关卡，再开上运输车，别掉进水里。",
                               load=True, update=True), [
        props(truck=obj("truckRoot", "Transporter", active=False, pos=[0, 0, 140],
                        children=transporter()["children"])),
        checkpoint_course("obj0", round1), slot("obj1", deck_a),
        checkpoint_course("obj2", round2), slot("obj3", deck_b),
        inst("Ford_Mustang", id="car1", pos=[1.8, 0.05, 0]),
        inst("Nissan_GTR", id="car2", pos=[-2.6, 0.05, -4]),
        obj(None, "Quay", pos=[-26, 0, 80], scale=[6.8, 1, 26], comps=[c("MeshCollider", shape="plane")],
            children=[mesh("Surface", "plane", "#a9a49a", scale=[10, 1, 10], shadows=False)]),
        box("QuayEdge", "#d8d2c4", [8.3, 0.1, 80], [0.6, 0.2, 260], shadows=False),
        water("Harbour", [90, -0.6, 80], [160, 300], hazard=True),
        road("HarbourRoad", (0, -30), (0, 160)),
        road("SideRoad", (-60, 90), (-5, 90), dashes=False),
        road("BackLane", (-45, -5), (-45, 180), dashes=False),
        road("NorthLane", (-45, 177), (-3, 177), dashes=False),
        road_end("SideRoadEnd", (-60, 90), (-5, 90)),
        # The side road is closed past the back lane.
        obj(None, "ClosedCrossing", pos=[-53, 0.5, 90], rot=[0, 90, 0], children=[striped_barrier("Barrier", [0, 0, 0], 9)]),
        striped_barrier("ClosedRoadSouth", [0, 0.5, -15], 10),
        tunnel,
        obj(None, "Warehouses", children=city + cranes),
        obj(None, "Boats", children=[
            box("Boat%d" % i, col, [30 + i * 22, -0.2, 40 + i * 35], [4, 1.6, 12])
            for i, col in enumerate(["#c23b2e", "#2e6fc2", "#2ec27a"])]),
        intro([0, 1, 0], [8, 5, -10]),
        routes([[1.8, 0, 35]], to_deck, [[-2.0, 0, 30]], to_deck),
    ])
    return root, {"Tunnel/StopZone:StopCam/car_cam": "@carCam"}


# --- mission 2: Shift ----------------------------------------------------------------------------

def zone_marker(id, pos, tag, colour):
    spot = trigger("Spot", [0, 1.5, 0], [6, 3, 6], tag=tag, comps=[c("TransformSpot")],
                   children=[mesh("Pad", "cylinder", rgb(colour, 0.6), pos=[0, -1.45, 0], scale=[6, 0.05, 6],
                                  emissive=colour, shadows=False)])
    return marker(id, pos, children=[spot], colour=colour)


def level2():
    yard = []
    colours = ["#c0392b", "#2e86c1", "#27ae60", "#f39c12", "#8e44ad"]
    for i in range(10):
        x, z = -20 + (i % 5) * 9, 90 + (i // 5) * 4
        yard.append(solid_box("Container%d" % i, colours[i % 5], [x, 1.3, z], [8, 2.6, 3.2]))
    for i in range(4):
        yard.append(solid_box("Stack%d" % i, colours[(i + 2) % 5], [30 + i * 9, 1.3, 25], [8, 2.6, 3.2]))
        yard.append(solid_box("StackTop%d" % i, colours[(i + 3) % 5], [30 + i * 9, 3.9, 25], [8, 2.6, 3.2]))
    yard += [building("Hall%d" % i, x, z, 24, 18, 12, colour="#9aa5ae", seed=400 + i)
             for i, (x, z) in enumerate([(-30, 30), (-30, 60), (95, 40), (95, 75)])]
    # The island the ring road runs round.
    for i, (x, z) in enumerate([(18, 46), (36, 46), (54, 46), (18, 6), (36, 6), (54, 6)]):
        yard.append(solid_box("Island%d" % i, colours[(i + 1) % 5], [x, 1.3, z], [8, 2.6, 3.2]))
    yard += [mesh("Silo%d" % i, "cylinder", "#c9ccd1", pos=[60 + i * 8, 8, 100], scale=[6, 16, 6]) for i in range(3)]
    # Between the two zones the car laps the yard's ring road through its gates: north, east
    # along the top road, down the east road, back along the south road and up again.
    lap = [(0, 55, 0), (68, 62, 90), (75, -3, 180), (7, -10, -90), (0, 40, 0)]
    # On foot the robot then runs a line of narrow gates north-west past the silos to the bay.
    on_foot = [(54, 80, -20), (44, 108, -20)]
    root = level_root(2, stats(["obj0", "obj1", "obj2", "obj3", "obj4"], ["robot", "car", "car", "robot", "robot"], 300,
                               "Transform into the car, lap the yard through the gates, transform back at the next zone, "
                               "run the gates on foot and walk into the bay. / 变形成汽车，绕堆场一圈穿过关卡，在下一个区域"
                               "变回机器人，步行穿过关卡，再走进车位。",
                               update=True), [
        props(),
        zone_marker("obj0", [0, 0, 16], "RobToFord", "#f0a020"),
        checkpoint_course("obj1", lap),
        zone_marker("obj2", [60, 0, 62], "FordToRob", "#20c0f0"),
        checkpoint_course("obj3", on_foot, width=6),
        parking_marker("obj4", [38, 0, 125], size=[4, 3, 4]),
        inst("Police_Robot", id="robot", pos=[0, 0.05, 0]),
        inst("Ford_Mustang", id="car", pos=[0, 0.05, 16], active=False),
        ground("Yard", "#9b9b8f", [300, 300], texture="concrete"),
        road("YardRoad", (0, -10), (0, 66)),
        road("YardRoadEast", (-5, 62), (80, 62)),
        road("YardRoadSide", (75, -10), (75, 62), dashes=False),
        road("YardRoadSouth", (-5, -10), (80, -10)),
        obj(None, "Yard", children=yard),
        intro([0, 1, 0], [6, 4, -8]),
        routes([[0, 0, 8]], None, [[20, 0, 62]]),
    ])
    return root, frame.robot_wiring("Police_Robot")


# --- mission 3: Harbour --------------------------------------------------------------------------

def fuel_station(name, pos):
    """The fuel pier's pumps (facing the berth on the west side) under their canopy."""
    pumps = [mesh("Pump%d" % i, "models/fuel_pump.glb", "#ffffff", pos=[-0.8, 0, z], rot=[0, -90, 0])
             for i, z in enumerate((-2.5, 2.5))]
    return obj(None, name, pos=pos, children=pumps + [mesh("Canopy", "models/fuel_canopy.glb", "#ffffff")])


def fuel_stop(id, fuel):
    """A refuelling objective for the ship: the marker (a "Door" volume the ship's detector opens)
    holds the hose, whose animation snaps the ship onto the spot and reports the refuel, and the
    pump light. The pier, pumps, rail and tank stand east of the spot (fuel_pier)."""
    return marker(id, fuel, tag="Door", collider=c("BoxCollider", isTrigger=True, size=[14, 6, 18], center=[0, 1, 0]),
                  children=[
                      obj("hoseA", "HoseA", comps=[c("Animator", controller="anim/fuel_hose.controller.json"),
                                                   c("RefeulingAnim"),
                                                   c("BoxCollider", isTrigger=True, size=[8, 4, 12], center=[0, 1, 0])],
                          children=[obj(None, "Arm", pos=[6, 4, 0], children=[
                              box("Boom", "#e0a020", [-2.5, 0, 0], [5, 0.4, 0.4]),
                              box("Nozzle", "#222222", [-5, -0.6, 0], [0.3, 1.2, 0.3])])]),
                      obj("hoseB", "HoseB", pos=[6, 0, 5], comps=[c("Animator", controller="anim/door_left.controller.json")],
                          children=[box("Light", "#ff5050", [0, 4.5, 0], [0.5, 0.5, 0.5], emissive="#c02020")])])


def fuel_pier(fuel):
    """The fuel pier east of a refuelling spot: the pier, the pumps under their canopy, a rail
    and the tank."""
    return [solid_box("FuelPier", "#8a7f70", [fuel[0] + 9, 0.6, fuel[2]], [5, 1.6, 34]),
            fuel_station("FuelStation", [fuel[0] + 9, 1.4, fuel[2]]),
            fence("FuelPierRail", fuel[0] + 11.3, fuel[2] - 17, fuel[0] + 11.3, fuel[2] + 4, y=1.4),
            obj(None, "FuelTank", pos=[fuel[0] + 13, 0.5, fuel[2] + 8], comps=[c("BoxCollider", size=[5, 5, 5], center=[0, 2.5, 0])],
                children=[mesh("Tank", "models/fuel_tank.glb", "#ffffff")])]


def level3():
    fuel = [30, 0, 80]
    station = fuel_stop("obj1", fuel)
    # The berth leaves room round the ship (3.4 m by 10) on every side, as it drifts in.
    berth, berth_size = [-30, 0, 150], (20, 26)
    buoys = [obj(None, "Buoy%d" % i, pos=[x, 0, z], comps=[c("SphereCollider", radius=0.8)], children=[
        mesh("Float", "sphere", "#ff5a1f" if i % 2 else "#f4f4f4", scale=[1.4, 1.4, 1.4]),
        mesh("Pole", "cylinder", "#333333", pos=[0, 1.2, 0], scale=[0.15, 1.6, 0.15])])
        for i, (x, z) in enumerate([(-12, 30), (14, 30), (-12, 60), (14, 55), (-5, 110), (25, 118)])]
    # A sea trial round the harbour before the fuel pier, then the channel past the buoys to the berth.
    trial = [(1, 30, 0), (-20, 100, 0), (25, 180, 90), (40, 140, 180)]
    channel = [(14, 100, -45), (-8, 122, -45)]
    root = level_root(3, stats(["obj0", "obj1", "obj2", "obj3"], ["ship", "ship", "ship", "ship"], 270,
                               "Take the ship round the harbour through the gates, refuel at the fuel pier, then steer "
                               "through the channel gates and dock at the berth. / 驾船绕港口穿过关卡，在加油码头加油，"
                               "再穿过航道关卡停靠泊位。", update=True), [
        props(),
        checkpoint_course("obj0", trial, width=20),
        station,
        checkpoint_course("obj2", channel, width=20),
        marker("obj3", berth, collider=c("BoxCollider", isTrigger=True, size=[berth_size[0], 4, berth_size[1]], center=[0, 1, 0]),
               comps=[c("CheckParkingSpot")], children=[bay_lines(berth_size[0] - 2, berth_size[1] - 2)]),
        inst("ship", id="ship", pos=[0, 0, 0]),
        water("Sea", [0, -0.2, 100], [600, 600]),
    ] + fuel_pier(fuel) + [
        solid_box("BerthPier", "#8a7f70", [berth[0] - berth_size[0] / 2 - 3, 0.6, berth[2]], [5, 1.6, 40]),
        solid_box("BerthShed", "#b55a3a", [berth[0] - berth_size[0] / 2 - 10, 3, berth[2]], [8, 5, 16]),
        solid_box("Breakwater", "#7d7468", [-60, 1, 60], [6, 3, 180]),
        solid_box("BreakwaterN", "#7d7468", [20, 1, 200], [120, 3, 6]),
        obj(None, "Buoys", children=buoys),
        obj(None, "Shore", children=[solid_box("Land", "#cbbf95", [90, 0.3, 100], [60, 1.2, 300]),
                                     building("Harbourmaster", 95, 60, 14, 12, 10, seed=500),
                                     building("Store", 95, 120, 16, 20, 8, seed=501)]),
        intro([0, 1, 0], [10, 6, -16]),
        routes(),
    ])
    return root, {}


# --- mission 4: Take-off -------------------------------------------------------------------------

def hangar():
    walls = [solid_box("Back", "#7d8a96", [0, 5, -12], [28, 10, 1]),
             solid_box("West", "#7d8a96", [-14, 5, 0], [1, 10, 24]),
             solid_box("East", "#7d8a96", [14, 5, 0], [1, 10, 24]),
             box("Roof", "#5e6a75", [0, 10.5, 0], [29, 1, 25]),
             box("Lintel", "#7d8a96", [0, 9.5, 12], [28, 1, 1])]
    door = obj("hangarDoor", "HangarDoor", tag="Door", pos=[0, 0, 12],
               comps=[c("BoxCollider", isTrigger=True, size=[26, 9, 8], center=[0, 4.5, -2])], children=[
                   obj(None, "LeafL", pos=[-6.5, 0, 0.6], comps=[c("Animator", controller="anim/door_left.controller.json")],
                       children=[mesh("Panel", "models/hangar_door.glb", "#ffffff")]),
                   obj(None, "LeafR", pos=[6.5, 0, 0.6], comps=[c("Animator", controller="anim/door_right.controller.json")],
                       children=[mesh("Panel", "models/hangar_door.glb", "#ffffff")])])
    return obj(None, "Hangar", children=walls + [door])


def level4():
    land = [0, 0, 2450]
    hills = [hill("Hill%d" % i, x, z, w, h, d) for i, (x, z, w, h, d) in enumerate(
        [(-40, 1150, 260, 55, 200), (140, 1350, 220, 75, 260), (-170, 1500, 300, 60, 220), (70, 1750, 200, 45, 180)])]
    # The pilot starts at the crew building: into the crew car, down the service road to the
    # bay beside the hangar, then the flight.
    crew_car, bay = [-55, 0, 62], [26, 0, 17]
    root = level_root(4, stats(["obj0", "obj1", "obj2"], ["robot", "car", "plane"], 300,
                               "Take the crew car to the hangar, then taxi out, fly to the far airfield and land on "
                               "its runway. / 开机组车到机库，然后滑出机库，飞到远处的机场，降落在跑道上。",
                               update=True), [
        props(),
        marker("obj0", crew_car, collider=c("BoxCollider", isTrigger=True, size=[5.5, 3, 7], center=[0, 1.5, 0]),
               comps=[c("EnterCar")], colour="#40ff90"),
        parking_marker("obj1", bay, size=[4.8, 3, 7], rot=[0, 90, 0]),
        inst("Police_Robot", id="robot", pos=[-61, 0.05, 70], rot=[0, 140, 0]),
        inst("Ford_Mustang", id="car", pos=[crew_car[0], 0.05, crew_car[2]], rot=[0, 180, 0]),
        building("CrewHouse", -72, 72, 12, 10, 6, colour="#c9b79c", seed=602),
        road("ServiceRoad", (-55, 75), (-55, 17), dashes=False),
        road("ApronRoad", (-60, 17), (34, 17), dashes=False),
        road_end("ServiceRoadEnd", (-55, 75), (-55, 17)), road_end("ApronRoadEnd", (34, 17), (-60, 17)),
        marker("obj2", land, collider=c("BoxCollider", isTrigger=True, size=[30, 6, 300], center=[0, 3, 0]),
               comps=[c("ActivateLanding")], children=[goal([0, 0, 110])], beacon_at=[0, 0, -130]),
        # Far enough into the hangar that the chase camera behind it stands inside the hangar.
        inst("aeroplane", id="plane", pos=[0, 0.1, 4]),
        # The far runway runs on well past the landing zone: a landed plane rolls out on it.
        ground("Fields", "#7fb35a", [3000, 3800], pos=[0, 0, 1500]),
        hangar(),
        runway("Runway", 0, 20, 700),
        runway("FarRunway", 0, 2150, 3250),
        obj(None, "Apron", children=[box("Pad", "#55585e", [60, 0.03, 70], [70, 0.06, 80], shadows=False),
                                     inst("cargo_plane", id="cargo", pos=[60, 0, 70], rot=[0, -90, 0],
                                          set={"C17Controller/DemoStart": True}),
                                     building("Tower", -40, 60, 8, 8, 18, colour="#d8dde2", seed=600),
                                     building("FarTower", -40, 2300, 8, 8, 16, colour="#d8dde2", seed=601)]),
        obj(None, "Hills", children=hills),
        intro([-58, 1.2, 66], [-48, 5, 56]),
        routes(None, [[-55, 0, 22], [-45, 0, 17]], [[0, 60, 700], [0, 110, 1100], [0, 70, 1650], [0, 28, 1950]]),
    ])
    wiring = frame.robot_wiring("Police_Robot")
    wiring.update(frame.detector_wiring("Aeroplane"))
    return root, wiring


# --- mission 5: Gauntlet -------------------------------------------------------------------------

def checkpoint_gate(id, pos=None, yaw=0, active=True, width=14):
    """A gate of two posts and a banner across the way, counted like a ring when the avatar
    drives through; `yaw` is the heading of the vehicle passing it."""
    h = width / 2.0
    return obj(id, "Checkpoint", tag="Rings", pos=pos or [0, 0, 0], rot=[0, yaw, 0], active=active,
               comps=[c("BoxCollider", isTrigger=True, size=[width, 6, 3], center=[0, 3, 0]),
                      c("AudioSource", clip="audio/ring.wav", playOnAwake=False),
                      c("MinimapMarker", color=rgb("#20c060"), icon="star")],
               children=[box("PostL", "#f4f4f4", [-h, 3, 0], [0.6, 6, 0.6]), box("PostR", "#f4f4f4", [h, 3, 0], [0.6, 6, 0.6]),
                         box("Banner", "#20c060", [0, 6, 0], [width + 0.6, 1.2, 0.3], emissive="#0a6030"),
                         beacon("#20c060")])


def checkpoint_course(id, gates, width=14):
    """A timed route: one objective whose gates (x, z, heading) are driven through in order, each
    shown 3 s after the one before it is passed. The marker stands at the first gate."""
    x0, z0 = gates[0][0], gates[0][1]
    kids = [checkpoint_gate("%s_g%d" % (id, i), [x - x0, 0, z - z0], yaw, active=i == 0, width=width)
            for i, (x, z, yaw) in enumerate(gates)]
    return marker(id, [x0, 0, z0], children=kids, show_beacon=False, colour="#20c060")


def level5():
    # Two checkpoints down a kilometre of valley, then the bay at its end.
    gates_z, bay, end = (300, 760), [0, 0, 1160], 1200
    turrets = []
    for i, z in enumerate(range(90, end - 80, 90)):
        side = -1 if i % 2 == 0 else 1
        turrets.append(inst("turret", id="turret%d" % i, name="Turret", pos=[side * 13, 0, z], rot=[0, -90 * side, 0]))
    walls = []
    for i, z in enumerate(range(0, end + 40, 80)):
        walls.append(solid_box("RockW%d" % i, ROCK, [-30 - (i % 3) * 2, 9, z], [14, 18 + (i % 4) * 4, 82]))
        walls.append(solid_box("RockE%d" % i, ROCK, [30 + (i % 2) * 3, 10, z], [14, 20 + (i % 3) * 5, 82]))
    root = level_root(5, stats(["obj0", "obj1", "obj2"], ["car", "car", "car"], 180,
                               "Drive through the valley. Turrets are firing: ram them or race past. / "
                               "穿过山谷。炮塔在开火：撞毁它们或者冲过去。", update=True, health=True), [
        props(),
        marker("obj0", [0, 0, gates_z[0]], children=[checkpoint_gate("gate")], show_beacon=False, colour="#20c060"),
        marker("obj1", [0, 0, gates_z[1]], children=[checkpoint_gate("gate2")], show_beacon=False, colour="#20c060"),
        parking_marker("obj2", bay, size=[6, 3, 8]),
        inst("Nissan_GTR", id="car", pos=[0, 0.05, 0]),
        ground("ValleyFloor", SAND, [120, end + 200], pos=[0, 0, end / 2.0]),
        road("ValleyRoad", (0, -20), (0, end + 40), width=12),
        # Past the bay the road is closed; behind the start its barrier leaves a lane open, off
        # the end of the valley floor (a way to leave the mission area that stays reachable).
        road_end("ValleyRoadEnd", (0, end + 40), (0, -20), width=12),
        road_end("ValleyRoadStart", (0, -20), (0, end + 40), width=12, gap=5),
        obj(None, "Walls", children=walls),
        obj(None, "Turrets", children=turrets),
        obj(None, "Scrub", children=[tree("Scrub%d" % i, (-1) ** i * (18 + (i * 7) % 5), 40 + i * 37, 0.6) for i in range(30)]),
        intro([0, 1, 0], [8, 5, -12]),
        # The mission is driven in one car from the start: its own chase camera follows it
        # before the director's car camera is first re-targeted at the checkpoint.
        obj(None, "ChaseCamera", pos=[0, 3, -8], comps=[c("CarCameraRig", target="@car"), c("Camera", depth=0.1)]),
        routes([[0, 0, 150]], [[0, 0, 500]], [[0, 0, 950]]),
    ])
    return root, {}


def levels():
    return [level0(), level1(), level2(), level3(), level4(), level5()]
