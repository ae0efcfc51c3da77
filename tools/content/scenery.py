# Low-poly scenery shared by the levels: ground, roads with markings, buildings, trees, lamps,
# water, hills, runways, hangars, objective beacons and bays, fences and road barriers.
import random

from lib import c, obj, mesh, box, solid_box, ground, trigger, rgb

GRASS, ASPHALT, PAVEMENT, LINE, SAND, ROCK = "#5d9c4a", "#3b3e44", "#b9b4aa", "#f2f2f2", "#d8c59a", "#8a7d6b"
BUILDING_COLOURS = ["#d9cbb0", "#b8c4d0", "#e0b59a", "#c9d3b8", "#a8b0bc", "#e6dcc8", "#c4a58e"]


def road(name, start, end, width=10, dashes=True):
    """A straight road from start to end (x, z) on the ground, drawn only (cars drive on the ground)."""
    (x0, z0), (x1, z1) = start, end
    along_z = abs(z1 - z0) >= abs(x1 - x0)
    length = abs(z1 - z0) if along_z else abs(x1 - x0)
    cx, cz = (x0 + x1) / 2.0, (z0 + z1) / 2.0
    size = [width, 0.04, length] if along_z else [length, 0.04, width]
    children = [box("Asphalt", ASPHALT, [0, 0.02, 0], size, shadows=False, texture="asphalt", tile=6)]
    for side in (-1, 1):  # edge lines
        off = side * (width / 2 - 0.5)
        children.append(box("Edge", LINE, [0, 0.05, off] if not along_z else [off, 0.05, 0],
                            [length, 0.02, 0.18] if not along_z else [0.18, 0.02, length], shadows=False))
    if dashes:
        n = int(length // 8)
        for i in range(n):
            off = -length / 2 + 4 + i * 8
            pos = [0, 0.05, off] if along_z else [off, 0.05, 0]
            dsize = [0.25, 0.02, 3] if along_z else [3, 0.02, 0.25]
            children.append(box("Dash%d" % i, LINE, pos, dsize, shadows=False))
    return obj(None, name, pos=[cx, 0, cz], children=children)


def building(name, x, z, w, d, h, colour=None, seed=0):
    rnd = random.Random(seed)
    colour = colour or BUILDING_COLOURS[rnd.randrange(len(BUILDING_COLOURS))]
    children = [box("Roof", "#6b6f78", [0, h / 2 + 0.15, 0], [w + 0.3, 0.3, d + 0.3])]
    # The façade texture is one bay of one floor: a window every 4 m, a floor every 3.5 m.
    return obj(None, name, pos=[x, h / 2, z], comps=[c("BoxCollider", size=[w, h, d])],
               children=[box("Walls", colour, [0, 0, 0], [w, h, d], texture="facade", tile=[4, 3.5])] + children)


def tree(name, x, z, scale=1.0):
    s = scale
    return obj(None, name, pos=[x, 0, z], comps=[c("CapsuleCollider", radius=0.3 * s, height=3 * s, center=[0, 1.5 * s, 0])],
               children=[mesh("Tree", "models/tree.glb", "#ffffff", scale=[s, s, s])])


def lamp(name, x, z, facing=1):
    return obj(None, name, pos=[x, 0, z], children=[
        mesh("Pole", "cylinder", "#50555c", pos=[0, 2.5, 0], scale=[0.15, 5, 0.15]),
        box("Arm", "#50555c", [0.6 * facing, 5, 0], [1.3, 0.1, 0.15]),
        box("Lamp", "#fff6d0", [1.2 * facing, 4.9, 0], [0.5, 0.12, 0.3], emissive="#fff0b0")])


def beacon(colour="#ffd21a", height=14, radius=2.5):
    """The tall glowing column that shows where the current objective is; it fades away as the
    camera comes close, so parking in a bay does not put a wall of colour over the screen."""
    b = mesh("Beacon", "cylinder", rgb(colour, 0.35), pos=[0, height / 2, 0], scale=[radius, height, radius],
             emissive=colour, shadows=False)
    b["components"].append(c("BeaconFade"))
    return b


def bay_lines(w, d, colour="#ffd21a"):
    t = 0.2
    return obj(None, "BayLines", children=[
        box("L", colour, [-w / 2, 0.06, 0], [t, 0.03, d], shadows=False, emissive="#806000"),
        box("R", colour, [w / 2, 0.06, 0], [t, 0.03, d], shadows=False, emissive="#806000"),
        box("B", colour, [0, 0.06, -d / 2], [w, 0.03, t], shadows=False, emissive="#806000"),
        box("F", colour, [0, 0.06, d / 2], [w, 0.03, t], shadows=False, emissive="#806000")])


def marker(id, pos, comps=None, children=None, rot=None, colour="#ffd21a", show_beacon=True, collider=None, tag=None,
           beacon_at=None):
    """An objective marker: inactive until current, shown on the minimap, with a beacon. A marker
    completed through its children (rings, enemies) must have no other children: no beacon."""
    cs = ([collider] if collider else []) + (comps or []) + [c("MinimapMarker", color=rgb(colour), icon="star")]
    b = beacon(colour)
    if beacon_at:
        b["position"] = [beacon_at[0], b["position"][1], beacon_at[2]]
    kids = (children or []) + ([b] if show_beacon else [])
    return obj(id, id, active=False, tag=tag, pos=pos, rot=rot, comps=cs, children=kids)


def parking_marker(id, pos, size=(4.5, 3, 7), rot=None, into_dummy=False):
    return marker(id, pos, rot=rot, collider=c("BoxCollider", isTrigger=True, size=list(size), center=[0, 1.5, 0]),
                  comps=[c("CheckParkingSpot", parkInDummy=into_dummy)], children=[bay_lines(size[0], size[2])])


def water(name, pos, size, hazard=False):
    """A water surface; as a hazard, a solid volume up to just above the quay that claims land avatars."""
    comps = [c("WaterSurface", size=[size[0], size[1]], colour=rgb("#1f6f9a", 0.85))]
    children = [box("Bed", "#1b3e55", [0, -3, 0], [size[0], 0.5, size[1]], shadows=False)]
    if hazard:
        children.append(obj(None, "Hazard", pos=[0, -2.0, 0], comps=[
            c("BoxCollider", size=[size[0], 6.0, size[1]]), c("WaterScript", blast="template:explosion")]))
    return obj(None, name, pos=pos, comps=comps, children=children)


def hill(name, x, z, w, h, d, colour="#6f9a55"):
    # The collider is the same ellipsoid as the mesh, so what is seen is what is hit.
    return obj(None, name, pos=[x, 0, z], scale=[w, h * 2, d], comps=[c("MeshCollider", shape="sphere")], children=[
        mesh("Slope", "sphere", colour),
        mesh("Cap", "sphere", "#e8eef2", pos=[0, 0.42, 0], scale=[0.3, 0.17, 0.3])])


def runway(name, x, z0, z1, width=30, fence_from=120, fence_off=45):
    """A runway along z from z0 to z1 at x. Fences run along both sides `fence_off` metres from
    its centre line, from `fence_from` metres past its start (the apron and the taxi out stay
    open) to its end; the ends stay open for the climb-out and the roll-out."""
    length = z1 - z0
    kids = [box("Tarmac", "#45484e", [0, 0.03, 0], [width, 0.06, length], shadows=False, texture="asphalt", tile=8),
            box("EdgeL", LINE, [-width / 2 + 0.6, 0.07, 0], [0.4, 0.02, length], shadows=False),
            box("EdgeR", LINE, [width / 2 - 0.6, 0.07, 0], [0.4, 0.02, length], shadows=False)]
    for i in range(int(length // 30)):
        kids.append(box("Centre%d" % i, LINE, [0, 0.07, -length / 2 + 15 + i * 30], [0.6, 0.02, 12], shadows=False))
    for i in range(8):
        kids.append(box("Threshold%d" % i, LINE, [-width / 2 + 3 + i * (width - 6) / 7.0, 0.07, -length / 2 + 6],
                        [1.2, 0.02, 8], shadows=False))
    if fence_from is not None and fence_from < length:
        for side in (-1, 1):
            kids.append(airfield_fence("Fence%s" % ("L" if side < 0 else "R"), side * fence_off,
                                       -length / 2 + fence_from, length / 2, side))
    return obj(None, name, pos=[x, 0, (z0 + z1) / 2.0], children=kids)


def airfield_fence(name, x, z0, z1, outwards=1):
    """An airfield fence along z (in its parent's space): posts in 20 m stretches (tools/art),
    one see-through wire sheet and one collider over the whole line; the posts' tops lean
    towards `outwards` on x (+1 or -1), away from the runway."""
    length = z1 - z0
    n = max(1, int(round(length / 20.0)))
    posts = [mesh("Posts%d" % i, "models/airfield_fence.glb", "#ffffff", pos=[-length / 2 + (i + 0.5) * length / n, 0, 0],
                  scale=[length / n / 20.0, 1, 1], shadows=False) for i in range(n)]
    net = mesh("Wire", "box", rgb("#8c979c", 0.28), pos=[0, 1.0, 0], scale=[length, 1.9, 0.02], shadows=False)
    return obj(None, name, pos=[x, 0, (z0 + z1) / 2.0], rot=[0, 90 * outwards, 0],
               comps=[c("BoxCollider", size=[length, 2.2, 0.3], center=[0, 1.1, 0])], children=posts + [net])


def horizon(name, z=0, spread=1.0):
    """Land out to the horizon (tools/art): flat by the level, hills far off; `spread` scales it
    round its centre at z."""
    return mesh(name, "models/horizon_land.glb", "#ffffff", pos=[0, 0, z], scale=[spread, 1, spread], shadows=False)


def pieces(model, length, step, y=0.0):
    """Copies of a prop model (tools/art/props.py) end to end along x over `length`, centred on
    the origin, each stretched a little so they meet."""
    n = max(1, int(round(length / step)))
    return [mesh("Piece%d" % i, "models/%s.glb" % model, "#ffffff", pos=[-length / 2 + (i + 0.5) * length / n, y, 0],
                 scale=[length / n / step, 1, 1]) for i in range(n)]


def _line(name, x0, z0, x1, z1, model, step, height, thickness, y=0.0):
    """A prop model repeated along a straight line (along x or z) from (x0, z0) to (x1, z1) at
    height y, with one collider for the whole line."""
    along_z = abs(z1 - z0) > abs(x1 - x0)
    length = abs(z1 - z0) if along_z else abs(x1 - x0)
    return obj(None, name, pos=[(x0 + x1) / 2.0, y, (z0 + z1) / 2.0], rot=[0, 90, 0] if along_z else None,
               comps=[c("BoxCollider", size=[length, height, thickness], center=[0, height / 2, 0])],
               children=pieces(model, length, step))


def fence(name, x0, z0, x1, z1, y=0.0):
    """A railing fence along a straight line, 1.6 m high, in 3 m panels."""
    return _line(name, x0, z0, x1, z1, "fence_panel", 3.0, 1.8, 0.2, y)


def barriers(name, x0, z0, x1, z1):
    """A row of concrete road barriers along a straight line, 0.8 m high, 2 m each."""
    return _line(name, x0, z0, x1, z1, "road_barrier", 2.0, 0.8, 0.6)


def road_end(name, end, start, width=10, gap=0):
    """Barriers across a road's dead end at `end` (x, z), 1 m past the asphalt, facing `start`;
    `gap` metres in the middle stay open (a way off the road that a player can still take)."""
    (x, z), (sx, sz) = end, start
    along_x = abs(z - sz) >= abs(x - sx)  # the road runs along z: the barriers along x
    zz = z + (1 if z > sz else -1)
    xx = x + (1 if x > sx else -1)

    def row(label, a, b):
        return barriers(label, x + a, zz, x + b, zz) if along_x else barriers(label, xx, z + a, xx, z + b)
    if gap <= 0:
        return row(name, -width / 2, width / 2)
    return obj(None, name, children=[row(name + "L", -width / 2, -gap / 2), row(name + "R", gap / 2, width / 2)])