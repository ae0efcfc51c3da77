#!/bin/sh
# Installs a build (default build/release) into a fresh prefix, validates the installed desktop
# entry and AppStream metainfo, plays mission 0 headless with the autopilot from a folder that is
# neither the checkout nor the prefix, then makes the Debian package and checks that it depends
# on runtime libraries only. Used by test.sh.
set -eu
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/release}")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
app=org.ironshift.Ironshift
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/share/applications/$app.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null
for size in 32 48 64 128 256; do
  test -f "$prefix/share/icons/hicolor/${size}x$size/apps/$app.png"
done
mkdir "$scratch/elsewhere"
if ! (cd "$scratch/elsewhere" && env -u IRONSHIFT_CONTENT ALSOFT_DRIVERS=null "$prefix/bin/ironshift" \
  --headless --level 0 --autopilot --offline --save-dir "$scratch/save" >"$scratch/play.log" 2>&1); then
  cat "$scratch/play.log" >&2
  echo "check_install: the installed game did not win mission 0" >&2
  exit 1
fi
echo "check_install: installed game won mission 0 from another folder"

(cd "$build" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; exit 1; }
deb="$(ls "$scratch"/deb/*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "check_install: $(basename "$deb") depends on: $depends"
if echo "$depends" | grep -Eq -- '-dev|jdk|jre|gtest|gmock|benchmark'; then
  echo "check_install: the package depends on more than runtime libraries" >&2
  exit 1
fi
