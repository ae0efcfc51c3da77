# Building blocks of the content generator: scene objects, components, low-poly meshes, UI
# rectangles, and writing JSON files under content/.
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content"))


def obj(id=None, name=None, active=True, tag=None, comps=None, children=None, pos=None, rot=None,
        scale=None, layer=None):
    o = {}
    if id:
        o["id"] = id
    o["name"] = name or id or "Object"
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if layer is not None:
        o["layer"] = layer
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def inst(template, id=None, name=None, pos=None, rot=None, active=True, set=None, tag=None):
    o = {"template": template}
    if id:
        o["id"] = id
    if name:
        o["name"] = name
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if set:
        o["set"] = set
    return o


def c(type, **fields):
    d = {"type": type}
    d.update(fields)
    return d


def rgb(hexcode, a=1.0):
    h = hexcode.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 3) for i in (0, 2, 4)] + [a]


# --- visible geometry ---------------------------------------------------------------------------

def mesh(name, shape, colour, pos=None, scale=None, rot=None, emissive=None, shadows=True, children=None,
         id=None, active=True, texture=None, tile=None):
    """`texture`: a generated texture (content/textures/NAME.png) laid on the world, one repeat per
    `tile` metres (a number, or across and up for walls)."""
    r = c("MeshRenderer", colour=rgb(colour) if isinstance(colour, str) else colour)
    if texture:
        t = tile or 4
        r.update(texture="textures/%s.png" % texture, worldTexture=True,
                 textureScale=list(t) if isinstance(t, (list, tuple)) else [t, t])
    if emissive:
        r["emissive"] = rgb(emissive) if isinstance(emissive, str) else emissive
    if not shadows:
        r["castShadows"] = False
    return obj(id, name, active=active, pos=pos, rot=rot, scale=scale,
               comps=[c("MeshFilter", mesh=shape), r], children=children)


def box(name, colour, pos, size, **kw):
    return mesh(name, "box", colour, pos=pos, scale=size, **kw)


def solid_box(name, colour, pos, size, rot=None, tag=None, comps=None, id=None, children=None):
    """A static box that can be seen and bumped into."""
    o = box(name, colour, pos, size, rot=rot, id=id, children=children)
    o["components"].append(c("BoxCollider"))
    if comps:
        o["components"] += comps
    if tag:
        o["tag"] = tag
    return o


def ground(name, colour, size, pos=(0, 0, 0), texture="grass"):
    """Flat walkable ground: a static triangle mesh (the navigation mesh bakes from it) with a plane to see."""
    grass = texture == "grass"
    surface = mesh("Surface", "ground" if grass else "plane", colour, scale=[10, 1, 10], shadows=False,
                   texture=texture, tile=8 if grass else 4)
    if grass:  # lusher and drier patches across the field, so its tiles do not show
        surface["components"][1]["groundVariation"] = 1
    return obj(None, name, pos=pos, scale=[size[0] / 10.0, 1, size[1] / 10.0],
               comps=[c("MeshCollider", shape="plane")], children=[surface])


def trigger(name, pos, size, comps=None, tag=None, id=None, active=True, children=None, rot=None):
    return obj(id, name, active=active, tag=tag, pos=pos, rot=rot,
               comps=[c("BoxCollider", isTrigger=True, size=list(size))] + (comps or []), children=children)


# --- UI -----------------------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=False):
    if stretch:
        return c("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])
    r = c("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), anchoredPosition=list(pos),
          sizeDelta=list(size))
    if pivot:
        r["pivot"] = list(pivot)
    return r


def ui(id, name=None, active=True, rect_=None, comps=None, children=None):
    return obj(id, name or id, active=active, comps=[rect_ or rect()] + (comps or []), children=children)


def image(colour, sprite=None, raycast=True):
    i = c("Image", color=rgb(colour) if isinstance(colour, str) else colour)
    if sprite:
        i["sprite"] = sprite
    if not raycast:
        i["raycastTarget"] = False
    return i


def text(s, size=24, colour="#ffffff", align=4, raycast=False, key=None):
    """A UI text; `key` names its entry in the translation table (content/text/strings.json), which
    gives it the player's language (`s` is then left empty)."""
    t = c("Text", text="" if key else s, fontSize=size, color=rgb(colour) if isinstance(colour, str) else colour,
          alignment=align)
    if key:
        t["key"] = key
    if not raycast:
        t["raycastTarget"] = False
    return t


def focus_frame(id, colour="#ffd23f"):
    """The outline a KeyNavigation (platform/ui/key_navigation.h) lays around the control the keys
    have reached: four bars on the edges of an object it sizes. Goes last under a full-screen
    object, so it is drawn over the controls."""
    def bar(name, amin, amax, pivot, size):
        return obj(id + name, name, comps=[
            c("RectTransform", anchorMin=amin, anchorMax=amax, pivot=pivot, anchoredPosition=[0, 0], sizeDelta=size),
            c("Image", color=colour, raycastTarget=False)])
    return obj(id, "Focus", active=False, comps=[
        c("RectTransform", anchorMin=[0, 0], anchorMax=[0, 0], pivot=[0, 0], anchoredPosition=[0, 0], sizeDelta=[10, 10])],
        children=[bar("Top", [0, 1], [1, 1], [0.5, 1], [0, 4]), bar("Bottom", [0, 0], [1, 0], [0.5, 0], [0, 4]),
                  bar("Left", [0, 0], [0, 1], [0, 0.5], [4, 0]), bar("Right", [1, 0], [1, 1], [1, 0.5], [4, 0])])


def call(method, target="@director", component=None, arg=None):
    d = {"target": target, "method": method}
    if component:
        d["component"] = component
    if arg is not None:
        d["arg"] = arg
    return d


def button(id, label, anchor, pos, size, calls, colour="#2d6cdf", active=True, label_size=22, name=None,
           shortcut=None, key=None):
    """A UI button; `shortcut` names the virtual button (content/input/bindings.json) that clicks it."""
    b = c("Button", onClick=calls)
    if shortcut:
        b["shortcut"] = shortcut
    return ui(id, name or id, active=active, rect_=rect(anchor, pos, size),
              comps=[image(colour), b],
              children=[ui(id + "_label", "Label", rect_=rect(stretch=True), comps=[text(label, label_size, key=key)])])


def vbutton(id, label, input_name, anchor, pos, size, colour="#ffffff", alpha=0.35, active=True, key=None):
    """An on-screen button that holds a virtual input button while touched."""
    return ui(id, id, active=active, rect_=rect(anchor, pos, size),
              comps=[image(rgb(colour, alpha)), c("VirtualButton", buttonName=input_name)],
              children=[ui(id + "_label", "Label", rect_=rect(stretch=True), comps=[text(label, 26, key=key)])])


def joystick(id, anchor, pos, size=180, **axes):
    """An on-screen joystick; `axes` may name its axes (horizontalAxisName, verticalAxisName)."""
    return ui(id, id, rect_=rect(anchor, pos, (size, size)),
              comps=[image(rgb("#ffffff", 0.25)), c("Joystick", **axes)],
              children=[ui(id + "_knob", "Knob", rect_=rect((0.5, 0.5), (0, 0), (size * 0.45, size * 0.45)),
                           comps=[image(rgb("#ffffff", 0.6), raycast=False)])])


# --- files --------------------------------------------------------------------------------------

def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def write_template(name, root):
    write(os.path.join("templates", name + ".json"), {"objects": [root]})


def dust(name, pos, per_metre, size, life, colour="#b8ab92"):
    """Dust kicked up where a wheel or a foot meets the ground: puffs per metre travelled (none
    while standing), left behind in the world to swell and fade."""
    return obj(None, name, pos=pos, comps=[c(
        "ParticleSystem", loop=True, duration=1, startLifetime=life, startSpeed=0.5, startSize=size,
        startColor=rgb(colour, 0.4), simulationSpace=1, maxParticles=20, gravityModifier=-0.02,
        emission={"rateOverTime": 0, "rateOverDistance": per_metre}, shape={"shape": 0, "angle": 35, "radius": 0.1},
        colorOverLifetime=[{"time": 0, "color": rgb(colour, 0.4)}, {"time": 1, "color": rgb(colour, 0)}],
        sizeOverLifetime=[{"time": 0, "size": 0.5}, {"time": 1, "size": 2.5}])], rot=[-60, 180, 0])
