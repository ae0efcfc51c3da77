# The missions with the robot armed, 6 to 11 (Armed, Patrol, Air Raid, Canyon, Convoy, Finale),
# and the templates only they use, under content/templates/armed_missions/: shooting targets,
# destructible enemy vehicles, crates, the radar, flight rings, the flyable cargo plane. The
# walking robots and helicopters are the shared enemies, tuned per mission through their
# instances. levels() returns (root, wiring) for each mission in index order.
import math

from lib import c, obj, inst, mesh, box, solid_box, ground, trigger, rgb, write, write_template
from scenery import (road, building, tree, lamp, bay_lines, marker, parking_marker, water, hill, runway, fence,
                     beacon, road_end, GRASS, PAVEMENT, SAND, ROCK)
import frame
import level_kit as L
from unarmed_missions import checkpoint_course, fuel_stop, fuel_pier

EXPLOSION = "template:explosion"
FIRST = 6


# --- templates ----------------------------------------------------------------------------------


def health_bar(id, height, hp, width=1.8):
    """A health bar over an enemy: a slider the enemy lowers, drawn as a red strip."""
    return obj(id, "HealthBar", pos=[0, height, 0], comps=[c("Slider", minValue=0, maxValue=hp, value=hp, interactable=False)],
               children=[box("Red", "#e02020", [0, 0, 0], [width, 0.18, 0.05], emissive="#600000", shadows=False)])


def shoot_target():
    """A round shooting target on a stand: any bullet or missile hit completes its objective."""
    rings = []
    for i, (r, col) in enumerate([(2.2, "#f4f4f4"), (1.6, "#d62f2f"), (1.0, "#f4f4f4"), (0.45, "#d62f2f")]):
        rings.append(mesh("Ring%d" % i, "cylinder", col, pos=[0, 1.4, -0.12 - 0.02 * i], rot=[90, 0, 0],
                          scale=[r, 0.06, r], emissive="#301010" if i == 3 else None))
    return obj("target", "ShootTarget", tag="ShootTarget", comps=[
        c("BoxCollider", size=[2.4, 2.8, 0.4], center=[0, 1.4, 0])],
        children=[box("Post", "#6b4a2b", [0, 0.5, 0.1], [0.25, 1.0, 0.25]),
                  box("Board", "#c9b28a", [0, 1.4, 0], [2.4, 2.4, 0.2])] + rings)


def radar():
    """The enemy radar: a mast with a dish, shot down to complete the raid's first objective."""
    return obj("radar", "Radar", tag="ShootTarget", comps=[
        c("BoxCollider", size=[3.2, 4.2, 3.2], center=[0, 2.1, 0])],
        children=[box("Cabin", "#59626b", [0, 1.0, 0], [3.2, 2.0, 3.2]),
                  mesh("Mast", "cylinder", "#8d98a3", pos=[0, 3.0, 0], scale=[0.4, 2.2, 0.4]),
                  box("Dish", "#e8eef2", [0, 4.2, 0], [4.0, 1.6, 0.2], rot=[-20, 0, 0]),
                  box("Lamp", "#ff3030", [0, 5.1, 0], [0.3, 0.3, 0.3], emissive="#c01010")])


def enemy_vehicle():
    """A simple destructible enemy: an armoured jeep whose health lives in EnemyDamage."""
    return obj("jeep", "EnemyJeep", tag="EnemyCar", comps=[
        c("BoxCollider", size=[2.0, 1.6, 4.2], center=[0, 0.8, 0]),
        c("EnemyDamage", enemyHealth=30, mainCanvas="@jeepBar", healthSlider="@jeepBar", blast=EXPLOSION,
          useBlastOnDeath=True),
        c("MinimapMarker", color=rgb("#ff3030"))],
        children=[box("Hull", "#4b5320", [0, 0.8, 0], [2.0, 1.0, 4.2]),
                  box("Turret", "#3c4419", [0, 1.55, -0.4], [1.2, 0.5, 1.4]),
                  box("Gun", "#222222", [0, 1.6, 0.8], [0.18, 0.18, 1.6])] +
                 [mesh("Wheel%d" % i, "cylinder", "#1b1b1b", pos=[x, 0.4, z], rot=[0, 0, 90], scale=[0.8, 0.3, 0.8])
                  for i, (x, z) in enumerate([(-1, 1.3), (1, 1.3), (-1, -1.3), (1, -1.3)])] +
                 [health_bar("jeepBar", 2.4, 30)])


def supply_truck(id, waypoints, speed, rot):
    """The enemy supply truck of a chase: a shooting target that drives away along waypoint
    volumes (a kinematic body, like the town traffic) and stops at their end; one hit ends it."""
    return obj(id, "SupplyTruck", tag="ShootTarget", rot=[0, rot, 0], comps=[
        c("Rigidbody", mass=3000, isKinematic=True, useGravity=False),
        c("WayPoints", wayPoints=["@" + w for w in waypoints], speed=speed, rotationSpeed=0.5),
        c("BoxCollider", size=[2.4, 2.6, 6.0], center=[0, 1.3, 0]),
        c("MinimapMarker", color=rgb("#ff3030"))],
        children=[box("Cab", "#4b5320", [0, 1.2, 2.1], [2.3, 1.8, 1.6]),
                  box("Cargo", "#5d6b2a", [0, 1.5, -0.8], [2.4, 2.2, 4.0]),
                  box("Tarp", "#3c4419", [0, 2.7, -0.8], [2.3, 0.2, 3.8])] +
                 [mesh("Wheel%d" % i, "cylinder", "#1b1b1b", pos=[x, 0.45, z], rot=[0, 0, 90], scale=[0.9, 0.3, 0.9])
                  for i, (x, z) in enumerate([(-1.1, 2.0), (1.1, 2.0), (-1.1, -1.8), (1.1, -1.8)])])


def crate():
    """A prop a missile removes; bullets only spark on it."""
    return obj("crate", "Crate", tag="DummyDestroy", comps=[c("BoxCollider", size=[1.4, 1.4, 1.4], center=[0, 0.7, 0])],
               children=[box("Box", "#a07a44", [0, 0.7, 0], [1.4, 1.4, 1.4]),
                         box("Band", "#5b4322", [0, 0.7, 0], [1.44, 0.2, 1.44])])


def ring_object(id, name, radius=7.0, pos=None, rot=None, extra=None, active=True):
    """A flight ring: a trigger volume tagged "Rings" inside a glowing hoop."""
    bars = [mesh("Hoop", "models/flight_ring.glb", "#ffffff", scale=[radius, radius, radius], shadows=False)]
    return obj(id, name, tag="Rings", pos=pos, rot=rot, active=active, comps=(extra or []) + [
        c("BoxCollider", isTrigger=True, size=[radius * 1.5, radius * 1.5, 4]),
        c("AudioSource", clip="audio/ring.wav", playOnAwake=False),
        c("MinimapMarker", color=rgb("#ffd21a"), icon="star")], children=bars)


def ring():
    return ring_object("ring", "Ring", radius=8.0)


def cargo_flyer():
    """The cargo plane as the player flies it: the aeroplane's controls under a heavy-lifter body,
    with the gear and ramp of the cargo plane model."""
    hubs = [("GearNose", [0, 0.35, 2.8]), ("GearL", [-1.4, 0.35, -0.4]), ("GearR", [1.4, 0.35, -0.4])]
    return obj("cargoFlyer", "CargoPlane", tag="Player", comps=[
        c("Rigidbody", mass=1500, angularDrag=0.8),
        c("BoxCollider", size=[1.4, 1.2, 8], center=[0, 1.5, 0]),
        c("AeroplaneController", wheels=["@cargoFlyer/%s" % n for n, _ in hubs]),
        c("AeroplaneUserControl", enabled=False),
        c("AeroplaneAudio", engineSource="@cargoEngine", windSource="@cargoWind"),
        c("TriggerDetector", blast=EXPLOSION, destroyedPlane="template:wreck", maxRange=90000),
        c("C17Controller", LocalAnimator="@cargoFlyer", RampDoors="@cargoFlyer", DemoStart=False),
        c("Animator", controller="anim/cargo_gear.controller.json"),
        c("ClipPlayer", clips=["anim/ramp_doors.clip.json"], playAutomatically=False),
        c("MinimapMarker", color=rgb("#40c0ff"), icon="arrow")],
        children=[
            obj(None, "CamTarget", pos=[0, 2.0, 0]),
            # The heavy lifter's generated airframe at a little over half its size.
            obj(None, "Airframe", children=[mesh("Body", "models/cargo_plane.glb", "#ffffff", pos=[0, 0.33, 0],
                                                 scale=[0.55, 0.55, 0.55])]),
            obj(None, "Ramp", pos=[0, 1.2, -5.5], children=[box("Door", "#6c7680", [0, 0, -0.8], [2.2, 0.2, 1.6])]),
            obj(None, "Gear", children=[box("Main", "#222222", [0, 0.75, -0.4], [3.0, 0.3, 0.4])]),
            obj("cargoEngine", "Engine", comps=[c("AudioSource", clip="audio/plane_engine.wav", loop=True,
                                                  playOnAwake=False, volume=0.5)]),
            obj("cargoWind", "Wind", comps=[c("AudioSource", clip="audio/wind.wav", loop=True, playOnAwake=False,
                                              volume=0.4)]),
        ] + [obj(None, n, pos=p, children=[mesh("Tyre", "cylinder", "#1b1b1b", rot=[0, 0, 90], scale=[0.6, 0.22, 0.6])])
             for n, p in hubs])


def templates():
    write_template("armed_missions/shoot_target", shoot_target())
    write_template("armed_missions/radar", radar())
    write_template("armed_missions/enemy_vehicle", enemy_vehicle())
    write_template("armed_missions/crate", crate())
    write_template("armed_missions/ring", ring())
    write_template("armed_missions/cargo_plane_flyable", cargo_flyer())


# --- pieces of the levels -----------------------------------------------------------------------


def target_marker(id, pos, rot=0, template="armed_missions/shoot_target", colour="#ff5040"):
    """A shooting objective: the marker carries the beacon, its child is the target to hit."""
    return marker(id, pos, rot=[0, rot, 0], colour=colour, children=[inst(template, name="Target")])


def berm(name, x, z, w, d, h=2.2, colour="#8a7d6b"):
    return solid_box(name, colour, [x, h / 2, z], [w, h, d])


def robot_at(pos, rot=0):
    return inst("Police_Robot", id="robot", pos=[pos[0], 0.05, pos[2]], rot=[0, rot, 0])


def walker_at(name, pos, rot=0, hp=40, rate=0.6, active=True, patrol=True, engaged=True, target="@robot/AimPoint"):
    """A walking robot; `patrol` lets it walk the director's patrol route until it sees the player.
    An `engaged` robot knows where the player is from the start (a guard); otherwise it walks its
    patrol unaware until the player comes into its detection sphere (the template's radius)."""
    fields = {}
    if engaged:
        # Aimed at the robot's aim point (its first child, at chest height) from the start.
        fields.update({"EnemyRobotShooter/playerTarget": target, "EnemyRobotShooter/isTarget": True})
    fields["EnemyRobotShooter/isOnGround"] = patrol
    if engaged:
        # It notices the player by being touched only: noticing aims it at the robot's origin,
        # its feet, until its next re-aim at the aim point.
        fields["SphereCollider/radius"] = 1.2
    fields.update({"EnemyFireGroundedRobot/enemyHealth": hp, "EnemyRobotShooter/bulletRate": rate})
    return inst("walking_robot", name=name, pos=pos, rot=[0, rot, 0], active=active, set=fields)


def nav_bounds(center, size, cell=0):
    """Bakes the walking robots' navigation mesh only over this box of the level (a bake of the
    whole ground is most of the level's load time); `cell` is the voxel size, 0 the default."""
    settings = c("NavMeshSettings", boundsCenter=center, boundsSize=size)
    if cell:
        settings["cellSize"] = cell
    return obj(None, "NavBounds", comps=[settings])


# The helicopters of these missions reload slower and reach less far than the shared default.
HELI = {"EnemyHeliShooter/RocketReloadTime": 7, "EnemyHeliShooter/maxRange": 2500}


def enemy_waypoints(points):
    """Patrol points of the walking robots (the director's enemyWayPoints names this object)."""
    return obj(None, "EnemyWayPoints", children=[obj(None, "WP%d" % i, pos=p) for i, p in enumerate(points)])


def transform_zone(id, pos, tag, size=(6, 3, 6), rot=None, colour="#f0a020"):
    """A transformation objective: the marker holds the spot tagged like the transformation."""
    return marker(id, pos, rot=rot, colour=colour, children=[
        trigger("Spot", [0, 1.5, 0], size, tag=tag, comps=[c("TransformSpot")]),
        bay_lines(size[0], size[2], colour=colour)])


def chase_marker(id, pos, route, speed, rot=0):
    """A chase: the marker stands where the supply truck waits; once its objective is current the
    truck flees through the route (points in the marker's space) and stops at the last one. Hitting
    it completes the objective, wherever it has got to."""
    ids = ["%s_wp%d" % (id, i) for i in range(len(route))]
    wps = [trigger("WP%d" % i, p, [5, 4, 5], tag="Waypoints", id=w) for i, (p, w) in enumerate(zip(route, ids))]
    truck = supply_truck(id + "_truck", ids, speed, rot)
    # No beacon: it would stay behind at the start while the objective's marker rides the truck.
    return marker(id, pos, colour="#ff5040", show_beacon=False, children=[truck] + wps)


def escort_van(id, objective, waypoints, rot, hp=300):
    """The friendly supply van of an escort: it stands with its follower switched off until its
    objective begins, then drives along the waypoint volumes while the player keeps near it.
    Enemy shots wear its health down (the bar over it); at zero the mission is lost."""
    return obj(id, "SupplyVan", tag="Escort", rot=[0, rot, 0], comps=[
        c("Rigidbody", mass=2500, isKinematic=True, useGravity=False),
        c("WayPoints", wayPoints=["@" + w for w in waypoints], speed=4, rotationSpeed=0.5, enabled=False),
        c("BoxCollider", size=[2.3, 2.5, 5.4], center=[0, 1.25, 0]),
        c("Escort", objective="@" + objective, health=hp, leash=25, healthSlider="@%sBar" % id, blast=EXPLOSION),
        c("MinimapMarker", color=rgb("#40c0ff"))],
        children=[obj(None, "AimPoint", pos=[0, 1.3, 0]),
                  box("Cab", "#e8eef2", [0, 1.1, 1.9], [2.2, 1.6, 1.5]),
                  box("Body", "#2e6fb8", [0, 1.4, -0.7], [2.3, 2.1, 3.8]),
                  box("Stripe", "#f4f4f4", [0, 1.5, -0.7], [2.34, 0.3, 3.84], shadows=False)] +
                 [mesh("Wheel%d" % i, "cylinder", "#1b1b1b", pos=[x, 0.42, z], rot=[0, 0, 90], scale=[0.84, 0.3, 0.84])
                  for i, (x, z) in enumerate([(-1.05, 1.8), (1.05, 1.8), (-1.05, -1.7), (1.05, -1.7)])] +
                 [obj(id + "Bar", "HealthBar", pos=[0, 3.3, 0], comps=[
                     c("Slider", minValue=0, maxValue=hp, value=hp, interactable=False)],
                     children=[box("Blue", "#30a0ff", [0, 0, 0], [2.4, 0.2, 0.05], emissive="#103050", shadows=False)])])


def escort(id, goal, van_at, route, rot, ambush=(), hp=300):
    """An escort objective: the van waits at `van_at` (level space) and, once the objective is
    current, drives the route (level space) to `goal`, where the marker and its beacon stand. The
    marker's first child is the point behind the van the player is led to; the ambushers under it
    come out with the objective and shoot at the van (aimed at it until the player closes in)."""
    ids = ["%s_wp%d" % (id, i) for i in range(len(route))]
    rel = lambda p: [p[0] - goal[0], p[1] - goal[1], p[2] - goal[2]]
    wps = [trigger("WP%d" % i, p, [5, 4, 5], tag="Waypoints", id=w) for i, (p, w) in enumerate(zip(route, ids))]
    guards = [walker_at(name, rel(pos), rot=r, hp=h, rate=rate, patrol=False,
                        target="@%s/AimPoint" % (id + "_van")) for name, pos, r, h, rate in ambush]
    van = escort_van(id + "_van", id, ids, rot, hp)
    van["position"] = list(van_at)
    m = marker(id, goal, colour="#40c0ff", children=[obj(None, "AutopilotGoal", pos=rel(van_at))] + guards)
    return m, obj(None, "Escort_" + id, children=[van] + wps)


# --- mission 6: Armed ---------------------------------------------------------------------------


def level6():
    # After the five targets the robot runs the timed course round the outside of the range: down
    # the west lane, out past the firing line, up the east side and across behind the back stop.
    course = [(-17, 50, 180), (-17, 8, 180), (0, -12, 90), (36, -12, 90), (38, 34, 0), (38, 84, 0), (0, 90, -90)]
    root = L.level_root(6, L.stats(["obj0", "obj1", "obj2", "obj3", "obj4", "obj5", "obj6"], ["robot"] * 7, 300,
                                   "Shooting mode is unlocked. Destroy the five targets, run the course through every "
                                   "gate, then stop the fleeing truck. / 射击模式已解锁。摧毁五个目标，跑完所有关卡，"
                                   "再拦下逃跑的卡车。", update=True), [
        L.props(),
        target_marker("obj0", [0, 0, 24]),
        target_marker("obj1", [-16, 0, 44], rot=20),
        target_marker("obj2", [16, 0, 66], rot=-20),
        # Then back across the range: one behind the east cover wall, one at the back stop.
        target_marker("obj3", [14, 0, 22], rot=-30),
        target_marker("obj4", [-6, 0, 72], rot=10),
        checkpoint_course("obj5", course, width=7),
        # Past the last gate a supply truck parked beyond the back stop makes a run for the far west
        # of the field.
        chase_marker("obj6", [-30, 0, 100], [[-25, 0, 6], [-55, 0, 15], [-80, 0, 18]], speed=6, rot=-70),
        robot_at([0, 0, 0]),
        ground("Ground", SAND, [300, 300]),
        box("RangePad", "#9a958b", [0, 0.03, 34], [50, 0.06, 80], shadows=False),
        # Side berms and a back stop keep the range's shots inside.
        berm("BermW", -27, 34, 3, 80, 3), berm("BermE", 27, 34, 3, 80, 3), berm("BackStop", 0, 78, 56, 3, 6),
        # Cover walls along the lanes.
        berm("CoverA", -8, 14, 4, 1, 1.2, "#b9b4aa"), berm("CoverB", 8, 30, 4, 1, 1.2, "#b9b4aa"),
        # The enemy jeeps stand guard in front of the second and third targets.
        inst("armed_missions/enemy_vehicle", name="JeepB", pos=[-13, 0, 36], rot=[0, 200, 0]),
        inst("armed_missions/enemy_vehicle", name="JeepC", pos=[12, 0, 56], rot=[0, 160, 0]),
        # Crates a missile clears; bullets only spark on them.
        inst("armed_missions/crate", name="CrateA", pos=[-20, 0, 24]),
        inst("armed_missions/crate", name="CrateB", pos=[-21.6, 0, 24]),
        inst("armed_missions/crate", name="CrateC", pos=[-20.8, 1.4, 24]),
        inst("armed_missions/crate", name="CrateD", pos=[20, 0, 40]),
        inst("armed_missions/crate", name="CrateE", pos=[21.6, 0, 40]),
        inst("armed_missions/crate", name="CrateF", pos=[22, 0, 60]),
        L.intro([0, 1, 0], [5, 4, -7]),
    ])
    return root, frame.robot_wiring("Police_Robot")


# --- mission 7: Patrol --------------------------------------------------------------------------


def compound_walls():
    kids = []
    # An outer wall with a gate in the south side; inner cover blocks.
    kids.append(berm("WallN", 0, 70, 70, 1, 3.5, "#b8b0a0"))
    kids.append(berm("WallW", -35, 35, 1, 70, 3.5, "#b8b0a0"))
    kids.append(berm("WallE", 35, 35, 1, 70, 3.5, "#b8b0a0"))
    kids.append(berm("WallSW", -21, 0, 28, 1, 3.5, "#b8b0a0"))
    kids.append(berm("WallSE", 21, 0, 28, 1, 3.5, "#b8b0a0"))
    for i, (x, z) in enumerate([(-14, 22), (14, 26), (-6, 44), (10, 50), (-20, 56)]):
        # Low cover: it hides a crouching robot's legs, shots at chest height pass over it.
        kids.append(berm("Cover%d" % i, x, z, 5, 1.2, 0.9, "#7a7f86"))
    for i, (x, z) in enumerate([(-28, 8), (28, 8), (-28, 62), (28, 62)]):
        kids.append(building("Tower%d" % i, x, z, 4, 4, 7, colour="#6b7078", seed=300 + i))
    return obj(None, "Compound", children=kids)


def level7():
    # After the patrol the robot sweeps the compound through four gates, then escorts the supply
    # van from the south gate round the east wall to the depot north of the compound, while an
    # ambush waiting by the road shoots at the van; the depot's bay ends the mission.
    sweep = [(-26, 30, 0), (-10, 64, 90), (26, 56, 90), (22, 20, 180)]
    depot = [46, 0, 88]
    ambush = [("Ambush1", [58, 0.05, 18], 270, 35, 1.3), ("Ambush2", [58, 0.05, 48], 250, 40, 1.3)]
    convoy, van = escort("obj2", depot, [0, 0.05, -18], [[46, 0.05, -18], [48, 0.05, 40], [48, 0.05, 80]], 90,
                         ambush=ambush, hp=200)
    root = L.level_root(7, L.stats(["obj0", "obj1", "obj2", "obj3"], ["robot"] * 4, 360,
                                   "Defeat the patrol robots, sweep the compound through the gates, escort the supply "
                                   "van to the depot and walk into the bay. / 击败巡逻机器人，穿过关卡搜查营地，护送补给"
                                   "车到仓库，然后走进车位。",
                                   update=True, health=True), [
        L.props(),
        marker("obj0", [0, 0, 36], colour="#ff3030", show_beacon=False, children=[
            # They walk the compound's patrol route until the player comes near; they start in
            # the yard (positions under the marker, which stands at its middle).
            walker_at("Patrol1", [0, 0.05, -6], rot=180, hp=30, rate=1.3, engaged=False),
            walker_at("Patrol2", [-16, 0.05, 10], rot=150, hp=35, rate=1.2, active=False, engaged=False),
            walker_at("Patrol3", [16, 0.05, 22], rot=210, hp=40, rate=1.1, active=False, engaged=False),
            walker_at("Patrol4", [-14, 0.05, 26], rot=160, hp=40, rate=1.1, active=False, engaged=False),
            walker_at("Patrol5", [8, 0.05, 30], rot=190, hp=45, rate=1.0, active=False, engaged=False)]),
        checkpoint_course("obj1", sweep, width=6),
        convoy,
        parking_marker("obj3", [58, 0, 88], size=(5, 3, 5)),  # in front of the depot
        van,
        robot_at([0, 0, -8]),
        ground("Ground", "#7d8a6a", [300, 300]),
        box("Yard", "#9aa0a8", [0, 0.03, 35], [70, 0.06, 70], shadows=False),
        road("ServiceRoad", (-4, -18), (48, -18), dashes=False),
        road("EastRoad", (48, -22), (48, 92), dashes=False),
        building("Depot", 62, 100, 14, 10, 6, colour="#7a6f5e", seed=310),
        compound_walls(),
        # The yard's four corners, over 25 m apart: a robot heads for one until it is 25 m
        # from it, then for another, so the patrol crosses the yard instead of milling about.
        enemy_waypoints([[-24, 0, 14], [24, 0, 16], [22, 0, 58], [-22, 0, 54]]),
        # The compound with a margin of 25 m around its walls on every side: the robot starts
        # outside the gate, and the fight can lead out of the compound (a tighter box, 110 m
        # square, lost the autopilot's run of this mission); the escort's road and the ambush
        # east of it are inside. Quarter-metre cells halve the bake again; the walls stay an
        # agent radius away.
        nav_bounds([0, 0, 30], [130, 20, 130], cell=0.25),
        # Out of the compound by its south gate to the van.
        L.routes(None, None, [[0, 0, 8], [0, 0, -6]]),
        L.intro([0, 1, -8], [5, 4, -15]),
    ])
    return root, frame.robot_wiring("Police_Robot")


# --- mission 8: Air Raid ------------------------------------------------------------------------


def level8():
    bay = [0, 0, -385]
    guards = [("Guard1", [-8, 0.05, -4], 40), ("Guard2", [9, 0.05, -10], 45), ("Guard3", [-3, 0.05, -18], 50)]
    root = L.level_root(8, L.stats(["obj0", "obj1", "obj2", "obj3", "obj4"], ["robot", "robot", "robot", "robot", "gtr"],
                                   300,
                                   "Destroy the radar, beat the guards, stop the supply truck, then transform and escape "
                                   "to the bay. / 摧毁雷达，击败守卫，拦下补给卡车，再变形成跑车逃到车位。",
                                   update=True, health=True), [
        L.props(),
        target_marker("obj0", [0, 0, 60], template="armed_missions/radar"),
        # The guards come out one after another on the escape road south of the base.
        marker("obj1", [0, 0, -40], colour="#ff3030", show_beacon=False, children=[
            walker_at(name, pos, rot=0, hp=hp, rate=1.1, active=i == 0, patrol=False)
            for i, (name, pos, hp) in enumerate(guards)]),
        # Then the supply truck makes a run for it down the road; it stops 80 m on.
        chase_marker("obj2", [0, 0, -70], [[0, 0, -30], [0, 0, -60], [0, 0, -80]], speed=5, rot=180),
        transform_zone("obj3", [0, 0, -165], "RobToGTR"),
        parking_marker("obj4", bay, size=(5, 3, 7.5)),
        robot_at([0, 0, 8]),
        inst("Nissan_GTR", id="gtr", pos=[0, 0.05, -165], active=False),
        ground("Ground", "#6f8a55", [500, 700], pos=(0, 0, -100)),
        box("Base", "#8a8f96", [0, 0.03, 38], [60, 0.06, 66], shadows=False),
        road("EscapeRoad", (0, -10), (0, -400)),
        road_end("EscapeRoadEnd", (0, -400), (0, -10)),
        inst("turret", name="TurretW", pos=[-12, 0, 40]),
        inst("turret", name="TurretE", pos=[12, 0, 48]),
        inst("helicopter", set=HELI, name="HeliW", pos=[-22, 11, 62]),
        inst("helicopter", set=HELI, name="HeliE", pos=[24, 13, 30]),
        building("Hangar", -26, 24, 14, 12, 8, colour="#6b7078", seed=41),
        building("Barracks", 26, 18, 12, 10, 6, colour="#7a6f5e", seed=42),
        berm("Sandbags1", -6, 22, 4, 1, 1.1, "#b39b6b"), berm("Sandbags2", 7, 24, 4, 1, 1.1, "#b39b6b"),
        berm("Roadblock1", -9, -30, 4, 1, 1.1, "#b39b6b"), berm("Roadblock2", 9, -34, 4, 1, 1.1, "#b39b6b"),
        hill("HillW", -90, -60, 40, 14, 60), hill("HillE", 80, -90, 50, 18, 70),
        hill("HillSW", -80, -260, 45, 16, 60), hill("HillSE", 85, -320, 50, 20, 70),
        L.routes(None, None, None, None, [[0, 0, -220], [0, 0, -340]]),
        L.intro([0, 1, 8], [6, 5, 0]),
        # The road where the guards come out, and the robot's start beside it.
        nav_bounds([0, 0, -30], [50, 20, 90]),
    ])
    return root, frame.robot_wiring("Police_Robot")


# --- mission 9: Canyon --------------------------------------------------------------------------

# The canyon runs north from the runway, bending east and back west; each ring sits mid-canyon.
# Fourteen rings: the canyon bends right, back left past the centre line, and right again.
CANYON = [(0, 240), (15, 420), (40, 600), (60, 780), (50, 960), (25, 1140), (0, 1320), (-15, 1500),
          (-25, 1680), (-30, 1860), (-20, 2040), (0, 2220), (15, 2400), (10, 2580)]
RING_HEIGHT = 40


def canyon_walls():
    """Rock walls on both sides of the canyon's centre line; touching one fast crashes the plane."""
    kids = []
    pts = [(0, 120)] + CANYON + [(0, 2700)]
    for i in range(len(pts) - 1):
        (x0, z0), (x1, z1) = pts[i], pts[i + 1]
        mx, mz = (x0 + x1) / 2.0, (z0 + z1) / 2.0
        length = math.hypot(x1 - x0, z1 - z0) + 30
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        nx, nz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))
        for side, s in (("W", -1), ("E", 1)):
            off = 95
            kids.append(solid_box("Wall%s%d" % (side, i), ROCK if i % 2 else "#7d705f",
                                  [mx + s * off * nx, 45, mz + s * off * nz], [40, 90, length], rot=[0, yaw, 0]))
    return obj(None, "CanyonWalls", children=kids)


def level9():
    rings = []
    for i, (x, z) in enumerate(CANYON):
        prev = CANYON[i - 1] if i else (0, 0)
        yaw = math.degrees(math.atan2(x - prev[0], z - prev[1]))
        # Positions under the marker, which stands at the first ring.
        rings.append(inst("armed_missions/ring", name="Ring%d" % i, pos=[x - CANYON[0][0], 0, z - CANYON[0][1]],
                          rot=[0, yaw, 0], active=i == 0))
    # A bonus ring drifting across the canyon mouth on waypoints; the remover at its end takes it away.
    drift = [[-60, RING_HEIGHT + 12, 150], [60, RING_HEIGHT + 12, 150]]
    bonus = obj(None, "DriftingRing", children=[
        ring_object("bonusRing", "BonusRing", radius=5, pos=drift[0], rot=[0, 90, 0], extra=[
            c("Rigidbody", mass=100, isKinematic=True, useGravity=False),
            c("WayPoints", wayPoints=["@drift_wp0"], speed=6, rotationSpeed=0.5)]),
        trigger("WP0", drift[1], [6, 6, 6], tag="Waypoints", id="drift_wp0"),
        trigger("RingRemover", drift[1], [12, 12, 12], comps=[c("DestroyRingsChallenge")])])
    root = L.level_root(9, L.stats(["obj0"], ["plane"], 240,
                                   "Fly through every ring in the canyon without touching the walls. / "
                                   "穿过峡谷里的每一个圆环，不要碰到岩壁。"), [
        L.props(),
        marker("obj0", [CANYON[0][0], RING_HEIGHT, CANYON[0][1]], colour="#ffd21a", show_beacon=False, children=rings),
        # No landing in this mission: the reduce-throttle hint stays off.
        inst("aeroplane", id="plane", name="Aeroplane", pos=[0, 0.05, -380], set={"TriggerDetector/maxRange": 0}),
        ground("Ground", "#a08a6a", [800, 3400], pos=(0, 0, 1100)),
        runway("Runway", 0, -400, -100),
        canyon_walls(),
        bonus,
        L.intro([0, 1, -380], [10, 6, -395]),
    ])
    return root, frame.detector_wiring("Aeroplane")


# --- mission 10: Convoy -------------------------------------------------------------------------


def level10():
    berth = [0, 0, 120]
    fuel = [34, 0, 46]  # the fuel pier on the east side of the harbour, past the mole
    zone = [60, 0, 2350]  # straight ahead of the harbour runway, over the ridges
    root = L.level_root(10, L.stats(["obj0", "obj1", "obj2"], ["ship", "ship", "cargo"], 360,
                                    "Refuel the ship at the fuel pier, dock it, then fly the cargo plane in and land "
                                    "it. / 在加油码头给船加油，停好船，然后驾驶运输机进场降落。",
                                    update=True), [
        L.props(),
        fuel_stop("obj0", fuel),
        parking_marker("obj1", berth, size=(9, 4, 17)),
        marker("obj2", zone, colour="#40ff90", collider=c("BoxCollider", isTrigger=True, size=[30, 8, 120],
                                                         center=[0, 4, 0]), comps=[c("ActivateLanding")]),
        inst("ship", id="ship", name="Ship", pos=[0, 0.2, 0]),
        inst("armed_missions/cargo_plane_flyable", id="cargo", name="CargoPlane", pos=[60, 0.05, 185], active=False),
        water("Harbour", [0, 0, 60], [120, 200]),
        ground("QuayW", PAVEMENT, [240, 200], pos=(-180, 0, 60), texture="concrete"),
        ground("QuayE", PAVEMENT, [240, 200], pos=(180, 0, 60), texture="concrete"),
        ground("Land", GRASS, [600, 2640], pos=(0, 0, 1480)),
        solid_box("HarbourWallS", "#7a6f5e", [0, 0.5, -40], [120, 1.4, 2]),
        # A mole across the harbour: the ship goes round its east end on the way to the berth.
        solid_box("Mole", "#7a6f5e", [-22, 0.5, 22], [76, 1.4, 3]),
        solid_box("PierW", "#7a6f5e", [-12, 0.5, 118], [4, 1.4, 22]),
        solid_box("PierE", "#7a6f5e", [12, 0.5, 118], [4, 1.4, 22]),
        runway("HarbourRunway", 60, 170, 570),
        runway("FarRunway", 60, 2250, 2650),
        building("Warehouse", -40, 200, 30, 16, 10, colour="#a8b0bc", seed=51),
        building("Tower", 90, 300, 6, 6, 18, colour="#e6dcc8", seed=52),
        building("FarTower", 100, 2300, 6, 6, 18, colour="#e6dcc8", seed=53),
        # A long flight inland over two ridges of hills.
        hill("Hill1", -150, 700, 80, 40, 90), hill("Hill2", 170, 800, 90, 50, 100),
        hill("Hill3", -90, 1350, 90, 55, 100), hill("Hill4", 110, 1500, 80, 60, 90),
        hill("Hill5", -160, 1900, 100, 45, 110), hill("Hill6", 150, 2050, 90, 40, 100),
    ] + fuel_pier(fuel) + [
        # Round the mole's east end to the fuel pier, then back across the harbour to the berth.
        L.routes([[22, 0, 10], [30, 0, 24]], [[20, 0, 62], [8, 0, 74], [4, 0, 92]],
                 [[60, 60, 700], [60, 75, 1300], [60, 55, 1650], [60, 40, 1950]]),
        L.intro([0, 1, 0], [10, 8, -16]),
    ])
    wiring = frame.detector_wiring("CargoPlane")
    return root, wiring


# --- mission 11: Finale -------------------------------------------------------------------------


def level11():
    bay = [60, 0, 80]
    root = L.level_root(11, L.stats(["obj0", "obj1", "obj2", "obj3", "obj4", "obj5", "obj6"],
                                    ["robot", "robot", "robot", "robot", "car", "car", "robot2"], 420,
                                    "Final mission: clear both waves of robots, stop the fleeing truck, transform, park, "
                                    "transform back and destroy the command target. / 最终任务：消灭两波机器人，拦下逃跑的"
                                    "卡车，变形，停车，再变回来，摧毁指挥目标。",
                                    update=True, health=True), [
        L.props(),
        marker("obj0", [0, 0, 30], colour="#ff3030", show_beacon=False, children=[
            walker_at("Guard1", [-6, 0.05, 30], rot=180, hp=50, rate=0.8, patrol=False),
            walker_at("Guard2", [8, 0.05, 40], rot=200, hp=60, rate=0.7, active=False, patrol=False)]),
        # The second wave comes out once the guards have fallen, further back on the plaza.
        marker("obj1", [0, 0, 30], colour="#ff3030", show_beacon=False, children=[
            walker_at("Reinforcement%d" % (i + 1), pos, rot=rot, hp=hp, rate=1.4, active=i == 0, patrol=False)
            for i, (pos, rot, hp) in enumerate([([-12, 0.05, 44], 170, 35), ([12, 0.05, 46], 190, 40),
                                                ([0, 0.05, 50], 180, 45)])]),
        # Then a supply truck south of the plaza makes a run east across the grass, out of the
        # turrets' and the helicopter's reach; it stops 70 m on.
        chase_marker("obj2", [22, 0, 14], [[20, 0, -4], [45, 0, -8], [70, 0, -10]], speed=5, rot=100),
        transform_zone("obj3", [0, 0, 56], "RobToFord"),
        parking_marker("obj4", bay, size=(5, 3, 7.5), rot=[0, 90, 0]),
        transform_zone("obj5", bay, "FordToRob", size=(7, 3, 9), rot=[0, 90, 0]),
        marker("obj6", [60, 0, 120], colour="#ff5040", children=[inst("armed_missions/shoot_target", name="Target")]),
        robot_at([0, 0, 0], rot=-90),  # facing the canal; the plaza is to the right
        inst("Ford_Mustang", id="car", pos=[0, 0.05, 56], active=False),
        # The robot the car turns back into: the first one's weapons stay switched off by its own
        # transformation, and this one is placed where the car stands when it takes over.
        obj(None, "Robot2", children=[inst("Police_Robot", id="robot2", pos=[60, 0.05, 80], active=False)]),
        ground("Ground", GRASS, [500, 500]),
        road("AvenueN", (0, 50), (0, 140)),
        road("AvenueE", (0, 80), (90, 80)),
        road_end("AvenueNEnd", (0, 140), (0, 50)), road_end("AvenueEEnd", (90, 80), (0, 80)),
        water("Canal", [-32, -0.6, 80], [24, 200], hazard=True),
        box("Plaza", "#9aa0a8", [0, 0.03, 30], [40, 0.06, 40], shadows=False),
        inst("turret", name="TurretN", pos=[30, 0, 130]),
        inst("turret", name="TurretS", pos=[-20, 0, 72]),
        inst("helicopter", set=HELI, name="Heli", pos=[70, 14, 140]),
        building("HQ", 60, 150, 30, 14, 16, colour="#4f5866", seed=61),
        building("BlockA", 25, 110, 14, 14, 12, seed=62), building("BlockB", 25, 30, 14, 14, 10, seed=63),
        road("SouthRoad", (-100, -30), (110, -30)),
        road_end("SouthRoadW", (-100, -30), (110, -30)), road_end("SouthRoadE", (110, -30), (-100, -30)),
        L.traffic("traffic11", "#3a7bd5", [[100, 0, -27.5], [0, 0, -27.5], [-90, 0, -27.5]], speed=7),
        L.routes(None, None, None, None, [[0, 0, 80], [40, 0, 80]]),
        L.intro([0, 1, 0], [6, 4, -8]),
        # The plaza the guards hold and the robot's start beside it.
        nav_bounds([0, 0, 30], [60, 20, 70]),
    ])
    wiring = frame.robot_wiring("Police_Robot")
    wiring.update(frame.robot_wiring("Robot2/Police_Robot"))
    return root, wiring


def levels():
    templates()
    return [level6(), level7(), level8(), level9(), level10(), level11()]
