# Writes the game's generated models (glTF 2.0 binary) and textures (PNG) into content/models/
# and content/textures/. Deterministic: a second run writes the same bytes.
#   python3 tools/art/make_art.py           write the files
#   python3 tools/art/make_art.py --check   exit 1 if a committed file differs from what would be written
#   python3 tools/art/make_art.py --out DIR write under DIR instead of content/
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cars  # noqa: E402
import files  # noqa: E402
import horizon  # noqa: E402
import machines  # noqa: E402
import props  # noqa: E402
import robot  # noqa: E402
import textures  # noqa: E402

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content"))


def outputs():
    out = {}
    for module in (robot, cars, machines, horizon, props):
        for name, build in sorted(module.MODELS.items()):
            out["models/%s.glb" % name] = files.glb(build().parts())
    for name, (w, h, pixels) in sorted(textures.TEXTURES.items()):
        out["textures/%s.png" % name] = files.png(w, h, pixels())
    return out


def main():
    args = sys.argv[1:]
    check = "--check" in args
    root = args[args.index("--out") + 1] if "--out" in args else CONTENT
    stale = files.sync(outputs(), root, check)
    if stale:
        print("make_art: committed art differs from what tools/art writes: " + ", ".join(stale), file=sys.stderr)
        print("make_art: run python3 tools/art/make_art.py and commit the result", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
