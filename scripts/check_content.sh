#!/bin/sh
# Regenerates the generated content (gameplay templates and scene, front-end scenes, sounds,
# music, the translation table) in a scratch copy of the tree and fails when any file differs
# from the committed one, so the JSON under content/ is always what the generators write. The
# models and textures are checked by the content tests (tests/content/art_test.cpp); the
# application icons are checked here.
set -eu
cd "$(dirname "$0")/.."
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -R tools content "$scratch/"
python3 "$scratch/tools/content/make_content.py"
python3 "$scratch/content/scenes/make_front_end_scenes.py"
python3 "$scratch/tools/make_sounds.py" >/dev/null
python3 "$scratch/tools/make_music.py"
python3 "$scratch/tools/text/make_strings.py"
PYTHONDONTWRITEBYTECODE=1 python3 tools/icons/make_icons.py --check
find "$scratch/content" -name __pycache__ -prune -exec rm -rf {} +
if ! diff -r -q content "$scratch/content"; then
  echo "check_content: the files above differ from what the generators write;" >&2
  echo "edit the generator scripts, run them, and commit what they write" >&2
  exit 1
fi
echo "check_content: generated content matches the generators"
