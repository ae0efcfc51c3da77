# Writes content/text/strings.json, the translation table, from strings.py.
# Run from anywhere: python3 tools/text/make_strings.py
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "content"))
from strings import TEXTS  # noqa: E402
import level_kit  # noqa: E402
import make_content  # noqa: E402


def mission_texts():
    """The levels' briefings and stories, as the level generator hands them to the table."""
    make_content.all_levels()
    return level_kit.MISSION_TEXTS

LANGUAGES = ["zh", "en"]
OUT = os.path.join(HERE, "..", "..", "content", "text", "strings.json")

if __name__ == "__main__":
    texts = dict(TEXTS)
    texts.update(mission_texts())
    table = {"languages": LANGUAGES,
             "texts": {k: dict(zip(LANGUAGES, v)) for k, v in sorted(texts.items())}}
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(json.dumps(table, indent=1, ensure_ascii=False) + "\n")
