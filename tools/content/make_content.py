# Writes the gameplay content: the shared templates, the animation assets, the twelve level
# templates and the "GamePlay" scene. Run from anywhere: python3 tools/content/make_content.py
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import armed_missions  # noqa: E402
import frame  # noqa: E402
import templates  # noqa: E402
import unarmed_missions  # noqa: E402
from lib import ROOT, write, write_template  # noqa: E402


def build_list():
    """Adds "GamePlay" to content/build.json, keeping every other entry as it is."""
    path = os.path.join(ROOT, "build.json")
    # The start-up scenes and "MainMenu" come first; they are written elsewhere.
    entries = json.load(open(path, encoding="utf-8")) if os.path.exists(path) else []
    mine = {"name": "GamePlay", "file": "scenes/GamePlay.json"}
    for i, e in enumerate(entries):
        if e.get("name") == "GamePlay":
            entries[i] = mine
            break
    else:
        entries.append(mine)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(entries, indent=1) + "\n")


def all_levels():
    """(root, wiring) of every mission, in index order."""
    built = unarmed_missions.levels() + armed_missions.levels()
    assert len(built) == frame.LEVEL_COUNT and armed_missions.FIRST == len(unarmed_missions.levels())
    return built


def main():
    templates.anim_assets()
    templates.templates()
    wiring = []
    for n, (root, wires) in enumerate(all_levels()):
        write_template("levels/level%d" % n, root)
        wiring.append(wires)
    frame.scene(wiring)
    build_list()


if __name__ == "__main__":
    main()
