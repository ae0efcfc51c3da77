# The "GamePlay" scene: the director object (mission core, screens, timer), the host reporter and
# reward receiver, the four cameras, the minimap, the transformation models, the level container
# with one template instance per level, and the HUD with the four control panels and the screens.
from lib import (c, obj, focus_frame, inst, mesh, box, rgb, rect, ui, image, text, call, button, vbutton, joystick,
                 write)
import fold
import hud_widgets

LEVEL_COUNT = 12




def camera(depth=0, far=1500, fov=60):
    return c("Camera", depth=depth, farClipPlane=far, fieldOfView=fov)


def transformation_model(id, trigger):
    """The robot and the car it becomes, as the generated models, posed by the clip (see
    templates.FOLD_TRACKS and fold.py): robot to car ends with the car event (0.5 s hold), car to
    robot with the bike event (4 s). Each starts in its clip's first pose."""
    end = "car" if trigger.startswith("Rob") else "bike"
    to_car = trigger.startswith("Rob")
    art = lambda name, file, **kw: mesh(name, "models/%s.glb" % file, "#ffffff", **kw)
    joint = lambda name, pos, file: obj(None, name, pos=pos, children=[art("Mesh", file)])
    robot = obj(None, "Robot", children=[
        art("Hips", "robot_hips"), joint("LegL", [-0.16, 0.9, 0], "robot_leg"),
        joint("LegR", [0.16, 0.9, 0], "robot_leg"), art("Chest", "robot_chest", pos=[0, 1.08, 0]),
        joint("Head", [0, 1.84, 0], "robot_head"), joint("ArmL", [-0.47, 1.62, 0], "robot_arm"),
        joint("ArmR", [0.47, 1.62, 0], "robot_arm")])
    body = "car_coupe" if "GTR" in trigger else "car_muscle"
    pieces = []
    for name, (panel, robot_pose, car_pose, _, _) in sorted(fold.poses().items()):
        pos, rot, scale = robot_pose if to_car else car_pose
        look = art("Mesh", "%s_%s" % (body, panel)) if panel else art("Mesh", "car_wheel", shadows=False)
        pieces.append(obj(None, name, pos=pos, rot=rot, scale=scale, children=[look]))
    car = obj(None, "Car", children=pieces)
    if not to_car:
        robot["scale"] = [0.02, 0.02, 0.02]
    parts = obj(None, "Parts", children=[robot, car])
    return obj(id, id, active=False, comps=[
        c("Animator", controller="anim/transform_%s.controller.json" % end), c("TransformationScript")],
        children=[parts, obj(None, "View", pos=[4.5, 3.2, -5.5], rot=[22, -38, 0], comps=[camera()])])


def panel(id, children):
    return ui(id, id, active=False, rect_=rect(stretch=True), children=children)


def hud():
    BL, BR, TL, TR, TC, MC = (0, 0), (1, 0), (0, 1), (1, 1), (0.5, 1), (0.5, 0.5)
    white = "#ffffff"
    robot_panel = panel("panelRobot", [
        joystick("robotJoystick", BL, (170, 170)),
        vbutton("jumpBtn", "", "Jump", BR, (-150, 120), (110, 110), key="hud.jump"),
        button("shootingModeBtn", "", BR, (-290, 120), (110, 110), [call("GroundShootingMode")],
               colour=rgb("#d03030", 0.8), active=False, shortcut="ShootingMode", key="hud.shootingMode"),
        vbutton("fireButton", "", "FireBullets", BR, (-150, 260), (120, 120), colour="#ff6040", active=False,
                key="hud.fire"),
        vbutton("missileButton", "", "FireMissile", BR, (-290, 260), (120, 120), colour="#ffa040",
                active=False, key="hud.missile"),
        ui("crossHair", "CrossHair", active=False, rect_=rect(MC, (0, 0), (40, 40)),
           comps=[image(rgb("#ff3030", 0.8), raycast=False)]),
        ui("handSwipeImg", "HandSwipe", active=False, rect_=rect(MC, (0, -140), (420, 50)),
           comps=[text("", 24, key="hud.swipeToAim")]),
        ui("touchPad", "TouchPad", rect_=rect((0.75, 0.5), (0, 0), (500, 400)),
           comps=[image(rgb(white, 0.0)), c("TouchPad")]),
    ])
    car_panel = panel("panelCar", [
        vbutton("steerLeftBtn", "◀", "SteerLeft", BL, (110, 110), (140, 140)),
        vbutton("steerRightBtn", "▶", "SteerRight", BL, (270, 110), (140, 140)),
        vbutton("accelBtn", "", "Accelerate", BR, (-120, 130), (140, 180), colour="#40d060", key="hud.accelerate"),
        vbutton("brakeBtn", "", "Brake", BR, (-280, 110), (140, 140), colour="#d04040", key="hud.brake"),
        vbutton("handbrakeBtn", "", "Handbrake", BR, (-280, 260), (120, 90), key="hud.handbrake"),
    ])
    ship_panel = panel("panelShip", [
        vbutton("shipLeftBtn", "◀", "Left", BL, (110, 110), (140, 140)),
        vbutton("shipRightBtn", "▶", "Right", BL, (270, 110), (140, 140)),
        ui("shipThrottle", "ShipThrottle", rect_=rect(BR, (-110, 220), (70, 320)),
           comps=[image(rgb(white, 0.25)),
                  c("Slider", minValue=0, maxValue=1, direction=2, fillRect="@shipThrottleFill",
                    onValueChanged=[call("ShipForwardMove")], shortcut="ShipThrottle")],
           children=[ui("shipThrottleFill", "Fill", rect_=rect(stretch=True),
                        comps=[image(rgb("#40d060", 0.7), raycast=False)])]),
    ])
    plane_panel = panel("panelPlane", [
        # The stick rolls and pitches; pitch has its own axis so the keys that walk the robot
        # (W/S) stay the aeroplane's throttle.
        joystick("planeJoystick", BL, (170, 170), verticalAxisName="Pitch"),
        vbutton("throttleUpBtn", "", "ThrottleUp", BR, (-120, 260), (130, 120), colour="#40d060",
                key="hud.throttleUp"),
        vbutton("throttleDownBtn", "", "ThrottleDown", BR, (-120, 110), (130, 120), colour="#d0a040",
                key="hud.throttleDown"),
        vbutton("planeBrakeBtn", "", "AirBrake", BR, (-270, 110), (130, 120), colour="#d04040", key="hud.brake"),
    ])

    def screen(id, name, title, colour, buttons, extra=None, detail=False, box_y=0):
        # An outcome screen has a line of detail under its title: why the mission was lost, or
        # the time taken and the stars of a win.
        lines = [ui(id + "_detail", "Detail", rect_=rect(MC, (0, 95), (540, 64)), comps=[text("", 21)])] if detail else []
        return ui(id, name, rect_=rect(stretch=True), comps=[image(rgb("#000000", 0.55))], children=[
            ui(id + "_box", "Box", rect_=rect(MC, (0, box_y), (560, 440 if detail else 360)),
               comps=[image(rgb(colour, 0.92))], children=lines + [
                ui(id + "_title", "Title", rect_=rect((0.5, 1), (0, -60), (520, 60)), comps=[text("", 40, key=title)])]
               + buttons + (extra or []))])

    def pause_screen_with_keys(pause):
        # The keyboard and controller bindings (content/input/bindings.json, with the player's own
        # keys for the actions), under the pause box,
        # as wide as the screen less a margin, so a 4:3 screen shows all of it.
        across = c("RectTransform", anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], anchoredPosition=[0, 8],
                   sizeDelta=[-24, 150])
        pause["children"].append(ui("pauseKeys", "Keys", rect_=across, comps=[
            image(rgb("#000000", 0.6), raycast=False), text("", 15, align=4, key="pause.keys"), c("KeysHelp")]))
        # Up and down move between its buttons, Return or the controller's A presses one.
        pause["components"].append(c("KeyNavigation", frame="@pauseFocus"))
        pause["children"].append(focus_frame("pauseFocus"))
        return pause

    def transform_btn(id, label, index, y):
        return button(id, "", (1, 0.5), (-130, y), (200, 80), [call("ReverseTransform", arg=index)],
                      colour=rgb("#f0a020", 0.95), active=False, shortcut="Transform", key=label)

    # Kept inside the safe area; on a small dense screen a canvas unit stays at least 0.08 mm, so
    # a 110-unit button is a finger's 9 mm wide.
    return obj("hud", "HUD", comps=[c("RectTransform"), c("Canvas", referenceResolution=[1280, 720],
                                                          minimumMillimetresPerUnit=0.08), c("SafeArea")], children=[
        robot_panel, car_panel, ship_panel, plane_panel,
        ui("levelText", "LevelText", rect_=rect(TL, (180, -34), (200, 48)),
           comps=[text("", 30, align=3)]),
        ui("timerBar", "TimerBar", rect_=rect(TC, (0, -28), (360, 22)), comps=[image(rgb("#000000", 0.4))],
           children=[ui("timerSlider", "TimerSlider", rect_=rect(stretch=True),
                        comps=[c("Slider", minValue=0, maxValue=1, interactable=False, fillRect="@timerFill")],
                        children=[ui("timerFill", "Fill", rect_=rect(stretch=True),
                                     comps=[image(rgb("#ffd040", 0.9), raycast=False)])])]),
        ui("healthBar", "HealthBar", active=False, rect_=rect(TC, (0, -62), (360, 22)),
           comps=[image(rgb("#000000", 0.4))],
           children=[ui("healthSlider", "HealthSlider", rect_=rect(stretch=True),
                        comps=[c("Slider", minValue=0, maxValue=100, value=100, interactable=False,
                                 fillRect="@healthFill")],
                        children=[ui("healthFill", "Fill", rect_=rect(stretch=True),
                                     comps=[image(rgb("#e03030", 0.9), raycast=False)])]),
                     ui("healthValue", "HealthValue", rect_=rect(stretch=True),
                        comps=[text("", 18), c("SliderReadout", slider="@healthSlider")])]),
        button("PauseButton", "II", TL, (40, -34), (56, 56), [call("OnPause")], colour=rgb("#000000", 0.45),
               shortcut="Pause"),
        ui("reduceThrottleTxt", "ReduceThrottleText", active=False, rect_=rect(MC, (0, 160), (700, 60)),
           comps=[text("", 30, colour="#ffe060", key="hud.reduceThrottle")]),
    ] + hud_widgets.widgets() + [
        transform_btn("robToFordBtn", "hud.toPoliceCar", 0, 60),
        transform_btn("fordToRobBtn", "hud.toRobot", 1, -40),
        transform_btn("robToGTRBtn", "hud.toSportsCar", 2, 60),
        transform_btn("gtrToRobBtn", "hud.toRobot", 3, -40),
        ui("story", "StoryBox", active=False, rect_=rect(MC, (0, 0), (820, 380)),
           comps=[image(rgb("#102040", 0.92))], children=[
               ui("storyText", "StoryText", rect_=rect(MC, (0, 40), (760, 260)),
                  comps=[text("", 28, align=0), c("AudioSource", playOnAwake=False, clip="audio/tick.wav",
                                                   volume=0.4)]),
               button("StoryOk", "", (0.5, 0), (0, 56), (200, 70), [call("CloseStoryBox")], shortcut="DialogOk",
                      key="dialog.ok")]),
        ui("dialog", "MissionDialog", active=False, rect_=rect(MC, (0, 0), (820, 340)),
           comps=[image(rgb("#102040", 0.92))], children=[
               ui("dialogTitle", "Title", rect_=rect((0.5, 1), (0, -40), (760, 50)),
                  comps=[text("", 30, colour="#ffd040", key="dialog.briefing")]),
               ui("dialogText", "DialogText", rect_=rect(MC, (0, 0), (760, 170)),
                  comps=[text("", 28, align=0), c("AudioSource", playOnAwake=False, clip="audio/tick.wav",
                                                   volume=0.4)]),
               button("MissionOk", "", (0.5, 0), (0, 56), (200, 70), [call("CloseMissionDialog")],
                      shortcut="DialogOk", key="dialog.ok")]),
        pause_screen_with_keys(screen("pauseScreen", "PauseScreen", "pause.title", "#203050", box_y=60, buttons=[
            button("ResumeButton", "", MC, (0, 50), (240, 60), [call("OnResume")], shortcut="Resume",
                   key="pause.resume"),
            button("PauseRestartButton", "", MC, (-130, -30), (220, 60), [call("OnRestart")], shortcut="Restart",
                   key="screens.restart"),
            button("PauseHomeButton", "", MC, (130, -30), (220, 60), [call("GotoHome")], shortcut="Home",
                   key="screens.home"),
            button("PauseSettingsButton", "", MC, (0, -110), (240, 56),
                   [call("Open", target="@settings", component="SettingsPanel")], key="pause.settings")])),
        screen("winScreen", "WinScreen", "win.title", "#1e6030", [
            button("nextLevelBtn", "", MC, (0, 20), (260, 70), [call("NextLevel")], name="NextLevelButton",
                   shortcut="NextLevel", key="win.next"),
            button("WinHomeButton", "", MC, (0, -80), (260, 70), [call("GotoHome")], shortcut="Home",
                   key="screens.home")],
            [ui("rewardText", "RewardText", active=False, rect_=rect(MC, (0, 20), (520, 70)),
                comps=[text("", 28, colour="#ffe060", key="win.allComplete")])], detail=True),
        screen("failScreen", "FailScreen", "fail.title", "#702020", [
            button("RestartButton", "", MC, (0, 20), (260, 70), [call("OnRestart")], shortcut="Restart",
                   key="screens.restart"),
            button("FailHomeButton", "", MC, (0, -80), (260, 70), [call("GotoHome")], shortcut="Home",
                   key="screens.home")],
            detail=True),
        ui("loadingScreen", "LoadingScreen", rect_=rect(stretch=True), comps=[image(rgb("#000000", 0.92))],
           children=[ui("loadingText", "Text", rect_=rect(MC, (0, 0), (500, 80)),
                        comps=[text("", 32, key="screens.loading")])]),
    ])


def robot_wiring(path):
    """Scene-wide references of a robot placed in a level: the robot camera and its HUD."""
    p = path + ":"
    return {p + "PlayerController/mainCam": "@robotCam", p + "PlayerController/handSwipeImg": "@handSwipeImg",
            p + "PlayerController/crossHair": "@crossHair", p + "PlayerController/fireButton": "@fireButton",
            p + "PlayerController/touchPannal": "@touchPad", p + "PlayerController/missileButton": "@missileButton",
            p + "PlayerController/shootingModeBtn": "@shootingModeBtn",
            p + "ThirdPersonUserControl/cameraTransform": "@robotCam",
            p + "TriggerDetector/reduceThrottleTxt": "@reduceThrottleTxt"}


def detector_wiring(path):
    return {path + ":TriggerDetector/reduceThrottleTxt": "@reduceThrottleTxt"}


def scene(level_wiring):
    """level_wiring[i]: the 'set' overrides the instance of level i needs from this scene."""
    director = obj("director", "GameManager", comps=[
        c("GameManager", levels="@levels",
          controllers=["@panelRobot", "@panelCar", "@panelShip", "@panelPlane"],
          car_cam="@carCam", ship_cam="@shipCam", robot_cam="@robotCam", plane_cam="@planeCam",
          gtrToRobBtn="@gtrToRobBtn", robToGTRBtn="@robToGTRBtn", fordToRobBtn="@fordToRobBtn",
          robToFordBtn="@robToFordBtn", playerHealth=100, playerHealthSlider="@healthBar",
          levelnoText="@levelText",
          transformations=["@modelRobToFord", "@modelFordToRob", "@modelRobToGTR", "@modelGTRToRob"],
          blast="template:explosion", miniMap="@minimap", HealthSlider="@healthSlider",
          robotJoystick="@robotJoystick", planeJoystick="@planeJoystick", ThrottleInput="@shipThrottle",
          enemyWayPoints="@L7/EnemyWayPoints"),  # the walking robots' patrol route (mission 7)
        c("UIManager", UIScreens=["@pauseScreen", "@winScreen", "@failScreen", "@loadingScreen"],
          stopAudios=["@ambience"], nextLevelBtn="@nextLevelBtn", StartingStory="@story",
          instructionBox="@dialog", textbox="@dialogText", rewardTxt="@rewardText", StoryText="@storyText",
          winDetailTxt="@winScreen_detail", failDetailTxt="@failScreen_detail",
          shipAccelSlider="@shipThrottle", gameWinAudio="audio/win.wav", gameLoseAudio="audio/lose.wav",
          car_controlCanvas="@panelCar"),
        c("LevelTimer", slider="@timerSlider"),
        c("AudioSource", playOnAwake=False, clip="audio/click.wav")])
    # A load builds only the level about to be played ("buildIf"), but levels 1 and 7 always: this
    # scene names objects inside them (the car camera's first target, the walking robots' route).
    always_built = {1, 7}

    def level(i):
        entry = inst("levels/level%d" % i, id="L%d" % i, name="Level%d" % i, active=False, set=level_wiring[i] or None)
        if i not in always_built:
            entry["buildIf"] = {"level": i}
        return entry
    levels = obj("levels", "Levels", children=[level(i) for i in range(LEVEL_COUNT)])
    objects = [
        director,
        obj("host", "HostBridge", comps=[c("SendMsgAndroidUtil")]),
        obj("receiver", "AndroidMsgReceiver", comps=[c("ReciveAndroidMsgUtil")]),
        obj("sun", "Sun", rot=[52, -35, 0], comps=[c("Light", intensity=1.1, shadowDistance=90)]),
        obj("sky", "RenderSettings", comps=[c("RenderSettings", fogStart=180, fogEnd=1300)]),
        # The clouds over every level (generated by tools/art); each level brings its horizon.
        mesh("Clouds", "models/clouds.glb", "#ffffff", shadows=False),
        obj("ambience", "Ambience", comps=[c("AudioSource", clip="audio/ambience.wav", loop=True, volume=0.3)]),
        # Seen while no other camera is on: the first frame, before the level's introduction
        # camera starts. It draws the sky alone, so no level shows a view from outside its walls.
        obj("overview", "OverviewCamera", pos=[0, 60, -90], rot=[30, 0, 0],
            comps=[c("Camera", depth=-1, farClipPlane=1500, cullingMask=0)]),
        obj("minimap", "Minimap", comps=[
            # The one listener rides above the active player with the map's view.
            c("Minimap", viewSize=160, viewHeight=40), c("AudioListener"),
            c("Camera", depth=1, orthographic=True, orthographicSize=80, clearFlags=1,
              clearColour=rgb("#30363f"), viewportPosition=[0.74, 0.70], viewportSize=[0.24, 0.28],
              farClipPlane=300)]),
        # The director re-targets the car camera only at a hand-over; until then it follows the
        # first car of the one level that starts in a car and has a hand-over (mission 1).
        obj("carCam", "carCam", active=False, comps=[c("CarCameraRig", target="@L1/Ford_Mustang"), camera()]),
        obj("shipCam", "shipCam", active=False, comps=[
            c("FollowCamera", target="@minimap", distance=16, height=6, lookHeight=1),
            c("DirectorFollowTarget"), camera()]),
        obj("robotCam", "robotCam", active=False, comps=[
            c("FollowCamera", target="@minimap", distance=4.5, height=1.4, lookHeight=0.2),
            c("DirectorFollowTarget"), c("ShakeObject"), c("LookInput"),
            c("SmoothMouseLook", enabled=False), camera()]),
        obj("planeCam", "planeCam", active=False, comps=[
            # A tenth of the plane's bank: the horizon stays readable in turns and on the
            # final approach, and the picture still leans a little with the plane.
            c("AutoCameraRig", offset=[0, 3, -14], rollSpeed=0.1), camera(far=3000)]),
        transformation_model("modelRobToFord", "RobToFord"), transformation_model("modelFordToRob", "FordToRob"),
        transformation_model("modelRobToGTR", "RobToGTR"), transformation_model("modelGTRToRob", "GTRToRob"),
        levels,
        hud(),
        # The settings screen (written by content/scenes/make_front_end_scenes.py), over the pause
        # screen, on a canvas of its own: a menu keeps the reference size, where the HUD's
        # controls grow on a small dense screen.
        obj("settingsCanvas", "SettingsCanvas", comps=[c("RectTransform"), c("Canvas", sortingOrder=1,
                                                         referenceResolution=[1280, 720]), c("SafeArea")],
            children=[{"template": "ui/settings_panel", "id": "settings", "name": "Settings"}]),
    ]
    write("scenes/GamePlay.json", {"objects": objects})
