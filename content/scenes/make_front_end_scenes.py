# Writes the front-end content: the start-up scenes (Splash, Consent, LeaderBoard, Notification),
# the main menu (MainMenu.json), the showcase robot template (templates/menu/showcase_robot.json),
# its two animator controllers, the star picture and the two menu sounds (scenes/menu/), and the
# front-end entries of content/build.json (any other entry, such as GamePlay, is kept).
# Run from anywhere: python3 content/scenes/make_front_end_scenes.py
import json, math, os, struct, sys, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "content"))
from lib import focus_frame  # noqa: E402
CONTENT = os.path.dirname(HERE)
MENU_ASSETS = os.path.join(HERE, "menu")
TEMPLATES = os.path.join(CONTENT, "templates", "menu")

# Build order. The consent screen forwards to the notification scene (3); the leaderboard's two
# buttons lead to 1 (consent, then on) and 3 (notification); the notification scene hands over
# to the menu. The gameplay scene stays last, loaded by name.
BUILD = [("Splash", "scenes/Splash.json"), ("Consent", "scenes/Consent.json"),
         ("LeaderBoard", "scenes/LeaderBoard.json"), ("Notification", "scenes/Notification.json"),
         ("MainMenu", "scenes/MainMenu.json")]
NOTIFICATION_INDEX, MENU_INDEX = 3, 4

# --- helpers -------------------------------------------------------------------------------------
def obj(id, name=None, active=True, comps=None, children=None, pos=None, rot=None, scale=None, tag=None):
    o = {"id": id, "name": name or id}
    if tag: o["tag"] = tag
    if not active: o["active"] = False
    if pos is not None: o["position"] = pos
    if rot is not None: o["rotation"] = rot
    if scale is not None: o["scale"] = scale
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o

def c(type, **f):
    d = {"type": type}
    d.update(f)
    return d

def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=None, stretch=False):
    if stretch:
        return c("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                 anchoredPosition=[0, 0], sizeDelta=[0, 0])
    return c("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor),
             pivot=list(pivot or anchor), anchoredPosition=list(pos), sizeDelta=list(size))

MIDDLE_CENTER, MIDDLE_LEFT, UPPER_LEFT = 4, 3, 0

def text(id, s, font_size, colour="#ffffff", align=MIDDLE_CENTER, name=None, active=True, raycast=False, key=None,
         args=None, **r):
    # `key`: the translation table's entry (content/text/strings.json) shown in the player's
    # language, its "{0}"... replaced by `args`.
    t = c("Text", text=s, fontSize=font_size, color=colour, alignment=align, raycastTarget=raycast)
    if key: t["key"] = key
    if args: t["keyArgs"] = [str(a) for a in args]
    return obj(id, name or id, active=active, comps=[rect(**r), t])

def panel(id, colour, name=None, active=True, children=None, **r):
    return obj(id, name or id, active=active, comps=[rect(**r), c("Image", color=colour)], children=children)

def call(target, method, arg=None, component=None):
    d = {"target": "@" + target, "method": method}
    if component: d["component"] = component
    if arg is not None: d["arg"] = arg
    return d

def button(id, label, colour, on_click, name=None, font=30, interactable=True, label_colour="#ffffff",
           extra_children=None, sprite=None, key=None, **r):
    b = c("Button", interactable=interactable, onClick=on_click,
          highlightedColor="#fff2d8", pressedColor="#b8b8b8", disabledColor="#5a6270b0")
    children = list(extra_children or [])
    if label is not None:
        children.append(text(id + "_label", label, font, label_colour, name="Label", stretch=True, key=key))
    image = c("Image", color=colour, sprite=sprite) if sprite else c("Image", color=colour)
    return obj(id, name or id, comps=[rect(**r), image, b], children=children)

def canvas(id, children, order=0):
    # Kept inside the screen's safe area (notches, rounded corners).
    return obj(id, id, comps=[c("RectTransform"),
                              c("Canvas", sortingOrder=order, referenceResolution=[1280, 720],
                                matchWidthOrHeight=0.5), c("SafeArea")],
               children=children)

def camera(id, clear="#0b1424", pos=(0, 0, -10), rot=(0, 0, 0), fov=60, sky=False):
    return obj(id, "Main Camera", pos=list(pos), rot=list(rot), comps=[
        c("Camera", fieldOfView=fov, clearFlags=0 if sky else 1, clearColour=clear, farClipPlane=400)])

def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(data, indent=1, ensure_ascii=False) + "\n")

# --- pictures and sounds -------------------------------------------------------------------------
def write_png(path, w, h, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, h - 1 - y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)

def star_polygon(outer=0.48, inner=0.2):
    pts = []
    for k in range(10):
        a = math.pi / 2 + k * math.pi / 5
        r = outer if k % 2 == 0 else inner
        pts.append((0.5 + r * math.cos(a), 0.5 + r * math.sin(a)))
    return pts

def inside_star(pts, px, py, shrink=0.0):
    cx, cy = 0.5, 0.5
    poly = [(cx + (x - cx) * (1 - shrink), cy + (y - cy) * (1 - shrink)) for x, y in pts]
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]; xj, yj = poly[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit

def star_picture(path, n=96):
    # A five-pointed star, gold with a darker rim, anti-aliased by 4x4 supersampling.
    pts = star_polygon()
    def inside(px, py, shrink=0.0):
        return inside_star(pts, px, py, shrink)
    def pixel(x, y):
        cover = core = 0
        for sy in range(4):
            for sx in range(4):
                px, py = (x + (sx + 0.5) / 4) / n, (y + (sy + 0.5) / 4) / n
                if inside(px, py):
                    cover += 1
                    if inside(px, py, 0.16): core += 1
        if cover == 0: return (0, 0, 0, 0)
        t = core / cover
        rim, gold = (196, 110, 10), (255, 214, 64)
        col = [int(rim[i] + (gold[i] - rim[i]) * t) for i in range(3)]
        return (*col, int(255 * cover / 16))
    write_png(path, n, n, pixel)

def level_card_picture(path, w=290, h=330):
    # The level button's face: a blue gradient with a light rim and the three empty star slots
    # (70 px, centred 82 px apart, 28 px above the bottom) that the earned stars cover.
    pts = star_polygon()
    slots = [(w / 2 + dx - 35, 28) for dx in (-82, 0, 82)]
    def pixel(x, y):
        if x < 3 or y < 3 or x >= w - 3 or y >= h - 3:
            return (120, 170, 230, 255)
        t = y / h
        base = [int(26 + 12 * t), int(58 + 26 * t), int(96 + 40 * t)]
        for sx, sy in slots:
            if sx <= x < sx + 70 and sy <= y < sy + 70:
                if inside_star(pts, (x - sx + 0.5) / 70, (y - sy + 0.5) / 70):
                    return (14, 30, 52, 255)
        return (*base, 255)
    write_png(path, w, h, pixel)

def write_wav(path, freqs, seconds, volume=0.35, rate=22050):
    frames = int(seconds * rate)
    data = bytearray()
    for i in range(frames):
        t = i / rate
        f = freqs[0] + (freqs[1] - freqs[0]) * (i / frames)
        env = min(1.0, i / (0.004 * rate)) * (1 - i / frames) ** 2
        data += struct.pack("<h", int(32767 * volume * env * math.sin(2 * math.pi * f * t)))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" +
                struct.pack("<I", len(data)) + bytes(data))

# --- the showcase robot --------------------------------------------------------------------------
# Pieces of the police robot that folds into its car, the generated models (tools/art): robot
# pose and car pose (position, Euler rotation, scale). The robot's parts tuck in and shrink into
# the body as the car's panels and wheels fold round them from where the robot wears them
# (tools/content/fold.py, shared with the gameplay transformation). The root faces the camera
# three-quarter on.
sys.path.insert(0, os.path.join(CONTENT, "..", "tools", "content"))
import fold  # noqa: E402
GONE = [0.01, 0.01, 0.01]
ONE = [1, 1, 1]
PARTS = {
    "Hips":    (([0, 0, 0], [0, 0, 0], ONE),            ([0, 0.35, 0], [90, 0, 0], GONE)),
    "LegL":    (([-0.16, 0.9, 0], [0, 0, 0], ONE),      ([-0.3, 0.55, -0.9], [90, 0, 0], GONE)),
    "LegR":    (([0.16, 0.9, 0], [0, 0, 0], ONE),       ([0.3, 0.55, -0.9], [90, 0, 0], GONE)),
    "Chest":   (([0, 1.08, 0], [0, 0, 0], ONE),         ([0, 0.55, 0], [90, 0, 0], GONE)),
    "Head":    (([0, 1.84, 0], [0, 0, 0], ONE),         ([0, 0.7, 0.8], [60, 0, 0], GONE)),
    "ArmL":    (([-0.47, 1.62, 0], [0, 0, 0], ONE),     ([-0.6, 0.6, 0.6], [-170, 0, 0], GONE)),
    "ArmR":    (([0.47, 1.62, 0], [0, 0, 0], ONE),      ([0.6, 0.6, 0.6], [-170, 0, 0], GONE)),
}
PANELS = {name: panel for name, (panel, _, _, _, _) in fold.poses().items() if panel}
PARTS.update({name: (robot, car) for name, (_, robot, car, _, _) in sorted(fold.poses().items())})
PART_LOOK = {
    "Hips": "robot_hips", "LegL": "robot_leg", "LegR": "robot_leg", "Chest": "robot_chest",
    "Head": "robot_head", "ArmL": "robot_arm", "ArmR": "robot_arm",
    **{name: "car_muscle_" + panel for name, panel in PANELS.items()},
}
WHEEL_LOOK = "car_wheel"
FOLD_SECONDS = 1.4
HOLD_SECONDS = 0.8  # the start pose is shown a moment before the fold

def showcase_template():
    children = []
    for name, (robot, _car) in PARTS.items():
        model = PART_LOOK.get(name, WHEEL_LOOK)
        children.append(obj(name, name, pos=robot[0], rot=robot[1], scale=robot[2],
                            comps=[c("MeshFilter", mesh="models/%s.glb" % model),
                                   c("MeshRenderer", colour="#ffffff")]))
    return {"objects": [obj("model", "ShowcaseRobot", comps=[
        c("Animator", controller="scenes/menu/robot_to_car.controller.json")], children=children)]}

def fold_clip(name, start, end):
    # Lift a little in the middle so the parts pass each other; the last key holds the end pose.
    tracks = []
    for part, poses in PARTS.items():
        a, b = poses[start], poses[end]
        mid_pos = [(a[0][i] + b[0][i]) / 2 + (0.35 if i == 1 else 0) for i in range(3)]
        for prop, k, mid in (("position", 0, mid_pos), ("rotation", 1, None), ("scale", 2, None)):
            keys = [[0, a[k]], [HOLD_SECONDS, a[k]], [HOLD_SECONDS + FOLD_SECONDS, b[k]]]
            if mid: keys.insert(2, [HOLD_SECONDS + FOLD_SECONDS / 2, mid])
            if a[k] != b[k] or mid: tracks.append({"path": part, "property": prop, "keys": keys})
    return {"name": name, "length": HOLD_SECONDS + FOLD_SECONDS, "loop": False, "tracks": tracks}

def pose_clip(name, which):
    tracks = []
    for part, poses in PARTS.items():
        for prop, k in (("position", 0), ("rotation", 1), ("scale", 2)):
            tracks.append({"path": part, "property": prop, "keys": [[0, poses[which][k]]]})
    return {"name": name, "length": 0.1, "loop": True, "tracks": tracks}

def controller(start_state, triggers):
    # The model waits in its start pose, folds when its trigger (named like the model) fires,
    # then holds the other pose.
    other = "Car" if start_state == "Robot" else "Robot"
    fold = "FoldToCar" if start_state == "Robot" else "FoldToRobot"
    return {
        "parameters": [{"name": t, "type": "trigger"} for t in triggers],
        "clips": [pose_clip("RobotPose", 0), pose_clip("CarPose", 1),
                  fold_clip(fold, 0 if start_state == "Robot" else 1, 1 if start_state == "Robot" else 0)],
        "layers": [{"name": "Base", "weight": 1, "defaultState": start_state,
                    "states": [{"name": "Robot", "clip": "RobotPose"}, {"name": "Car", "clip": "CarPose"},
                               {"name": fold, "clip": fold}],
                    "transitions": [{"from": start_state, "to": fold, "duration": 0,
                                     "conditions": [{"param": t}]} for t in triggers] +
                                   [{"from": fold, "to": other, "duration": 0, "exitTime": 1}]}]}

# Model name = its trigger; the police car and the sports car fold both ways.
MODELS = [("RobToFord", "robot_to_car", None), ("FordToRob", "car_to_robot", None),
          ("RobToGTR", "robot_to_car", "car_coupe"), ("GTRToRob", "car_to_robot", "car_coupe")]
SHOWCASE_DELAYS = [4.0, 4.0, 4.0, 4.0]

def showcase_model(name, ctrl, body):
    s = {"Animator/controller": "scenes/menu/%s.controller.json" % ctrl}
    for part, panel in sorted(PANELS.items()) if body else ():
        s[part + ":MeshFilter/mesh"] = "models/%s_%s.glb" % (body, panel)
    return {"template": "menu/showcase_robot", "id": "model" + name, "name": name, "active": False, "set": s}

# --- the settings screen -----------------------------------------------------------------------
# One template for the main menu and the pause screen: the SettingsPanel on the always-active
# root, the screen under it hidden until opened. Two columns of rows that fit the shortest
# screen the canvas gives (2400x1080 leaves 644 canvas units of height).
SETTINGS_TEMPLATE = "ui/settings_panel"

def settings_row(id, key, x, y, control):
    return obj(id, id, comps=[rect(size=(460, 56), pos=(x, y))], children=[
        text(id + "_label", "", 22, "#ffffff", MIDDLE_LEFT, name="Label", key=key, anchor=(0, 0.5),
             size=(220, 56), pos=(0, 0), pivot=(0, 0.5)),
        control])

def settings_slider(id, method, lo, hi):
    fill = obj(id + "_fill", "Fill", comps=[rect(stretch=True), c("Image", color="#ff8a00", raycastTarget=False)])
    return obj(id, "Slider", comps=[rect(anchor=(1, 0.5), size=(220, 30), pivot=(1, 0.5)), c("Image", color="#2a3a52"),
               c("Slider", minValue=lo, maxValue=hi, fillRect="@" + id + "_fill",
                 onValueChanged=[call("settings", method, component="SettingsPanel")])], children=[fill])

def settings_stepper(id, method):
    return button(id, "", BLUE, [call("settings", method, component="SettingsPanel")], name="Button", font=22,
                  anchor=(1, 0.5), size=(220, 48), pivot=(1, 0.5))

def settings_toggle(id, method):
    check = obj(id + "_check", "Check", comps=[rect(size=(34, 34)), c("Image", color=ORANGE, raycastTarget=False)])
    return obj(id, "Toggle", comps=[rect(anchor=(1, 0.5), size=(48, 48), pivot=(1, 0.5)), c("Image", color="#2a3a52"),
               c("Toggle", checkmark="@" + id + "_check",
                 onValueChanged=[call("settings", method, component="SettingsPanel")])], children=[check])

def settings_template():
    left, right = -250, 250
    rows = [
        settings_row("setMusic", "settings.music", left, 150, settings_slider("setMusicSlider", "SetMusicVolume", 0, 1)),
        settings_row("setEffects", "settings.effects", left, 86, settings_slider("setEffectsSlider", "SetEffectsVolume", 0, 1)),
        settings_row("setLanguage", "settings.language", left, 22, settings_stepper("setLanguageBtn", "NextLanguage")),
        settings_row("setLook", "settings.look", left, -42, settings_slider("setLookSlider", "SetLookSensitivity", 0.25, 3)),
        settings_row("setInvert", "settings.invertLook", left, -106, settings_toggle("setInvertToggle", "SetInvertLook")),
        settings_row("setGraphics", "settings.graphicsLabel", left, -170, settings_stepper("setGraphicsBtn", "NextGraphics")),
        settings_row("setShadows", "settings.shadowsLabel", right, 150, settings_stepper("setShadowsBtn", "NextShadows")),
        settings_row("setShadowDetail", "settings.shadowDetailLabel", right, 86,
                     settings_stepper("setShadowDetailBtn", "NextShadowDetail")),
        settings_row("setFullscreen", "settings.fullscreen", right, 22, settings_toggle("setFullscreenToggle", "SetFullscreen")),
        settings_row("setVibration", "settings.vibration", right, -42, settings_toggle("setVibrationToggle", "SetVibration")),
        settings_row("setRenderScale", "settings.renderScaleLabel", right, -106,
                     settings_stepper("setRenderScaleBtn", "NextRenderScale")),
    ]
    box = panel("settingsBox", "#13233bf5", name="Box", size=(1000, 600), children=[
        text("settingsTitle", "", 36, GOLD, name="Title", key="settings.title", anchor=(0.5, 1), size=(900, 60),
             pos=(0, -20), pivot=(0.5, 1))] + rows + [
        button("settingsControls", "", BLUE, [call("settings", "OpenControls", component="SettingsPanel")],
               name="ControlsButton", font=26, key="settings.controls", anchor=(0.5, 0), size=(260, 64), pos=(-150, 28),
               pivot=(0.5, 0)),
        button("settingsClose", "", ORANGE, [call("settings", "Close", component="SettingsPanel")], name="CloseButton",
               font=26, key="settings.close", anchor=(0.5, 0), size=(260, 64), pos=(150, 28), pivot=(0.5, 0))])
    actions = binding_actions()
    screen = obj("settingsScreen", "SettingsScreen", active=False, comps=[
        rect(stretch=True), c("KeyNavigation", frame="@settingsFocus",
                              onBack=[call("settings", "Back", component="SettingsPanel")])], children=[
        panel("settingsShade", "#000000a0", name="Shade", stretch=True), box, controls_page(actions), focus_frame("settingsFocus", GOLD)])
    return {"objects": [obj("settings", "Settings", comps=[
        rect(stretch=True),
        c("SettingsPanel", panel="@settingsScreen", musicSlider="@setMusicSlider", effectsSlider="@setEffectsSlider",
          lookSlider="@setLookSlider", languageLabel="@setLanguageBtn_label", shadowsLabel="@setShadowsBtn_label",
          shadowDetailLabel="@setShadowDetailBtn_label", graphicsLabel="@setGraphicsBtn_label", renderScaleLabel="@setRenderScaleBtn_label",
          fullscreenToggle="@setFullscreenToggle",
          invertToggle="@setInvertToggle", vibrationToggle="@setVibrationToggle", generalPage="@settingsBox",
          controlsPage="@controlsBox", bindingLabels=["@bind_%s_label" % a for a in actions],
          controlsMessage="@controlsMessage")], children=[screen])]}

def binding_actions():
    """The actions the player rebinds, in the binding table's order (content/input/bindings.json)."""
    with open(os.path.join(CONTENT, "input", "bindings.json"), encoding="utf-8") as f:
        return [a["name"] for a in json.load(f)["actions"]]

def controls_page(actions):
    """Every action with its key and controller button, in two columns; a row's button waits for
    the next press. Under them the page's message, "reset all" and back."""
    per_column = (len(actions) + 1) // 2
    rows = []
    for i, a in enumerate(actions):
        x, y = (-250 if i < per_column else 250), 196 - 42 * (i % per_column)
        rows.append(obj("bindRow_" + a, "Row_" + a, comps=[rect(size=(460, 38), pos=(x, y))], children=[
            text("bindName_" + a, "", 20, "#ffffff", MIDDLE_LEFT, name="Label", key="controls." + a, anchor=(0, 0.5),
                 size=(236, 38), pivot=(0, 0.5)),
            button("bind_" + a, "", BLUE, [call("settings", "ChooseAction", i, component="SettingsPanel")],
                   name="Button", font=20, anchor=(1, 0.5), size=(214, 36), pivot=(1, 0.5))]))
    return panel("controlsBox", "#13233bf5", name="ControlsBox", active=False, size=(1000, 620), children=[
        text("controlsTitle", "", 32, GOLD, name="Title", key="settings.controls", anchor=(0.5, 1), size=(900, 50),
             pos=(0, -14), pivot=(0.5, 1))] + rows + [
        text("controlsMessage", "", 20, "#ffd23f", name="Message", anchor=(0.5, 0), size=(940, 40), pos=(0, 100),
             pivot=(0.5, 0)),
        button("controlsReset", "", BLUE, [call("settings", "ResetBindings", component="SettingsPanel")],
               name="ResetButton", font=24, key="controls.resetAll", anchor=(0.5, 0), size=(260, 60), pos=(-150, 24),
               pivot=(0.5, 0)),
        button("controlsBack", "", ORANGE, [call("settings", "Back", component="SettingsPanel")], name="BackButton",
               font=24, key="settings.close", anchor=(0.5, 0), size=(260, 60), pos=(150, 24), pivot=(0.5, 0))])

# --- the main menu -------------------------------------------------------------------------------
GOLD, NAVY, ORANGE, BLUE = "#ffd23f", "#0b1a2e", "#ff8a00", "#2d6cdf"

def level_button(i):
    n = i + 1
    stars = [obj("star%d_%d" % (n, s), "Star%d" % s, active=False, comps=[
        rect(anchor=(0.5, 0), size=(70, 70), pos=(-82 + 82 * s, 28), pivot=(0.5, 0)),
        c("Image", sprite="scenes/menu/star.png", color="#ffffff", raycastTarget=False)]) for s in range(3)]
    labels = [
        text("lvl%d_num" % n, "", 46, "#ffffff", name="Title", key="menu.mission", args=[n], anchor=(0.5, 1), size=(280, 70),
             pos=(0, -40)),
        text("lvl%d_name" % n, "", 26, GOLD, name="MissionName", key="mission.%d.name" % i,
             anchor=(0.5, 1), size=(280, 40), pos=(0, -110)),
    ]
    x = (i % 3 - 1) * 330
    return button("level%d" % n, None, "#ffffff", [call("menu", "OpenSelectedLevel", n)], sprite="scenes/menu/level_card.png",
                  name="Level%d" % n, interactable=False, extra_children=stars + labels,
                  anchor=(0.5, 0.5), size=(290, 330), pos=(x, -10))

def level_page(p):
    buttons = [level_button(p * 3 + b) for b in range(3)]
    indicator = text("pageText%d" % p, "%d / 4" % (p + 1), 26, "#9fb3cc", name="PageNumber",
                     anchor=(0.5, 0), size=(200, 40), pos=(0, 70))
    return obj("page%d" % p, "Page%d" % p, active=p == 0, comps=[rect(stretch=True)],
               children=buttons + [indicator])

def main_screen():
    return obj("mainScreen", "MainScreen", comps=[rect(stretch=True)], children=[
        # The full height of any screen, a 4:3 one too.
        obj("sidePanel", "SidePanel", comps=[
            c("RectTransform", anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5], anchoredPosition=[0, 0],
              sizeDelta=[560, 0]), c("Image", color="#0b1a2ef2")]),
        text("title", "IRONSHIFT", 92, GOLD, UPPER_LEFT, name="Title", anchor=(0, 1), size=(600, 110), pos=(56, -48), pivot=(0, 1)),
        text("subtitle", "", 32, "#ffffff", UPPER_LEFT, name="Subtitle", key="menu.subtitle", anchor=(0, 1),
             size=(560, 50), pos=(60, -160), pivot=(0, 1)),
        text("tagline", "", 20, "#9fb3cc", UPPER_LEFT, key="menu.tagline",
             name="Tagline", anchor=(0, 1), size=(560, 40), pos=(62, -210), pivot=(0, 1)),
        button("playBtn", "", ORANGE, [call("menu", "EnableLevelSelectionScreen")], name="PlayButton",
               font=40, key="menu.play", anchor=(0, 1), size=(420, 96), pos=(60, -290), pivot=(0, 1)),
        button("moreBtn", "", BLUE, [call("menu", "MoreGames")], name="MoreGamesButton",
               font=26, key="menu.moreGames", anchor=(0, 1), size=(420, 64), pos=(60, -400), pivot=(0, 1)),
        button("rateBtn", "", BLUE, [call("menu", "RateUs")], name="RateUsButton",
               font=26, key="menu.rateUs", anchor=(0, 1), size=(420, 64), pos=(60, -474), pivot=(0, 1)),
        button("settingsBtn", "", "#44546a", [call("settings", "Open", component="SettingsPanel")],
               name="SettingsButton", font=26, key="menu.settings", anchor=(0, 1), size=(420, 64), pos=(60, -548),
               pivot=(0, 1)),
        panel("pointsPanel", "#0b1a2ed0", name="PointsPanel", anchor=(1, 1), size=(300, 64), pos=(-36, -36),
              pivot=(1, 1), children=[
                  text("points", "", 30, GOLD, name="Points", key="menu.points", stretch=True)]),
        text("showcaseCaption", "", 24, "#ffffff", name="ShowcaseCaption", key="menu.showcase",
             anchor=(1, 0), size=(520, 40), pos=(-120, 40), pivot=(1, 0)),
    ])

def level_screen():
    return obj("levelScreen", "LevelScreen", active=False, comps=[rect(stretch=True)], children=[
        panel("levelBackdrop", "#08111fe8", name="Backdrop", stretch=True),
        text("levelHeading", "", 44, GOLD, name="Heading", key="menu.selectMission", anchor=(0.5, 1),
             size=(900, 70), pos=(0, -40), pivot=(0.5, 1)),
        obj("levelPages", "LevelPages", comps=[rect(stretch=True)], children=[level_page(p) for p in range(4)]),
        # Beside the page number, clear of the cards on a 4:3 screen too.
        button("prevPage", "◀", "#2d6cdf", [call("menu", "PrevPage")], name="PrevPage", font=40,
               interactable=False, anchor=(0.5, 0), size=(110, 64), pos=(-180, 58), pivot=(0.5, 0)),
        button("nextPage", "▶", "#2d6cdf", [call("menu", "NextPage")], name="NextPage", font=40,
               anchor=(0.5, 0), size=(110, 64), pos=(180, 58), pivot=(0.5, 0)),
        button("backBtn", "", "#44546a", [call("menu", "GoBackToMainMenu")], name="BackButton",
               font=26, key="menu.back", anchor=(0, 1), size=(200, 64), pos=(36, -40), pivot=(0, 1)),
    ])

def loading_screen():
    return obj("loadingScreen", "LoadingScreen", active=False, comps=[rect(stretch=True)], children=[
        panel("loadingBackdrop", "#050b15", name="Backdrop", stretch=True),
        text("loadingText", "", 48, GOLD, name="LoadingText", key="screens.loading", anchor=(0.5, 0.5),
             size=(900, 80)),
        text("loadingTip", "", 22, "#9fb3cc", name="Tip", key="menu.loadingTip", anchor=(0.5, 0), size=(1100, 40), pos=(0, 80)),
    ])

def main_menu_scene():
    menu = obj("menu", "MainMenu", comps=[
        c("MainMenu", levelPages="@levelPages", levelBtns=["@level%d" % (i + 1) for i in range(12)],
          mainMenuScreens=["@mainScreen", "@levelScreen", "@loadingScreen"],
          _audioClip=["scenes/menu/click.wav", "scenes/menu/back.wav"], rewardTxt="@points",
          prevPageBtn="@prevPage", nextPageBtn="@nextPage", roboTransformations="@showcase"),
        c("AudioSource", playOnAwake=False)])
    showcase = obj("showcase", "RoboTransformations", pos=[2.1, 0, 0], rot=[0, 205, 0], comps=[
        c("MainMenuTransformation", robotTransform=["@model" + m[0] for m in MODELS], delayTransform=SHOWCASE_DELAYS)],
        children=[showcase_model(*m) for m in MODELS])
    stage = obj("stage", "Stage", children=[
        obj("ground", "Ground", pos=[0, -0.02, 8], scale=[80, 1, 80], comps=[
            c("MeshFilter", mesh="plane"), c("MeshRenderer", colour="#2a3342", castShadows=False)]),
        obj("turntable", "Turntable", pos=[2.1, -0.06, 0], scale=[4.6, 0.12, 4.6], comps=[
            c("MeshFilter", mesh="cylinder"), c("MeshRenderer", colour="#3b4a60")]),
        obj("turntableRing", "TurntableRing", pos=[2.1, -0.04, 0], scale=[4.9, 0.06, 4.9], comps=[
            c("MeshFilter", mesh="cylinder"), c("MeshRenderer", colour=GOLD, emissive="#7a5a00", castShadows=False)]),
        obj("backWall", "BackWall", pos=[0, 4, 14], scale=[60, 12, 0.5], comps=[
            c("MeshFilter", mesh="box"), c("MeshRenderer", colour="#1c2738", castShadows=False)]),
    ] + [obj("pillar%d" % k, "Pillar%d" % k, pos=[-9 + 6 * k, 3, 12], scale=[0.6, 8, 0.6], comps=[
            c("MeshFilter", mesh="box"), c("MeshRenderer", colour="#b07a10", emissive="#2a1c00", castShadows=False)])
         for k in range(5)])
    return {"objects": [
        camera("camera", pos=(0.2, 1.9, -7.2), rot=(7, 0, 0), fov=50),
        obj("sun", "Sun", rot=[48, -35, 0], comps=[c("Light", intensity=1.15, shadowDistance=30)]),
        obj("environment", "Environment", comps=[c("RenderSettings", skyColour="#1d2f4f", horizonColour="#3c5a80",
                                                   ambientColour="#5a6680", fog=False)]),
        stage, showcase, menu,
        # The menu's music loop (tools/make_music.py), quiet under the clicks.
        obj("music", "Music", comps=[c("AudioSource", clip="audio/music_menu.ogg", loop=True, volume=0.35, music=True)]),
        obj("host", "SendMsgAndroidUtil", comps=[c("SendMsgAndroidUtil")]),
        canvas("MenuCanvas", [main_screen(), level_screen(), loading_screen(),
                              {"template": SETTINGS_TEMPLATE, "id": "settings", "name": "Settings"}]),
    ]}

# --- start-up scenes -----------------------------------------------------------------------------
def splash_scene():
    return {"objects": [
        camera("camera"),
        obj("startup", "StartUp", comps=[c("StartNextScene", mNextScene=1, mPlaySceneInSeconds=3)]),
        canvas("SplashCanvas", [
            panel("splashBackdrop", "#0b1424", name="Backdrop", stretch=True),
            text("splashTitle", "IRONSHIFT", 110, GOLD, name="Title", anchor=(0.5, 0.5), size=(1000, 140), pos=(0, 60)),
            text("splashSubtitle", "", 44, "#ffffff", key="menu.subtitleShort", name="Subtitle", anchor=(0.5, 0.5), size=(600, 60), pos=(0, -40)),
            text("splashHint", "", 24, "#9fb3cc", key="splash.starting", name="Hint", anchor=(0.5, 0), size=(600, 40), pos=(0, 60)),
        ]),
    ]}

def consent_scene():
    dialog = panel("dialog", "#13233bf2", name="ConsentDialog", anchor=(0.5, 0.5), size=(820, 500), children=[
        text("consentTitle", "", 36, GOLD, name="Title", key="consent.title", anchor=(0.5, 1), size=(760, 60), pos=(0, -30), pivot=(0.5, 1)),
        text("consentBody", "", 22, "#ffffff", UPPER_LEFT, name="Body", key="consent.body", anchor=(0.5, 1), size=(740, 150), pos=(0, -110), pivot=(0.5, 1)),
        button("privacyBtn", "", "#2d4a70", [call("consent", "openPrivacyPolicy")],
               name="PrivacyButton", font=20, key="consent.privacy", anchor=(0.5, 0), size=(340, 52), pos=(-180, 140)),
        button("termsBtn", "", "#2d4a70", [call("consent", "openTermPolicy")],
               name="TermsButton", font=20, key="consent.terms", anchor=(0.5, 0), size=(340, 52), pos=(180, 140)),
        button("yesBtn", "", ORANGE, [call("consent", "Yes")], name="AcceptButton", font=30, key="consent.accept",
               anchor=(0.5, 0), size=(340, 80), pos=(180, 50)),
        button("noBtn", "", "#44546a", [call("consent", "No")], name="DeclineButton", font=30, key="consent.decline",
               anchor=(0.5, 0), size=(340, 80), pos=(-180, 50)),
    ])
    return {"objects": [
        camera("camera"),
        obj("consent", "Consent", comps=[c("ConsentScript", NextSceneIndex=NOTIFICATION_INDEX,
                                           PrivacyPolicyLink="https://ironshift.example.com/privacy",
                                           TermConditionsLink="https://ironshift.example.com/terms",
                                           dialog="@dialog")]),
        canvas("ConsentCanvas", [panel("consentBackdrop", "#0b1424", name="Backdrop", stretch=True), dialog]),
    ]}

def leaderboard_scene():
    def btn(id, key, method, colour, y, name):
        return button(id, "", colour, [call("board", method)], name=name, font=28, key=key,
                      anchor=(0.5, 0.5), size=(520, 76), pos=(0, y))
    return {"objects": [
        camera("camera"),
        obj("board", "LeaderBoard", comps=[c("LeaderBoardScript", leaderboard="ironshift.missions.points")]),
        canvas("LeaderBoardCanvas", [
            panel("boardBackdrop", "#0b1424", name="Backdrop", stretch=True),
            text("boardTitle", "", 52, GOLD, name="Title", key="board.title", anchor=(0.5, 1), size=(900, 80), pos=(0, -50), pivot=(0.5, 1)),
            btn("scoreBtn", "board.submit", "OnAddScoreToLeaderBorad", ORANGE, 130, "SubmitScoreButton"),
            btn("showBtn", "board.show", "OnShowLeaderBoard", BLUE, 40, "ShowButton"),
            btn("logoutBtn", "board.logOut", "OnLogOut", "#44546a", -50, "LogOutButton"),
            btn("nextBtn", "board.continue", "OnNextScene", "#2e9d5b", -140, "ContinueButton"),
            btn("notifyBtn", "board.reminder", "OnNotificationScene", BLUE, -230, "ReminderButton"),
        ]),
    ]}

REMINDERS = ["警用机器人在等你出勤！  Your police robot is waiting for its next patrol!",
             "新的任务等着你来完成。  A new mission is waiting for you.",
             "来挑战更快的通关时间，赢得三颗星！  Beat your time and win three stars!"]

def notification_scene():
    return {"objects": [
        camera("camera"),
        obj("reminder", "Reminder", comps=[c("NotificationScript", Notifications=REMINDERS),
                                           c("StartNextScene", mNextScene=MENU_INDEX, mPlaySceneInSeconds=1.5)]),
        canvas("ReminderCanvas", [
            panel("reminderBackdrop", "#0b1424", name="Backdrop", stretch=True),
            text("reminderTitle", "IRONSHIFT", 80, GOLD, name="Title", anchor=(0.5, 0.5), size=(900, 110), pos=(0, 40)),
            text("reminderHint", "", 28, "#ffffff", name="Hint", key="reminder.gettingReady", anchor=(0.5, 0.5),
                 size=(700, 50), pos=(0, -50)),
        ]),
    ]}

def merge_build_list():
    path = os.path.join(CONTENT, "build.json")
    existing = json.load(open(path)) if os.path.exists(path) else []
    ours = {n for n, _ in BUILD}
    others = [e for e in existing if e["name"] not in ours]
    if not any(e["name"] == "GamePlay" for e in others):
        others.append({"name": "GamePlay", "file": "scenes/GamePlay.json"})
    write_json(path, [{"name": n, "file": f} for n, f in BUILD] + others)

if __name__ == "__main__":
    os.makedirs(MENU_ASSETS, exist_ok=True)
    star_picture(os.path.join(MENU_ASSETS, "star.png"))
    level_card_picture(os.path.join(MENU_ASSETS, "level_card.png"))
    write_wav(os.path.join(MENU_ASSETS, "click.wav"), (1400, 900), 0.08)
    write_wav(os.path.join(MENU_ASSETS, "back.wav"), (700, 420), 0.12)
    write_json(os.path.join(MENU_ASSETS, "robot_to_car.controller.json"), controller("Robot", ["RobToFord", "RobToGTR"]))
    write_json(os.path.join(MENU_ASSETS, "car_to_robot.controller.json"), controller("Car", ["FordToRob", "GTRToRob"]))
    write_json(os.path.join(TEMPLATES, "showcase_robot.json"), showcase_template())
    write_json(os.path.join(CONTENT, "templates", SETTINGS_TEMPLATE + ".json"), settings_template())
    write_json(os.path.join(HERE, "Splash.json"), splash_scene())
    write_json(os.path.join(HERE, "Consent.json"), consent_scene())
    write_json(os.path.join(HERE, "LeaderBoard.json"), leaderboard_scene())
    write_json(os.path.join(HERE, "Notification.json"), notification_scene())
    write_json(os.path.join(HERE, "MainMenu.json"), main_menu_scene())
    merge_build_list()
