# Low-poly geometry for the generated models: everything is a loft, rings of points joined by
# quads, with smooth normals along curved surfaces and flat caps. A model collects its faces by
# material; the loft asks a function for each quad's material, so one surface can carry a
# livery stripe or turn from glass to roof.
import math


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _norm(a):
    l = math.sqrt(_dot(a, a))
    return (a[0] / l, a[1] / l, a[2] / l) if l > 1e-12 else (0.0, 1.0, 0.0)


def _mean(points):
    n = float(len(points))
    return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n, sum(p[2] for p in points) / n)


class Model:
    """Faces grouped by material: material name -> [positions, normals, uvs, triangles]."""

    def __init__(self, palette):
        self.palette = palette
        self.groups = {}

    def _group(self, material):
        return self.groups.setdefault(material, [[], [], [], []])

    def triangle_fan(self, material, points, normal, uv=(0.0, 0.0)):
        """A flat convex polygon; `points` are flipped if they wind against `normal`."""
        pos, nor, uvs, tris = self._group(material)
        if _dot(_cross(_sub(points[1], points[0]), _sub(points[2], points[0])), normal) < 0:
            points = list(reversed(points))
        base = len(pos)
        for p in points:
            pos.append(p)
            nor.append(normal)
            uvs.append(uv)
        for i in range(1, len(points) - 1):
            tris.append((base, base + i, base + i + 1))

    def quad(self, material, corners, normals, uv_corners=None, outward=None):
        pos, nor, uvs, tris = self._group(material)
        a, b, c, d = corners
        face = _cross(_sub(b, a), _sub(d, a))
        if outward is not None and _dot(face, outward) < 0:
            corners, normals = corners[::-1], normals[::-1]
            uv_corners = uv_corners[::-1] if uv_corners else None
        base = len(pos)
        for i in range(4):
            pos.append(corners[i])
            nor.append(normals[i])
            uvs.append(uv_corners[i] if uv_corners else (0.0, 0.0))
        tris.append((base, base + 1, base + 2))
        tris.append((base, base + 2, base + 3))

    def loft(self, rings, material, closed=True, caps=True, smooth=True):
        """Joins equal-length rings of points. `material` is a name or a function of a quad's
        centre and outward normal. Faces turn away from the ring centres (convex sections)."""
        pick = material if callable(material) else (lambda centre, normal: material)
        n = len(rings[0])
        seg = n if closed else n - 1
        centres = [_mean(r) for r in rings]
        faces = {}
        for i in range(len(rings) - 1):
            for j in range(seg):
                a, b = rings[i][j], rings[i][(j + 1) % n]
                c, d = rings[i + 1][(j + 1) % n], rings[i + 1][j]
                f = _cross(_sub(b, a), _sub(d, a))
                if _dot(f, f) < 1e-14:
                    f = _cross(_sub(c, b), _sub(a, b))
                mid = _mean([a, b, c, d])
                out = _sub(mid, _mean([centres[i], centres[i + 1]]))
                if _dot(f, out) < 0:
                    f = (-f[0], -f[1], -f[2])
                faces[(i, j)] = (_norm(f), out)
        vertex_normal = {}
        if smooth:
            for (i, j), (fn, _) in faces.items():
                for key in ((i, j), (i, (j + 1) % n), (i + 1, j), (i + 1, (j + 1) % n)):
                    s = vertex_normal.get(key, (0.0, 0.0, 0.0))
                    vertex_normal[key] = _add(s, fn)
        for (i, j), (fn, out) in faces.items():
            keys = [(i, j), (i, (j + 1) % n), (i + 1, (j + 1) % n), (i + 1, j)]
            corners = [rings[k][l] for k, l in keys]
            normals = [_norm(vertex_normal[k]) if smooth else fn for k in keys]
            self.quad(pick(_mean(corners), fn), corners, normals, outward=out)
        if caps and closed:
            for end, other in ((0, 1), (len(rings) - 1, len(rings) - 2)):
                normal = _norm(_sub(centres[end], centres[other]))
                self.triangle_fan(pick(centres[end], normal), rings[end], normal)

    def parts(self):
        return [(self.palette[m], g[0], g[1], g[2], g[3]) for m, g in sorted(self.groups.items()) if g[3]]

    def add(self, other, offset=(0.0, 0.0, 0.0)):
        """Copies another model's faces (same palette names) into this one, moved by `offset`."""
        for material, (pos, nor, uvs, tris) in sorted(other.groups.items()):
            dst = self._group(material)
            base = len(dst[0])
            dst[0].extend(_add(p, offset) for p in pos)
            dst[1].extend(nor)
            dst[2].extend(uvs)
            dst[3].extend((a + base, b + base, c + base) for a, b, c in tris)
        return self

    def split(self, panel_of):
        """Cuts the model into panels along its faces: `panel_of(centre)` names the panel each
        triangle goes to. Returns name -> Model; put back together they are this model."""
        out = {}
        for material, (pos, nor, uvs, tris) in sorted(self.groups.items()):
            for tri in tris:
                name = panel_of(_mean([pos[i] for i in tri]))
                dst = out.setdefault(name, Model(self.palette))._group(material)
                base = len(dst[0])
                for i in tri:
                    dst[0].append(pos[i])
                    dst[1].append(nor[i])
                    dst[2].append(uvs[i])
                dst[3].append((base, base + 1, base + 2))
        return out


# --- sections ------------------------------------------------------------------------------------

def _superellipse(a, b, e, t):
    c, s = math.cos(t), math.sin(t)
    return (a * math.copysign(abs(c) ** (2.0 / e), c), b * math.copysign(abs(s) ** (2.0 / e), s))


def ring(axis, centre, half_u, half_v, segments=16, squareness=2.0, start=0.0):
    """A closed section around `axis` ('x', 'y' or 'z') through `centre`: an ellipse for
    squareness 2, a rounded rectangle as it grows. u, v: (y, z) for x, (x, z) for y, (x, y) for z."""
    out = []
    for k in range(segments):
        t = start + 2 * math.pi * k / segments
        u, v = _superellipse(half_u, half_v, squareness, t)
        cx, cy, cz = centre
        if axis == "x":
            out.append((cx, cy + u, cz + v))
        elif axis == "y":
            out.append((cx + u, cy, cz + v))
        else:
            out.append((cx + u, cy + v, cz))
    return out


def box(model, material, lo, hi):
    """An axis-aligned box from corner `lo` to corner `hi`, flat-shaded."""
    cx, cy = (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2
    rings = [[(lo[0], lo[1], z), (hi[0], lo[1], z), (hi[0], hi[1], z), (lo[0], hi[1], z)] for z in (lo[2], hi[2])]
    del cx, cy
    model.loft(rings, material, smooth=False)


def tube(model, material, axis, a, b, radius_a, radius_b=None, segments=12, squareness=2.0, caps=True,
         radius_v=None):
    """A round (or rounded-square) tube from point `a` to point `b` along an axis."""
    rb = radius_a if radius_b is None else radius_b
    va = radius_a if radius_v is None else radius_v
    vb = rb * (va / radius_a)
    model.loft([ring(axis, a, radius_a, va, segments, squareness), ring(axis, b, rb, vb, segments, squareness)],
               material, caps=caps, smooth=True)


def ellipsoid(model, material, centre, radii, segments=12, stacks=8, axis="y"):
    """An ellipsoid from stacked rings along an axis (poles closed by tiny rings)."""
    rings = []
    ax = {"x": 0, "y": 1, "z": 2}[axis]
    others = [i for i in range(3) if i != ax]
    for s in range(stacks + 1):
        phi = -math.pi / 2 + math.pi * s / stacks
        r = max(math.cos(phi), 0.02)
        c = list(centre)
        c[ax] += radii[ax] * math.sin(phi)
        rings.append(ring(axis, tuple(c), radii[others[0]] * r, radii[others[1]] * r, segments))
    model.loft(rings, material, caps=True, smooth=True)


def stations(model, material, axis, sections, segments=16, caps=True, smooth=True):
    """A loft through (position along axis, centre u, centre v, half u, half v, squareness)."""
    rings = []
    for s, cu, cv, hu, hv, e in sections:
        centre = {"x": (s, cu, cv), "y": (cu, s, cv), "z": (cu, cv, s)}[axis]
        rings.append(ring(axis, centre, hu, hv, segments, e))
    model.loft(rings, material, caps=caps, smooth=smooth)


def arc_band(model, material, centre, radius, thickness, width, a0, a1, segments=8, side=1.0):
    """A flat band bent round the x axis (a wheel arch): angles a0..a1 from +z towards +y."""
    rings = []
    for k in range(segments + 1):
        t = a0 + (a1 - a0) * k / segments
        dy, dz = math.sin(t), math.cos(t)
        pts = []
        for r, x in ((radius, 0), (radius + thickness, 0), (radius + thickness, width * side), (radius, width * side)):
            pts.append((centre[0] + x, centre[1] + dy * r, centre[2] + dz * r))
        rings.append(pts)
    model.loft(rings, material, smooth=False)


def mirror_x(points):
    return [(-x, y, z) for x, y, z in points]
