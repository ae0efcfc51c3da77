#!/bin/sh
# Installs every Debian package Ironshift needs to build, test and play, when missing.
# Used by both README commands and by CI; safe to run again.
#   scripts/setup.sh [more packages]   also the packages named (the browser build names its own)
set -eu
PKGS="g++ cmake ninja-build pkg-config make git \
  googletest libgtest-dev libgmock-dev libbenchmark-dev \
  libbullet-dev librecast-dev libsdl2-dev libepoxy-dev libstb-dev \
  libgl1-mesa-dri libegl-mesa0 xvfb xauth \
  libfontconfig-dev fontconfig fonts-wqy-microhei libopenal-dev libopenal1 \
  openjdk-17-jdk-headless libsqlite3-dev nlohmann-json3-dev libglm-dev \
  clang python3 vorbis-tools appstream desktop-file-utils dpkg-dev file $*"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y --no-install-recommends $missing
fi
