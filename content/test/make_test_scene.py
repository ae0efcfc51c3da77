# Writes the mission core's test scenes (gameplay_test.json, menu_test.json, build.json).
# Run from anywhere: python3 content/test/make_test_scene.py
import json, os
HERE = os.path.dirname(os.path.abspath(__file__))
def obj(id, name=None, active=True, tag=None, comps=None, children=None, pos=None, rot=None):
    o = {"id": id, "name": name or id}
    if tag: o["tag"] = tag
    if not active: o["active"] = False
    if pos: o["position"] = pos
    if rot: o["rotation"] = rot
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o
def c(type, **f):
    d = {"type": type}; d.update(f); return d

def robot(id, pos):
    return obj(id, "Police_Robot", tag="CharPlayer", pos=pos, comps=[
        c("ThirdPersonUserControl"),
        c("PlayerController", dummyUperRotation="@%s/Upper" % id),
        c("Animator", controller="test/anim/robot.controller.json")],
        children=[obj(id+"_upper", "Upper", children=[obj(id+"_aim", "AimPoint"), obj(id+"_shoulder", "ShoulderCam")])])

def car(id, name, pos):
    return obj(id, name, tag="Player", pos=pos, comps=[
        c("Rigidbody", isKinematic=True),
        c("CarController", wheels=["@%s_wheel%d" % (id, i) for i in range(4)]),
        c("AudioSource", playOnAwake=False, loop=True), c("VehicleSoundController", rb="@" + id)],
        children=[obj(id+"_body", "Body", children=[obj(id+"_driver", "Driver")])] +
                 [obj("%s_wheel%d" % (id, i), "Wheel%d" % i, pos=[(-0.8 if i % 2 == 0 else 0.8), 0.3, (1.3 if i < 2 else -1.3)])
                  for i in range(4)])

def plane(id, pos):
    return obj(id, "Plane", tag="Player", pos=pos, comps=[
        c("Rigidbody", isKinematic=True, useGravity=False), c("AeroplaneController"),
        c("AeroplaneUserControl", enabled=False),
        c("AeroplaneAudio", engineSource="@%s_engine" % id, windSource="@%s_wind" % id)],
        children=[obj(id+"_camtarget", "CamTarget"), obj(id+"_cockpit", "Cockpit", active=False),
                  obj(id+"_engine", "Engine", comps=[c("AudioSource", playOnAwake=False, loop=True)]),
                  obj(id+"_wind", "Wind", comps=[c("AudioSource", playOnAwake=False, loop=True)])])

def ship(id, pos):
    return obj(id, "Ship", tag="Player", pos=pos, comps=[
        c("AudioSource", playOnAwake=False, loop=True),
        c("ShipMovement", shipCamTarget="@%s_camtarget" % id)],
        children=[obj(id+"_camtarget", "CamTarget")])

def marker(id, children=None):
    return obj(id, id, active=False, comps=[c("MinimapMarker")], children=children)

def props(level):
    return obj(level+"_props", "Props", children=[obj(level+"_truck", "Transporter", active=False)])

def level(id, stats, objs, vehicles):
    return obj(id, id, active=False, comps=[c("LevelStats", **stats)],
               children=[props(id)] + objs + vehicles)

l0 = level("L0", dict(objectives=["@L0_obj0", "@L0_obj1"], objVehicles=["@L0_robot", "@L0_car"],
        levelTime=180, instruction="Get in, park. / 上车，停车。", storyTxt="A new robot. / 新的机器人。",
        updateVehicle=True),
    [marker("L0_obj0"), marker("L0_obj1")],
    [robot("L0_robot", [0, 0, 0]), car("L0_car", "Ford_Mustang", [4, 0, 2])])
l1 = level("L1", dict(objectives=["@L1_obj0", "@L1_obj1", "@L1_obj2"],
        objVehicles=["@L1_robot", "@L1_car", "@L1_robot"], levelTime=90,
        instruction="Transform. / 变形。", storyTxt="", updateVehicle=True, healthBar=True),
    [marker("L1_obj0", [obj("L1_spot0", "Spot", tag="RobToFord", comps=[c("TransformSpot")])]),
     marker("L1_obj1", [obj("L1_spot1", "Spot", tag="FordToRob", comps=[c("TransformSpot")])]),
     marker("L1_obj2")],
    [robot("L1_robot", [10, 0, 5]), car("L1_car", "Ford_Mustang", [0, 0, 0])])
l2 = level("L2", dict(objectives=["@L2_obj0", "@L2_obj1"], objVehicles=["@L2_plane", "@L2_ship"],
        levelTime=120, instruction="Rings, then dock. / 穿环，然后停靠。", loadVehicle=True,
        updateVehicle=True),
    [marker("L2_obj0", [obj("L2_ring0", "Ring0", tag="Rings"), obj("L2_ring1", "Ring1", tag="Rings", active=False)]),
     marker("L2_obj1")],
    [plane("L2_plane", [0, 50, 0]), ship("L2_ship", [20, 0, 0])])

def text(id, name, active=True, tick=False):
    comps = [c("RectTransform"), c("Text", text="")]
    if tick: comps.append(c("AudioSource", playOnAwake=False, clip="test/sounds/tick.wav"))
    return obj(id, name, active=active, comps=comps)
def slider(id, maxValue=1.0, onValueChanged=None):
    sl = c("Slider", minValue=0, maxValue=maxValue)
    if onValueChanged: sl["onValueChanged"] = onValueChanged
    return obj(id, id, comps=[c("RectTransform"), sl])
def joystick(id):
    return obj(id, id, comps=[c("RectTransform"), c("Image"), c("Joystick")],
               children=[obj(id+"_knob", "Knob", comps=[c("RectTransform"), c("Image")])])
def panel(id): return obj(id, id, active=False, comps=[c("RectTransform")])
def cam(id, comp=None):
    comps = [c("Camera")] if False else []
    if comp: comps.append(comp)
    return obj(id, id, active=False, comps=comps)
def call(method, target="@director", component=None, arg=None):
    d = {"target": target, "method": method}
    if component: d["component"] = component
    if arg is not None: d["arg"] = arg
    return d
def button(id, name=None, active=False, onClick=None):
    b = c("Button", onClick=onClick) if onClick else c("Button")
    return obj(id, name or id, active=active, comps=[c("RectTransform"), c("Image"), b])
def ui_button(id, method, arg=None, active=True):
    return button(id, id, active=active, onClick=[call(method, arg=arg)])
def model(id, trigger):
    # Robot to car ends with the car event (0.5 s hold), car to robot with the bike event (4 s).
    end = "car" if trigger.startswith("Rob") else "bike"
    return obj(id, id, active=False, comps=[
        c("Animator", controller="test/anim/transform_%s.controller.json" % end), c("TransformationScript")])

hud = obj("hud", "HUD", comps=[c("RectTransform"), c("Canvas")], children=[
    panel("panelRobot"), panel("panelCar"), panel("panelShip"), panel("panelPlane"),
    joystick("robotJoystick"), joystick("planeJoystick"),
    text("levelText", "LevelText"),
    obj("healthBar", "HealthBar", active=False, children=[slider("healthSlider", 100)]),
    slider("timerSlider"), slider("shipThrottle", onValueChanged=[call("ShipForwardMove")]),
    ui_button("PauseButton", "OnPause"),
    obj("story", "StoryBox", active=False, comps=[c("RectTransform")], children=[
        text("storyText", "StoryText", tick=True), ui_button("StoryOk", "CloseStoryBox")]),
    obj("dialog", "MissionDialog", active=False, comps=[c("RectTransform")], children=[
        text("dialogText", "DialogText", tick=True), ui_button("MissionOk", "CloseMissionDialog")]),
    obj("pauseScreen", "PauseScreen", comps=[c("RectTransform")], children=[
        ui_button("ResumeButton", "OnResume"), ui_button("PauseRestartButton", "OnRestart"),
        ui_button("PauseHomeButton", "GotoHome")]),
    obj("winScreen", "WinScreen", comps=[c("RectTransform")], children=[
        button("nextLevelBtn", "NextLevelButton", active=True, onClick=[call("NextLevel")]),
        text("rewardText", "RewardText", active=False), ui_button("WinHomeButton", "GotoHome")]),
    obj("failScreen", "FailScreen", comps=[c("RectTransform")], children=[
        ui_button("RestartButton", "OnRestart"), ui_button("FailHomeButton", "GotoHome")]),
    obj("loadingScreen", "LoadingScreen", comps=[c("RectTransform")]),
    ui_button("robToFordBtn", "ReverseTransform", 0, active=False),
    ui_button("fordToRobBtn", "ReverseTransform", 1, active=False),
    ui_button("robToGTRBtn", "ReverseTransform", 2, active=False),
    ui_button("gtrToRobBtn", "ReverseTransform", 3, active=False),
])

director = obj("director", "GameManager", comps=[
    c("GameManager", levels="@levels",
      controllers=["@panelRobot", "@panelCar", "@panelShip", "@panelPlane"],
      car_cam="@carCam", ship_cam="@shipCam", robot_cam="@robotCam", plane_cam="@planeCam",
      gtrToRobBtn="@gtrToRobBtn", robToGTRBtn="@robToGTRBtn", fordToRobBtn="@fordToRobBtn",
      robToFordBtn="@robToFordBtn", playerHealth=100, playerHealthSlider="@healthBar",
      levelnoText="@levelText", transformations=["@modelRobToFord", "@modelFordToRob", "@modelRobToGTR", "@modelGTRToRob"],
      blast="@blast", miniMap="@minimap", HealthSlider="@healthSlider",
      robotJoystick="@robotJoystick", planeJoystick="@planeJoystick"),
    c("UIManager", UIScreens=["@pauseScreen", "@winScreen", "@failScreen", "@loadingScreen"],
      stopAudios=["@ambience"], nextLevelBtn="@nextLevelBtn", StartingStory="@story",
      instructionBox="@dialog", textbox="@dialogText", rewardTxt="@rewardText", StoryText="@storyText",
      shipAccelSlider="@shipThrottle", gameWinAudio="test/sounds/win.wav",
      gameLoseAudio="test/sounds/lose.wav"),
    c("LevelTimer", slider="@timerSlider"),
    c("AudioSource", playOnAwake=False, clip="test/sounds/click.wav")])

scene = {"objects": [
    director,
    obj("host", "HostBridge", comps=[c("SendMsgAndroidUtil")]),
    obj("ambience", "Ambience", comps=[c("AudioSource", loop=True)]),
    obj("minimap", "Minimap", comps=[c("Minimap")]),
    cam("carCam", c("CarCameraRig")),
    obj("shipCam", "shipCam", active=False, comps=[c("FollowCamera", target="@minimap"), c("DirectorFollowTarget")]),
    obj("robotCam", "robotCam", active=False, comps=[c("FollowCamera", target="@minimap"), c("DirectorFollowTarget")]),
    cam("planeCam", c("AutoCameraRig")),
    obj("blast", "Blast", active=False),
    model("modelRobToFord", "RobToFord"), model("modelFordToRob", "FordToRob"),
    model("modelRobToGTR", "RobToGTR"), model("modelGTRToRob", "GTRToRob"),
    obj("levels", "Levels", children=[l0, l1, l2]),
    hud,
]}
open(os.path.join(HERE, "gameplay_test.json"), "w").write(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")
menu = {"objects": [obj("menu", "MenuRoot"), model("menuModel", "FordToRob")]}
menu["objects"][1]["active"] = True
open(os.path.join(HERE, "menu_test.json"), "w").write(json.dumps(menu, indent=1, ensure_ascii=False) + "\n")
build = [{"name": "GamePlay", "file": "test/gameplay_test.json"}, {"name": "MainMenu", "file": "test/menu_test.json"}]
open(os.path.join(HERE, "build.json"), "w").write(json.dumps(build, indent=1) + "\n")
