# Writing the generated art: PNG images and glTF 2.0 binary models, byte for byte the same on
# every run (fixed JSON key order, rounded numbers, no time stamps).
import json
import os
import struct
import zlib


def png(width, height, pixels):
    """RGBA8 pixels, rows top to bottom, as a PNG file's bytes."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no row filter
        raw += pixels[y * width * 4:(y + 1) * width * 4]
    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def _r(v):
    return round(v, 4) + 0.0  # + 0.0 turns -0.0 into 0.0


def _weld(pos, nor, uvs, tris):
    """Vertices that agree in every attribute (after rounding) become one, so smooth surfaces
    share their corners: a quarter of the vertices to transform."""
    index, out_p, out_n, out_u, remap = {}, [], [], [], []
    for i in range(len(pos)):
        p = tuple(_r(x) for x in pos[i])
        n = tuple(_r(x) for x in nor[i])
        u = tuple(_r(x) for x in uvs[i]) if uvs else ()
        key = (p, n, u)
        if key not in index:
            index[key] = len(out_p)
            out_p.append(p)
            out_n.append(n)
            out_u.append(u)
        remap.append(index[key])
    return out_p, out_n, (out_u if uvs else []), [(remap[a], remap[b], remap[c]) for a, b, c in tris]


def glb(parts, texture=None):
    """A model from its parts: each (material, positions, normals, uvs, triangles) in the game's
    axes (x right, y up, z forward; triangles wind so cross(b - a, c - a) points outward).
    glTF's x points the other way, so x is mirrored and the winding reversed on the way out.
    material: dict(colour=(r, g, b, a), emissive=(r, g, b), textured=bool)."""
    bin_ = bytearray()
    views, accessors, meshes_prims, materials, mat_index = [], [], [], [], {}

    def add_view(data, target):
        while len(bin_) % 4:
            bin_.append(0)
        views.append({"buffer": 0, "byteOffset": len(bin_), "byteLength": len(data), "target": target})
        bin_.extend(data)
        return len(views) - 1

    def add_floats(rows, kind):
        data = b"".join(struct.pack("<%df" % len(r), *r) for r in rows)
        a = {"bufferView": add_view(data, 34962), "componentType": 5126, "count": len(rows), "type": kind}
        if kind == "VEC3":
            a["min"] = [min(r[i] for r in rows) for i in range(3)]
            a["max"] = [max(r[i] for r in rows) for i in range(3)]
        accessors.append(a)
        return len(accessors) - 1

    for material, pos, nor, uvs, tris in parts:
        if not tris:
            continue
        pos, nor, uvs, tris = _weld(pos, nor, uvs, tris)
        key = json.dumps(material, sort_keys=True)
        if key not in mat_index:
            m = {"pbrMetallicRoughness": {"baseColorFactor": [_r(x) for x in material["colour"]],
                                          "metallicFactor": 0.0, "roughnessFactor": 0.8}}
            if any(material.get("emissive", (0, 0, 0))):
                m["emissiveFactor"] = [_r(x) for x in material["emissive"]]
            if material.get("textured") and texture:
                m["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
            mat_index[key] = len(materials)
            materials.append(m)
        p = add_floats([(_r(-x), _r(y), _r(z)) for x, y, z in pos], "VEC3")
        n = add_floats([(_r(-x), _r(y), _r(z)) for x, y, z in nor], "VEC3")
        attrs = {"POSITION": p, "NORMAL": n}
        if any(any(c) for c in uvs):
            attrs["TEXCOORD_0"] = add_floats([(_r(u), _r(v)) for u, v in uvs], "VEC2")
        idx = b"".join(struct.pack("<3I", a, c, b) for a, b, c in tris)
        accessors.append({"bufferView": add_view(idx, 34963), "componentType": 5125, "count": len(tris) * 3,
                          "type": "SCALAR"})
        meshes_prims.append({"attributes": attrs, "indices": len(accessors) - 1, "material": mat_index[key]})
    doc = {"asset": {"version": "2.0", "generator": "tools/art"},
           "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
           "meshes": [{"primitives": meshes_prims}], "materials": materials,
           "buffers": [{"byteLength": len(bin_)}], "bufferViews": views, "accessors": accessors}
    if texture:
        doc["textures"] = [{"source": 0, "sampler": 0}]
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}]
        doc["images"] = [{"uri": texture}]
    j = json.dumps(doc, separators=(",", ":")).encode()
    while len(j) % 4:
        j += b" "
    while len(bin_) % 4:
        bin_.append(0)
    total = 12 + 8 + len(j) + 8 + len(bin_)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(j), 0x4E4F534A) + j +
            struct.pack("<II", len(bin_), 0x004E4942) + bytes(bin_))


def sync(outputs, root, check):
    """Writes each file of outputs (path relative to root -> bytes) that differs from what is on
    disk; with check, writes nothing and returns the paths that differ."""
    stale = []
    for rel, data in sorted(outputs.items()):
        path = os.path.join(root, rel)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return stale
