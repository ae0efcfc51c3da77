# The shared object templates under content/templates/: the player's avatars (robot, two cars,
# ship, aeroplane, cargo plane), projectiles, explosions and the enemies. Scene-wide references
# (HUD buttons, the robot camera) are not set here: the gameplay scene sets them on each instance,
# so every template file stays valid on its own.
import fold
from lib import c, obj, mesh, box, rgb, write_template, write, dust

EXPLOSION = "template:explosion"
SCORCH = "textures/scorch.png"
DENT = "textures/dent.png"
EXPLOSION_FLASH_CLIP = "anim/explosion_flash.clip.json"

# The robot's aiming rig (see robot()): the Torso bone's rest angles, the arms under it, and the
# right arm raised straight ahead (its length, local -y, along the body's forward axis).
TORSO_REST = [0, 90, 0]
ROBOT_ARM_L = "Visual/Torso/Upper/ArmL"
ROBOT_ARM_R = "Visual/Torso/Upper/ArmR"
AIM_ARM = [-90, 0, 0]

# --- animation assets ----------------------------------------------------------------------------

# The fold from robot to car over 1.4 s: (path, property, [(time, value), ...]). Paths are those of
# frame.transformation_model: the robot tucks its arms and legs, lies down and shrinks away as
# the car's panels fold round it (fold.py).
FOLD = 1.4
FOLD_TRACKS = [
    ("Parts/Robot/ArmL", "rotation", [(0, [0, 0, 0]), (0.45, [-170, 0, 0])]),
    ("Parts/Robot/ArmR", "rotation", [(0, [0, 0, 0]), (0.45, [-170, 0, 0])]),
    ("Parts/Robot/LegL", "rotation", [(0.1, [0, 0, 0]), (0.55, [80, 0, 0])]),
    ("Parts/Robot/LegR", "rotation", [(0.1, [0, 0, 0]), (0.55, [80, 0, 0])]),
    ("Parts/Robot/Head", "position", [(0, [0, 1.84, 0]), (0.4, [0, 1.62, 0])]),
    ("Parts/Robot", "rotation", [(0.25, [0, 0, 0]), (0.8, [85, 0, 0])]),
    ("Parts/Robot", "position", [(0.25, [0, 0, 0]), (0.8, [0, 0.75, -0.9])]),
    ("Parts/Robot", "scale", [(0.7, [1, 1, 1]), (1.15, [0.02, 0.02, 0.02])]),
] + fold.tracks("Parts/Car/")


def transformation_tracks(to_car):
    tracks = []
    for path, prop, keys in FOLD_TRACKS:
        if not to_car:  # the same fold backwards
            keys = sorted((round(FOLD - t, 3), v) for t, v in keys)
        tracks.append({"path": path, "property": prop, "keys": [[t, v] for t, v in keys]})
    return tracks



def anim_assets():
    swing = lambda a: [[0, [a, 0, 0]], [0.35, [-a, 0, 0]], [0.7, [a, 0, 0]]]
    write("anim/robot_walk.clip.json", {
        "name": "Walk", "length": 0.7, "loop": True,
        "tracks": [
            {"path": "Visual/LegL", "property": "rotation", "keys": swing(28)},
            {"path": "Visual/LegR", "property": "rotation", "keys": swing(-28)},
            {"path": ROBOT_ARM_L, "property": "rotation", "keys": swing(-20)},
        ],
        "events": [{"time": 0.15, "function": "LeftFoot"}, {"time": 0.5, "function": "RightFoot"}]})
    write("anim/robot_dead.clip.json", {
        "name": "Dead", "length": 0.8, "loop": False,
        "tracks": [{"path": "Visual", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.8, [-85, 0, 0]]]},
                   {"path": "Visual", "property": "position", "keys": [[0, [0, 0, 0]], [0.8, [0, 0.25, 0]]]}]})
    # The aiming layer raises the right arm straight ahead. It also holds the Torso bone at rest,
    # so the bone is animated and falls back to its rest pose when shooting mode ends (the
    # aiming pose bends it while the mode is on).
    write("anim/robot_aim.clip.json", {
        "name": "Aim", "length": 1, "loop": True,
        "tracks": [{"path": ROBOT_ARM_R, "property": "rotation", "keys": [[0, AIM_ARM]]},
                   {"path": "Visual/Torso", "property": "rotation", "keys": [[0, TORSO_REST]]}]})
    write("anim/robot.controller.json", {
        "parameters": [{"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
                       {"name": "OnGround", "type": "bool", "default": True}, {"name": "Jump", "type": "float"},
                       {"name": "Shoot", "type": "bool"}, {"name": "Aim", "type": "bool"},
                       {"name": "Dead", "type": "trigger"}],
        "clips": ["anim/robot_walk.clip.json", "anim/robot_dead.clip.json", "anim/robot_aim.clip.json"],
        "layers": [
            {"name": "Base", "weight": 1, "defaultState": "Idle",
             "states": [{"name": "Idle"}, {"name": "Walk", "clip": "Walk"}, {"name": "Dead", "clip": "Dead"}],
             "transitions": [
                 {"from": "Any", "to": "Dead", "duration": 0, "conditions": [{"param": "Dead"}]},
                 {"from": "Idle", "to": "Walk", "duration": 0.15,
                  "conditions": [{"param": "Forward", "mode": "greater", "value": 0.1}]},
                 {"from": "Walk", "to": "Idle", "duration": 0.2,
                  "conditions": [{"param": "Forward", "mode": "less", "value": 0.1}]}]},
            {"name": "Aiming", "weight": 0, "defaultState": "Aim",
             "states": [{"name": "Aim", "clip": "Aim"}], "transitions": []}]})
    # The transformation models (see frame.transformation_model): the robot folds its arms and
    # legs, lies down and shrinks into the car body, which unfolds round it while the wheels slide
    # out; the car to robot clip runs the same keys backwards. The end event hands over (a car
    # to the robot holds longer).
    for name, event in (("car", "StopCarTransformation"), ("bike", "StopBikeTransformation")):
        write("anim/transform_%s.controller.json" % name, {
            "parameters": [{"name": t, "type": "trigger"} for t in ("RobToFord", "FordToRob", "RobToGTR", "GTRToRob")],
            "clips": [{"name": "Transform", "length": 1.6, "loop": False,
                       "tracks": transformation_tracks(to_car=name == "car"),
                       "events": [{"time": 1.5, "function": event}]}],
            "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
                        "states": [{"name": "Idle"}, {"name": "Transform", "clip": "Transform"}],
                        "transitions": [{"from": "Idle", "to": "Transform", "duration": 0,
                                         "conditions": [{"param": t}]}
                                        for t in ("RobToFord", "FordToRob", "RobToGTR", "GTRToRob")]}]})
    # Door leaves (hangar doors, the fuel pier's hose arm): slide open, slide shut.
    for name, offset in (("door_left", -12), ("door_right", 12)):
        write("anim/%s_open.clip.json" % name, {
            "name": "Open", "length": 2, "loop": False,
            "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [2, [offset, 0, 0]]]}]})
        write("anim/%s.controller.json" % name, {
            "parameters": [{"name": "OpenDoor", "type": "trigger"}, {"name": "CloseDoor", "type": "trigger"}],
            "clips": ["anim/%s_open.clip.json" % name,
                      {"name": "Shut", "length": 2, "tracks": [
                          {"path": "", "property": "position", "keys": [[0, [offset, 0, 0]], [2, [0, 0, 0]]]}]}],
            "layers": [{"name": "Base", "weight": 1, "defaultState": "Closed",
                        "states": [{"name": "Closed"}, {"name": "Open", "clip": "Open"},
                                   {"name": "Shut", "clip": "Shut"}],
                        "transitions": [{"from": "Closed", "to": "Open", "conditions": [{"param": "OpenDoor"}]},
                                        {"from": "Shut", "to": "Open", "conditions": [{"param": "OpenDoor"}]},
                                        {"from": "Open", "to": "Shut", "conditions": [{"param": "CloseDoor"}]}]}]})
    # The fuel hose swings over the ship and, once the tank is full, reports the refuel.
    write("anim/fuel_hose.controller.json", {
        "parameters": [{"name": "OpenDoor", "type": "trigger"}, {"name": "CloseDoor", "type": "trigger"}],
        "clips": [{"name": "Refuel", "length": 5, "loop": False,
                   "tracks": [{"path": "Arm", "property": "rotation",
                               "keys": [[0, [0, 0, 0]], [1.5, [0, 0, -60]], [4.5, [0, 0, -60]], [5, [0, 0, 0]]]}],
                   "events": [{"time": 4.6, "function": "NewObjective"}]}],
        "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Refuel", "clip": "Refuel"}],
                    "transitions": [{"from": "Idle", "to": "Refuel", "conditions": [{"param": "OpenDoor"}]}]}]})
    write("anim/turret.controller.json", {
        "parameters": [{"name": "EnemyShoot", "type": "bool"}, {"name": "EnemyDead", "type": "trigger"},
                       {"name": "HitByCar", "type": "trigger"}],
        "clips": [{"name": "Fire", "length": 0.3, "loop": True,
                   "tracks": [{"path": "Head/Barrel", "property": "position",
                               "keys": [[0, [0, 0, 0.9]], [0.1, [0, 0, 0.7]], [0.3, [0, 0, 0.9]]]}]},
                  {"name": "Dead", "length": 0.6, "loop": False,
                   "tracks": [{"path": "Head", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.6, [35, 0, 20]]]}]}],
        "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Fire", "clip": "Fire"}, {"name": "Dead", "clip": "Dead"}],
                    "transitions": [
                        {"from": "Any", "to": "Dead", "duration": 0, "conditions": [{"param": "EnemyDead"}]},
                        {"from": "Any", "to": "Dead", "duration": 0, "conditions": [{"param": "HitByCar"}]},
                        {"from": "Idle", "to": "Fire", "conditions": [{"param": "EnemyShoot"}]},
                        {"from": "Fire", "to": "Idle", "conditions": [{"param": "EnemyShoot", "mode": "false"}]}]}]})
    write("anim/cargo_gear.controller.json", {
        "parameters": [{"name": "GearUp", "type": "bool"}, {"name": "GearDown", "type": "bool", "default": True}],
        "clips": [{"name": "Up", "length": 1.5, "tracks": [
                      {"path": "Gear", "property": "position", "keys": [[0, [0, 0, 0]], [1.5, [0, 0.9, 0]]]}]},
                  {"name": "Down", "length": 1.5, "tracks": [
                      {"path": "Gear", "property": "position", "keys": [[0, [0, 0.9, 0]], [1.5, [0, 0, 0]]]}]}],
        "layers": [{"name": "Base", "weight": 1, "defaultState": "Down",
                    "states": [{"name": "Down", "clip": "Down"}, {"name": "Up", "clip": "Up"}],
                    "transitions": [{"from": "Down", "to": "Up", "conditions": [{"param": "GearUp"}]},
                                    {"from": "Up", "to": "Down", "conditions": [{"param": "GearDown"}]}]}]})
    # The police car's light bar flashes red and blue in turn.
    on, off = [1, 1, 1], [0, 0, 0]
    write("anim/police_lights.clip.json", {
        "name": "Flash", "length": 0.6, "loop": True,
        "tracks": [{"path": "Body/FlashRed", "property": "scale",
                    "keys": [[0, on], [0.29, on], [0.3, off], [0.59, off], [0.6, on]]},
                   {"path": "Body/FlashBlue", "property": "scale",
                    "keys": [[0, off], [0.29, off], [0.3, on], [0.59, on], [0.6, off]]}]})
    write("anim/ramp_doors.clip.json", {
        "name": "RampDoorsOpen", "length": 2, "loop": False,
        "tracks": [{"path": "Ramp", "property": "rotation", "keys": [[0, [0, 0, 0]], [2, [40, 0, 0]]]}]})


# --- effects and projectiles ----------------------------------------------------------------------


def explosion():
    # A fireball a few metres across that is gone within a second, a flash that swells for an
    # instant and shrinks away, dark debris thrown out and falling back, then a smoke column.
    # Sized so that a blast at fighting distance (15-25 m) covers a small part of the view.
    return obj("explosion", "Explosion", comps=[
        c("ParticleSystem", duration=1, loop=False, startLifetime=0.7, startSpeed=4.5, startSize=1.0,
          startColor=rgb("#ffb02e"), gravityModifier=-0.2, simulationSpace=1, maxParticles=48,
          emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 36}]},
          shape={"shape": 1, "radius": 0.5},
          colorOverLifetime=[{"time": 0, "color": rgb("#fff2a8")}, {"time": 0.35, "color": rgb("#ff6a1a", 0.9)},
                             {"time": 1, "color": rgb("#3a3a3a", 0)}],
          sizeOverLifetime=[{"time": 0, "size": 0.6}, {"time": 1, "size": 1.6}]),
        c("AudioSource", clip="audio/explosion.wav", playOnAwake=True, spatialBlend=1, minDistance=45),
        c("ClipPlayer", clips=[EXPLOSION_FLASH_CLIP], clip="Flash"),
        c("GroundMark", texture=SCORCH, size=5)],
        children=[mesh("Flash", "sphere", "#ffd27a", scale=[1.6, 1.6, 1.6], emissive="#ff9a3a", shadows=False),
                  obj(None, "Debris", comps=[c(
                      "ParticleSystem", duration=1, loop=False, startLifetime=1.4, startSpeed=10, startSize=0.2,
                      startColor=rgb("#2a2622"), gravityModifier=1.2, simulationSpace=1, maxParticles=24,
                      emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 16}]},
                      shape={"shape": 1, "radius": 0.5})]),
                  obj(None, "Smoke", rot=[-90, 0, 0], comps=[c(
                      "ParticleSystem", duration=1.2, loop=False, startLifetime=2.5, startSpeed=2.5, startSize=1.5,
                      startColor=rgb("#555350", 0.5), gravityModifier=-0.05, simulationSpace=1, maxParticles=30,
                      emission={"rateOverTime": 14}, shape={"shape": 0, "angle": 20, "radius": 0.6},
                      colorOverLifetime=[{"time": 0, "color": rgb("#6b6660", 0.6)}, {"time": 1, "color": rgb("#8a8a8a", 0)}],
                      sizeOverLifetime=[{"time": 0, "size": 0.6}, {"time": 1, "size": 1.8}])])])


def explosion_assets():
    big, gone = [2.2, 2.2, 2.2], [0, 0, 0]
    write(EXPLOSION_FLASH_CLIP, {
        "name": "Flash", "length": 0.35, "loop": False,
        "tracks": [{"path": "Flash", "property": "scale",
                    "keys": [[0, [1.2, 1.2, 1.2]], [0.08, big], [0.35, gone]]}]})


def hit_spark():
    return obj("spark", "HitSpark", comps=[
        c("ParticleSystem", duration=0.3, loop=False, startLifetime=0.35, startSpeed=6, startSize=0.22,
          startColor=rgb("#ffe680"), simulationSpace=1, maxParticles=24, gravityModifier=1,
          emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 18}]}, shape={"shape": 1, "radius": 0.1},
          colorOverLifetime=[{"time": 0, "color": rgb("#fffbe0")}, {"time": 0.5, "color": rgb("#ffb030")},
                             {"time": 1, "color": rgb("#ff5010", 0)}],
          sizeOverLifetime=[{"time": 0, "size": 1}, {"time": 1, "size": 0.3}]),
        # A shell's strike on the ground leaves a small scorch; on anything that moves, none.
        c("GroundMark", texture=SCORCH, size=1.1, reach=0.8)])


def projectile(id, name, mover, colour, size, speed, damage, trigger, extra=None, lifetime=4):
    fields = dict(Lifetime=lifetime, Speed=speed)
    if damage is not None:
        fields["damage"] = damage
    fields.update(extra or {})
    return obj(id, name, comps=[
        c("Rigidbody", mass=1, useGravity=False, continuousCollision=True),
        c("SphereCollider", radius=size, isTrigger=trigger), c(mover, **fields)],
        children=[mesh("Shell", "capsule", colour, scale=[size * 1.6, size * 1.6, size * 1.6],
                       rot=[90, 0, 0], emissive=colour, shadows=False)])


def wreck():
    return obj("wreck", "PlaneWreck", children=[
        box("Fuselage", "#2b2b2b", [0, 0.6, 0], [1.4, 1.0, 6.5], rot=[0, 15, 8]),
        box("Wing", "#333333", [0, 0.3, 0.3], [7, 0.15, 1.5], rot=[0, 10, -6]),
        inst_effect()])


def inst_effect():
    return obj(None, "Smoke", comps=[c("ParticleSystem", duration=2, loop=True, startLifetime=3, startSpeed=2,
                                       startSize=2, startColor=rgb("#444444", 0.7), simulationSpace=1,
                                       emission={"rateOverTime": 8}, shape={"shape": 0, "angle": 15, "radius": 0.5})],
               rot=[-90, 0, 0])


# --- the robot ---------------------------------------------------------------------------------


def model(name, file, **kw):
    """A generated model (tools/art) drawn in its own colours."""
    return mesh(name, "models/%s.glb" % file, "#ffffff", **kw)


def limb(name, pos, file, children=None):
    """A jointed part: the model's origin is the joint the clips turn."""
    return obj(None, name, pos=pos, children=[model("Mesh", file)] + (children or []))


def robot():
    # The upper body bends at the waist with the aim. The aiming pose writes the look's pitch
    # into the z angle of the Torso bone, so the bone's frame is turned a quarter round the
    # vertical (its z runs sideways and z tilts it forward and back); "Upper" turns the parts
    # back to face forward. The arms ride on it, so the raised right arm and its gun follow
    # the cross-hair up and down.
    upper = obj(None, "Upper", rot=[0, -90, 0], children=[
        model("Chest", "robot_chest"),
        obj(None, "Head", pos=[0, 0.76, 0], children=[model("Helmet", "robot_head")]),
        limb("ArmL", [-0.47, 0.54, 0], "robot_arm"),
        # The gun lies along the arm (its barrel is its z), on top of the forearm once the arm
        # is raised to aim.
        limb("ArmR", [0.47, 0.54, 0], "robot_arm", [
            obj("gun", "Gun", active=False, pos=[0, -0.55, 0.12], rot=[90, 0, 0], children=[
                box("Barrel", "#2a2f38", [0, 0, 0.15], [0.12, 0.12, 0.5])])]),
    ])
    visual = obj(None, "Visual", children=[
        model("Hips", "robot_hips"),
        limb("LegL", [-0.16, 0.9, 0], "robot_leg"),
        limb("LegR", [0.16, 0.9, 0], "robot_leg"),
        obj(None, "Torso", pos=[0, 1.08, 0], rot=TORSO_REST, children=[upper]),
    ])
    # The pivot pitches with the look camera in shooting mode and is level otherwise. The bullet
    # stream, the muzzle flash and the missile launch point ride on it, so shots go where the
    # cross-hair is, and straight ahead when the robot fires out of shooting mode. They sit at
    # the gun's muzzle as the aiming pose holds it (the missile a little ahead, clear of the
    # stream).
    pivot = obj("pivot", "UpperPivot", pos=[0, 1.55, 0], children=[
        obj(None, "NormalAnchor", pos=[0, 0.2, 0]),
        obj(None, "ShoulderAnchor", pos=[1.0, 0.4, -2.7]),
        obj("bullets", "Bullets", pos=[0.47, 0.19, 0.95], comps=[
            c("ParticleSystem", playOnAwake=False, loop=True, duration=1, startLifetime=0.8, startSpeed=60,
              startSize=0.22, startColor=rgb("#fff4a0"), simulationSpace=1, maxParticles=200,
              emission={"rateOverTime": 14}, shape={"shape": 2},
              collision={"enabled": True, "lifetimeLoss": 1}),
            c("AudioSource", clip="audio/shot.wav", playOnAwake=False),
            c("BulletScript", damage=5, hitEffect="template:spark"),
            # Where the stream strikes a vehicle or a robot, a dent rides on the part it hit.
            c("Dents", texture=DENT)]),
        obj("muzzle", "Muzzle", pos=[0.47, 0.19, 0.95], comps=[
            c("ParticleSystem", playOnAwake=False, loop=True, duration=0.2, startLifetime=0.07, startSpeed=2,
              startSize=0.75, startColor=rgb("#ffe070"), emission={"rateOverTime": 30}, shape={"shape": 2},
              colorOverLifetime=[{"time": 0, "color": rgb("#fffbe0")}, {"time": 1, "color": rgb("#ff8a20", 0)}])]),
        obj("missilePoint", "MissilePoint", pos=[0.47, 0.19, 1.2])])
    return obj("robot", "Police_Robot", tag="CharPlayer", comps=[
        c("Rigidbody", mass=80),
        c("CapsuleCollider", radius=0.4, height=1.9, center=[0, 0.95, 0]),
        c("ThirdPersonCharacter"),
        c("ThirdPersonUserControl"),
        c("PlayerController", dummyUperRotation="@pivot", playerUperBody="@robot/Visual/Torso",
          playerUperArm="@robot/" + ROBOT_ARM_R, bulletSpawnPoint="@missilePoint", gunMesh="@gun",
          missile="template:missile", muzzle="@muzzle", bullets="@bullets",
          # z is replaced by the look's pitch; x and y hold the Torso bone's rest frame.
          uperBodyRotation=TORSO_REST, uperArmRotation=AIM_ARM,
          leftFootStep="audio/footstep.wav", rightFootStep="audio/footstep.wav"),
        c("Animator", controller="anim/robot.controller.json"),
        c("AudioSource", playOnAwake=False, volume=0.6),
        c("TriggerDetector", blast=EXPLOSION, destroyedPlane="template:wreck"),
        c("Destroy"),
        c("MinimapMarker", color=rgb("#40c0ff"), icon="arrow")],
        # The first child is the aim point enemies shoot at (they re-aim at the active player's
        # first child): chest height, where shots from gun height over open ground arrive.
        children=[obj(None, "AimPoint", pos=[0, 1.4, 0]), visual, pivot, dust("FootDust", [0, 0.05, -0.1], 1.0, 0.45, 0.8)])


# --- cars --------------------------------------------------------------------------------------


def wheel(name, pos):
    return obj(None, name, pos=pos, children=[model("Wheel", "car_wheel", shadows=False)])


def exhaust(pos, colour="#6a6a6a", size=0.3, rate=6):
    """A faint puff trail out of the back of an engine."""
    return obj(None, "Exhaust", pos=pos, rot=[0, 180, 0], comps=[c(
        "ParticleSystem", loop=True, duration=1, startLifetime=0.9, startSpeed=1.2, startSize=size,
        startColor=rgb(colour, 0.35), simulationSpace=1, maxParticles=16, emission={"rateOverTime": rate},
        shape={"shape": 0, "angle": 10, "radius": 0.05},
        colorOverLifetime=[{"time": 0, "color": rgb(colour, 0.35)}, {"time": 1, "color": rgb(colour, 0)}],
        sizeOverLifetime=[{"time": 0, "size": 0.6}, {"time": 1, "size": 2.2}])])


def car(id, name, body_model):
    police = body_model == "car_muscle"
    # The flashing lamps (the clip scales each to nothing in turn) over the model's light bar.
    flasher = lambda name, x, colour, glow: obj(None, name, pos=[x, 1.43, -0.65], children=[
        box("Lamp", colour, [0, 0, 0], [0.5, 0.06, 0.2], emissive=glow, shadows=False)])
    flashers = [flasher("FlashRed", -0.31, "#ff3030", "#ff2020"),
                flasher("FlashBlue", 0.31, "#3050ff", "#2040ff")] if police else []
    body = obj(None, "Body", children=flashers + [exhaust([0.55, 0.4, -2.2]),
                                                  dust("DustL", [-0.82, 0.1, -1.75], 1.2, 1.0, 0.8),
                                                  dust("DustR", [0.82, 0.1, -1.75], 1.2, 1.0, 0.8)] + [
        obj(None, "Driver", children=[box("Head", "#eef1f5", [0, 1.1, -0.1], [0.3, 0.28, 0.3]),
                                      box("Visor", "#38e0ff", [0, 1.12, 0.06], [0.26, 0.08, 0.02],
                                          emissive="#1aa0c0")]),
        model("Shell", body_model)])
    arrow = obj("arrow", "Arrow", pos=[0, 2.3, 0], comps=[c("ArrowLookAt")], children=[
        # Tip up, so the chase camera, a little above it, sees the arrow's face and not its edge.
        model("Pointer", "pointer", rot=[-30, 0, 0], shadows=False)])
    hubs = [("WheelFL", [-0.82, 0.36, 1.35]), ("WheelFR", [0.82, 0.36, 1.35]),
            ("WheelRL", [-0.82, 0.36, -1.35]), ("WheelRR", [0.82, 0.36, -1.35])]
    wheels = [wheel(n, p) for n, p in hubs]
    return obj(id, name, tag="Player", comps=[
        c("Rigidbody", mass=1200, angularDrag=0.5),
        c("BoxCollider", size=[1.8, 0.75, 4.2], center=[0, 0.78, 0]),
        c("CarController", controlEnabled=False, wheels=["@%s/%s" % (id, n) for n, _ in hubs], topSpeed=130),
        c("AudioSource", clip="audio/engine.wav", loop=True, playOnAwake=False, volume=0.5),
        c("VehicleSoundController", rb="@" + id, minPitch=0.7, maxPitch=2.2, minVelocity=0, maxVelocity=35, gears=5,
          engineStartSound="audio/engine_start.wav", impactSound="audio/impact.wav", directionalArrow="@arrow"),
        c("TriggerDetector", blast=EXPLOSION, destroyedPlane="template:wreck"),
        c("Destroy"),
        c("TyreMarks", texture="textures/tyre_mark.png"),
        c("MinimapMarker", color=rgb("#40c0ff"), icon="arrow")] +
        ([c("ClipPlayer", clips=["anim/police_lights.clip.json"], clip="Flash")] if police else []),
        children=[body, arrow, obj(None, "StopView", pos=[0, 2.6, -8], rot=[12, 0, 0])] + wheels)


# --- ship ----------------------------------------------------------------------------------------


def wake(id, pos):
    # Foam that spreads and thins out behind the hull, rather than white discs that stay solid
    # to the end of their life and pile up over the lower screen.
    return obj(id, id, pos=pos, rot=[0, 180, 0], comps=[
        c("ParticleSystem", playOnAwake=False, loop=True, duration=1, startLifetime=1.2, startSpeed=2,
          startSize=0.6, startColor=rgb("#f4fbff", 0.7), simulationSpace=1, maxParticles=60,
          emission={"rateOverTime": 14}, shape={"shape": 0, "angle": 20, "radius": 0.3},
          colorOverLifetime=[{"time": 0, "color": rgb("#ffffff", 0.75)}, {"time": 0.5, "color": rgb("#eef7fb", 0.45)},
                             {"time": 1, "color": rgb("#e0eef5", 0)}],
          sizeOverLifetime=[{"time": 0, "size": 0.5}, {"time": 1, "size": 2.2}])])


def ship():
    return obj("ship", "Ship", tag="Player", comps=[
        c("Rigidbody", mass=4000, useGravity=False, drag=0.8, angularDrag=3, freezePositionY=True,
          freezeRotationX=True, freezeRotationZ=True, freezeRotationY=True),
        c("BoxCollider", size=[3.4, 2.2, 10], center=[0, 0.6, 0]),
        c("AudioSource", clip="audio/ship_engine.wav", loop=True, playOnAwake=False, volume=0.5),
        c("ShipMovement", speed=7, rotSpeed=28, maxSpeed=9, shipCamTarget="@shipTarget",
          waterFXLeft="@wakeL", waterFXLeft1="@wakeL1", waterFXRight="@wakeR", waterFXRight1="@wakeR1"),
        c("TriggerDetector", blast=EXPLOSION, destroyedPlane="template:wreck"),
        c("MinimapMarker", color=rgb("#40c0ff"), icon="arrow")],
        children=[
            obj("shipTarget", "CamTarget", pos=[0, 2, 0]),
            obj(None, "Hull", children=[model("Boat", "ship")]),
            wake("wakeL", [-1.6, 0.2, -4.2]), wake("wakeR", [1.6, 0.2, -4.2]),
            wake("wakeL1", [-1.7, 0.2, 3.5]), wake("wakeR1", [1.7, 0.2, 3.5])])


# --- aeroplanes ---------------------------------------------------------------------------------


def gear(name, pos):
    return obj(None, name, pos=pos, children=[
        mesh("Tyre", "cylinder", "#1b1b1b", rot=[0, 0, 90], scale=[0.6, 0.22, 0.6])])


def aeroplane():
    hubs = [("GearNose", [0, 0.35, 2.8]), ("GearL", [-1.4, 0.35, -0.4]), ("GearR", [1.4, 0.35, -0.4])]
    return obj("plane", "Aeroplane", tag="Player", comps=[
        c("Rigidbody", mass=1500, angularDrag=0.8, isKinematic=True),
        c("BoxCollider", size=[1.4, 1.2, 8], center=[0, 1.5, 0]),
        c("AeroplaneController", wheels=["@plane/%s" % n for n, _ in hubs]),
        c("AeroplaneUserControl", enabled=False),
        c("AeroplaneAudio", engineSource="@planeEngine", windSource="@planeWind", alarmSource="@planeAlarm"),
        c("TriggerDetector", blast=EXPLOSION, destroyedPlane="template:wreck", maxRange=90000),
        c("MinimapMarker", color=rgb("#40c0ff"), icon="arrow")],
        children=[
            obj(None, "CamTarget", pos=[0, 1.6, 0]),
            obj(None, "Cockpit", active=False, children=[
                mesh("Propeller", "box", "#222222", pos=[0, 1.5, 4.1], scale=[2.6, 0.18, 0.06])]),
            obj(None, "Airframe", children=[model("Body", "aeroplane"), exhaust([-0.55, 1.2, 3.2], "#555555", 0.25, 8),
                                            exhaust([0.55, 1.2, 3.2], "#555555", 0.25, 8)]),
            obj("planeEngine", "Engine", comps=[c("AudioSource", clip="audio/plane_engine.wav", loop=True,
                                                  playOnAwake=False, volume=0.5)]),
            obj("planeWind", "Wind", comps=[c("AudioSource", clip="audio/wind.wav", loop=True,
                                              playOnAwake=False, volume=0.4)]),
            obj("planeAlarm", "StallAlarm", comps=[c("AudioSource", clip="audio/alarm.wav", loop=True,
                                                     playOnAwake=False, volume=0.5)]),
        ] + [gear(n, p) for n, p in hubs])


def cargo_plane():
    return obj("cargo", "CargoPlane", comps=[
        c("C17Controller", LocalAnimator="@cargo", RampDoors="@cargo", DemoStart=False),
        c("Animator", controller="anim/cargo_gear.controller.json"),
        c("ClipPlayer", clips=["anim/ramp_doors.clip.json"], playAutomatically=False),
        c("BoxCollider", size=[4, 4, 22], center=[0, 3.4, 0])],
        children=[
            model("Airframe", "cargo_plane"),
            obj(None, "Ramp", pos=[0, 1.6, -11], children=[box("Door", "#6c7680", [0, 0, -1.4], [3.6, 0.25, 2.8])]),
            obj(None, "Gear", children=[box("Main", "#222222", [0, 0.7, 0], [4.6, 1.4, 3]),
                                        box("NoseGear", "#222222", [0, 0.7, 9], [0.8, 1.4, 0.8])]),
        ])


# --- enemies -------------------------------------------------------------------------------------


def turret():
    return obj("turret", "Turret", tag="Enemy", comps=[
        c("BoxCollider", size=[2.2, 1.6, 2.2], center=[0, 0.8, 0]),
        c("EnemyFireGrounded", bullet="template:enemy_bullet", bulletSpawnLocation="@muzzlePoint",
          fireRate=1.0, fireRateSound=1.0, gunSound="audio/shot.wav", maxRange=1600, enemyHealth=30,
          mainCanvas="@bar", healthSlider="@barSlider", blast=EXPLOSION, useBlastOnDeath=True),
        c("Animator", controller="anim/turret.controller.json"),
        c("AudioSource", playOnAwake=False, spatialBlend=1, minDistance=45),
        c("MinimapMarker", color=rgb("#ff3030"))],
        children=[
            model("Base", "turret_base"),
            # The gun sits low so its level shots reach a car's body.
            obj(None, "Head", pos=[0, 0.6, 0], children=[
                model("Dome", "turret_head"),
                obj(None, "Barrel", pos=[0, 0.25, 0.9], children=[model("Tube", "turret_barrel")]),
                obj("muzzlePoint", "Muzzle", pos=[0, 0.25, 2.0])]),
            health_bar("bar", 2.6, 30, 1.6)])


def enemy_anim_assets():
    swing = lambda a: [[0, [a, 0, 0]], [0.4, [-a, 0, 0]], [0.8, [a, 0, 0]]]
    write("anim/walker.controller.json", {
        "parameters": [{"name": n, "type": t} for n, t in (
            ("StartWalk", "bool"), ("Shoot", "bool"), ("Move", "float"), ("Reload", "bool"), ("Electricuted", "bool"),
            ("Dead", "trigger"), ("Idle", "float"), ("HitByCar", "trigger"))],
        "clips": [{"name": "Walk", "length": 0.8, "loop": True, "tracks": [
                      {"path": "Visual/LegL", "property": "rotation", "keys": swing(30)},
                      {"path": "Visual/LegR", "property": "rotation", "keys": swing(-30)}]},
                  {"name": "Shoot", "length": 0.2, "loop": True, "tracks": [
                      {"path": "Visual/Gun", "property": "position", "keys": [[0, [0.5, 1.3, 0.5]], [0.1, [0.5, 1.3, 0.35]],
                                                                               [0.2, [0.5, 1.3, 0.5]]]}]},
                  {"name": "Dead", "length": 0.8, "loop": False, "tracks": [
                      {"path": "Visual", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.8, [-88, 0, 0]]]}]}],
        "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Walk", "clip": "Walk"}, {"name": "Shoot", "clip": "Shoot"},
                               {"name": "Dead", "clip": "Dead"}],
                    "transitions": [
                        {"from": "Any", "to": "Dead", "duration": 0, "conditions": [{"param": "Dead"}]},
                        {"from": "Idle", "to": "Walk", "conditions": [{"param": "StartWalk"}]},
                        {"from": "Walk", "to": "Idle", "conditions": [{"param": "StartWalk", "mode": "false"}]},
                        {"from": "Idle", "to": "Shoot", "conditions": [{"param": "Shoot"}]},
                        {"from": "Walk", "to": "Shoot", "conditions": [{"param": "Shoot"}]},
                        {"from": "Shoot", "to": "Idle", "conditions": [{"param": "Shoot", "mode": "false"}]}]}]})
    write("anim/rotor.clip.json", {"name": "Spin", "length": 0.25, "loop": True, "tracks": [
        {"path": "Body/Rotor", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.125, [0, 180, 0]], [0.25, [0, 360, 0]]]}]})


def walking_robot():
    dark = "#2a2f38"
    return obj("walker", "WalkingRobot", tag="Enemy", comps=[
        c("NavMeshAgent", stoppingDistance=10),
        c("Rigidbody", isKinematic=True, mass=120),
        c("BoxCollider", size=[1, 2, 1], center=[0, 1, 0]),
        c("SphereCollider", isTrigger=True, radius=15),
        c("AudioSource", playOnAwake=False, spatialBlend=1, minDistance=45),
        c("MinimapMarker", color=rgb("#ff3030")),
        c("Animator", controller="anim/walker.controller.json"),
        c("EnemyRobotMover", animator="@walker", maxIdleAnim=3),
        c("EnemyFireGroundedRobot", enemyHealth=30, anim="@walker", mainCanvas="@walkerBar", healthSlider="@walkerBarSlider"),
        c("EnemyRobotShooter", bulletParticle="template:enemy_bullet", bulletSpawnPoint="@walkerGun",
          spine="@walkerSpine", isWalker=True, isOnGround=True, bulletRate=0.3, gunSound="audio/shot.wav")],
        children=[
            obj(None, "Visual", children=[
                limb("LegL", [-0.2, 0.95, 0], "walker_leg"),
                limb("LegR", [0.2, 0.95, 0], "walker_leg"),
                model("Armour", "walker_body"),
                obj(None, "Gun", pos=[0.5, 1.3, 0.5], children=[box("Barrel", dark, [0, 0, 0], [0.16, 0.16, 0.8])])]),
            obj("walkerSpine", "Spine", pos=[0, 1.2, 0]),
            obj("walkerGun", "GunTip", pos=[0.5, 1.0, 1.0]),
            health_bar("walkerBar", 2.5, 30, 1.2)])


def helicopter():
    dark = "#22262b"
    return obj("heli", "Helicopter", tag="EnemyTank", comps=[
        c("BoxCollider", size=[2.4, 2.4, 7], center=[0, 0, 0]),
        c("EnemyHeliShooter", rocket="template:enemy_missile", RocketReloadTime=4, WeaponsPivot=["@podL", "@podR"],
          maxRange=3600, heliHealth=50, mainCanvas="@heliBar", healthSlider="@heliBarSlider", blast=EXPLOSION,
          useBlastOnDeath=True),
        c("ClipPlayer", clips=["anim/rotor.clip.json"], clip="Spin"),
        c("AudioSource", clip="audio/plane_engine.wav", loop=True, spatialBlend=1, minDistance=30, pitch=0.6),
        c("MinimapMarker", color=rgb("#ff3030"))],
        children=[
            obj(None, "Body", children=[
                model("Cabin", "helicopter"),
                obj("podL", "PodL", pos=[-1.5, -0.4, 1.2], children=[box("Pod", dark, [0, 0, 0], [0.4, 0.4, 1.4])]),
                obj("podR", "PodR", pos=[1.5, -0.4, 1.2], children=[box("Pod", dark, [0, 0, 0], [0.4, 0.4, 1.4])]),
                obj(None, "Rotor", pos=[0, 1.3, 0.6], children=[model("Blades", "helicopter_rotor", shadows=False)])]),
            health_bar("heliBar", 2.6, 50, 2.0)])


def health_bar(id, height, hp, width=1.8):
    """A health bar over an enemy: a world-space canvas (drawn facing the screen) whose slider the
    enemy lowers; `id` is the canvas, `id`Slider the slider."""
    return obj(id, "HealthBar", pos=[0, height, 0], scale=[0.01, 0.01, 0.01], comps=[
        c("RectTransform", sizeDelta=[width * 100, 20]), c("Canvas", renderMode=1),
        c("Image", color=rgb("#000000", 0.55), raycastTarget=False)], children=[
        obj(id + "Slider", "Bar", comps=[
            c("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-4, -4]),
            c("Slider", minValue=0, maxValue=hp, value=hp, interactable=False, fillRect="@%sFill" % id)],
            children=[obj(id + "Fill", "Fill", comps=[
                c("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                c("Image", color=rgb("#e02020"), raycastTarget=False)])])])


def templates():
    enemy_anim_assets()
    explosion_assets()
    write_template("walking_robot", walking_robot())
    write_template("helicopter", helicopter())
    write_template("explosion", explosion())
    write_template("spark", hit_spark())
    write_template("wreck", wreck())
    write_template("missile", projectile("missile", "Missile", "MissileMover", "#ff8a20", 0.25, 60, 50, False,
                                         {"collisionEffect": EXPLOSION}, lifetime=5))
    enemy_bullet = projectile("ebullet", "EnemyBullet", "EnemyBulletMover", "#ff4040", 0.2, 45, 10, True,
                              {"hitEffect": "template:spark"})
    enemy_bullet["components"].append(c("Dents", texture=DENT, size=0.45))
    write_template("enemy_bullet", enemy_bullet)
    write_template("enemy_missile", projectile("emissile", "EnemyMissile", "EnemyMissileMover", "#ff2010", 0.3, 35,
                                               20, True, {"collisionEffect": EXPLOSION}, lifetime=6))
    write_template("Police_Robot", robot())
    write_template("Ford_Mustang", car("car", "Ford_Mustang", "car_muscle"))
    write_template("Nissan_GTR", car("car", "Nissan_GTR", "car_coupe"))
    write_template("ship", ship())
    write_template("aeroplane", aeroplane())
    write_template("cargo_plane", cargo_plane())
    write_template("turret", turret())
