#!/bin/sh
# Builds the C libraries the game links (Bullet, SQLite, Recast and Detour) for WebAssembly from
# Debian's source packages, into a cache outside the checkout:
#   $IRONSHIFT_WEB_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/ironshift-web)/prefix
# A library already built for the same source version is kept, so a second run does nothing.
# Bullet and SQLite are the very versions the desktop build links. Recast and Detour are too when
# the machine's own suites can give their source whole; when they cannot (files missing from the
# archive), the newest version the further suites in IRONSHIFT_WEB_SUITES (default: sid) hold
# whole is built, and without any the browser keeps its walkable grid (platform/nav).
# Needs: emscripten, dpkg-dev, tcl (SQLite's single-file source is generated with tclsh), patch.
set -eu
cache="${IRONSHIFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ironshift-web}"
prefix="$cache/prefix"
jobs="${JOBS:-$(nproc)}"
mkdir -p "$cache/src" "$prefix/lib" "$prefix/include"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# Source entries for apt, made from the machine's own binary entries (deb -> deb-src).
enable_sources() {
  list=/etc/apt/sources.list.d/ironshift-web-src.sources
  apt-cache showsrc sqlite3 2>/dev/null | grep -q '^Package:' && return 0
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$list" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/ironshift-web-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
}

# The version of a Debian package installed here (what the desktop build links).
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }

# Source entries for further suites, in an apt configuration of the cache's own (the machine's
# sources stay as they are): the machine's first entry with its suites replaced.
extra_suites="${IRONSHIFT_WEB_SUITES:-sid}"
extra_apt() {
  echo "-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts=$cache/apt/etc" \
       "-o Dir::State::Lists=$cache/apt/lists -o Dir::Cache=$cache/apt/cache"
}
enable_extra_sources() {
  mkdir -p "$cache/apt/etc" "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk 'BEGIN { RS = ""; ORS = "\n" } NR == 1' /etc/apt/sources.list.d/debian.sources |
      sed -e 's/^Types: .*/Types: deb-src/' -e "s/^Suites: .*/Suites: $extra_suites/" > "$cache/apt/etc/extra.sources"
  elif [ -f /etc/apt/sources.list ]; then
    grep -m 1 '^deb ' /etc/apt/sources.list |
      awk -v suites="$extra_suites" '{ n = split(suites, s, " "); for (i = 1; i <= n; i++) { $1 = "deb-src"; $3 = s[i]; print } }' \
      > "$cache/apt/etc/extra.list"
  fi
  # shellcheck disable=SC2046
  apt-get $(extra_apt) update -qq
}

# Unpacks PKG version VERSION from its tarballs in the current folder without its .dsc (the one
# file the archive may lack): both tarballs checked against the sums of the source index, the
# Debian patches applied in their series' order. Prints the folder; fails when a file is
# missing or does not match.
unpack_tarballs() {
  pkg="$1" version="$2" apt_opts="$3"
  v=${version#*:}
  orig=$(ls "${pkg}_${v%-*}".orig.tar.* 2>/dev/null | head -n 1)
  deb=$(ls "${pkg}_${v}".debian.tar.* 2>/dev/null | head -n 1)
  [ -n "$orig" ] && [ -n "$deb" ] || return 1
  # shellcheck disable=SC2086
  apt-cache $apt_opts showsrc "$pkg" | awk -v v="$version" -v a="$orig" -v b="$deb" '
    /^Version:/ { ours = ($2 == v) } /^[^ ]/ { sums = 0 } /^Checksums-Sha256:/ { sums = ours; next }
    sums && ($3 == a || $3 == b) { print $1 "  " $3 }' > "$pkg.sha256"
  [ "$(wc -l < "$pkg.sha256")" -eq 2 ] && sha256sum --quiet -c "$pkg.sha256" >&2 || return 1
  rm -rf "$pkg.unpack" && mkdir "$pkg.unpack"
  tar -xf "$orig" -C "$pkg.unpack"
  top=$(ls "$pkg.unpack")
  tar -xf "$deb" -C "$pkg.unpack/$top"
  if [ -f "$pkg.unpack/$top/debian/patches/series" ]; then
    sed 's/#.*//' "$pkg.unpack/$top/debian/patches/series" | while read -r patch _; do
      [ -z "$patch" ] || patch -d "$pkg.unpack/$top" -p1 -s < "$pkg.unpack/$top/debian/patches/$patch" >&2 || exit 1
    done || return 1
  fi
  mv "$pkg.unpack/$top" "$pkg-$version" && rmdir "$pkg.unpack"
  echo "$pkg-$version"
}

# The newest version of PKG the further suites can give whole, unpacked; prints its folder.
fetch_elsewhere() {
  pkg="$1"
  enable_extra_sources >&2 || return 1
  for version in $(apt-cache $(extra_apt) showsrc "$pkg" | awk '/^Version:/ { print $2 }' | sort -rVu); do
    # shellcheck disable=SC2046
    apt-get $(extra_apt) source --download-only -qq "$pkg=$version" >/dev/null 2>&1 || true
    if dir=$(unpack_tarballs "$pkg" "$version" "$(extra_apt)"); then
      echo "$dir"
      return 0
    fi
    echo "web_deps: $pkg $version from $extra_suites is not whole; trying an older one" >&2
  done
  return 1
}

# Unpacks a source package (Debian patches applied) and prints its folder.
unpack() {
  pkg="$1"
  cd "$cache/src"
  dir=$(ls -d "$pkg"-*/ 2>/dev/null | head -n 1 || true)
  if [ -z "$dir" ]; then
    if apt-get source -qq "$pkg" >/dev/null 2>&1; then
      dir=$(ls -d "$pkg"-*/ | head -n 1)
    elif ! dir=$(fetch_elsewhere "$pkg"); then
      echo "web_deps: cannot get the source of $pkg" >&2
      return 1
    fi
  fi
  echo "$cache/src/${dir%/}"
}

stamp_ok() { [ -f "$prefix/.$1" ] && [ "$(cat "$prefix/.$1")" = "$2" ]; }

# Builds library NAME once for the installed version of the -dev package DEV from the source
# package SRC: BUILDER gets the unpacked source and an empty build folder and installs into
# $prefix; a stamp keeps the version built.
build_once() {
  name="$1" version=$(installed_version "$2")
  stamp_ok "$name" "$version" && return 0
  src=$(unpack "$3") || return 1
  b="$cache/build/$name"
  rm -rf "$b"
  mkdir -p "$b"
  "$4" "$src" "$b"
  echo "$version" > "$prefix/.$name"
  echo "${src##*/}" > "$prefix/.$name-source"
}

build_bullet() {
  src="$1" b="$2"
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON >/dev/null
  cmake --build "$b" -j "$jobs" --target LinearMath BulletCollision BulletDynamics BulletSoftBody >/dev/null
  cp "$b"/src/LinearMath/libLinearMath.a "$b"/src/BulletCollision/libBulletCollision.a \
     "$b"/src/BulletDynamics/libBulletDynamics.a "$b"/src/BulletSoftBody/libBulletSoftBody.a "$prefix/lib/"
  rm -rf "$prefix/include/bullet"
  mkdir -p "$prefix/include/bullet"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

build_sqlite() {
  src="$1" b="$2"
  # The single-file source is generated by native tools from the source tree.
  (cd "$b" && "$src/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=0 \
    -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$prefix/include/"
}

build_recast() {
  src="$1" b="$2"
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF >/dev/null
  cmake --build "$b" -j "$jobs" --target Recast Detour DetourCrowd >/dev/null
  cp "$b"/Recast/libRecast.a "$b"/Detour/libDetour.a "$b"/DetourCrowd/libDetourCrowd.a "$prefix/lib/"
  rm -rf "$prefix/include/recastnavigation"
  mkdir -p "$prefix/include/recastnavigation"
  cp "$src"/Recast/Include/*.h "$src"/Detour/Include/*.h "$src"/DetourCrowd/Include/*.h "$prefix/include/recastnavigation/"
}

enable_sources
build_once bullet libbullet-dev bullet build_bullet
build_once sqlite libsqlite3-dev sqlite3 build_sqlite
# Without Recast and Detour the browser still plays, on its walkable grid. (The subshell keeps
# stopping at the first failure: a condition around it would turn that off.)
set +e
(set -e; build_once recast librecast-dev recastnavigation build_recast)
recast=$?
set -e
[ "$recast" -eq 0 ] || echo "web_deps: no wasm Recast/Detour; the browser build navigates on its walkable grid" >&2
echo "$prefix"
