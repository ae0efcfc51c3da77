#!/bin/sh
# The browser build.
#   scripts/web.sh build   installs what it needs (Debian packages), builds Bullet and SQLite for
#                          WebAssembly once per machine (cached outside the checkout, see
#                          scripts/web_deps.sh) and the game; the page is left in build/web/
#   scripts/web.sh         the same, then serves build/web/ on 127.0.0.1 and prints the address
#                          (PORT=8080 by default)
#   scripts/web.sh test    the build, then the browser tests in headless Chromium
set -eu
cd "$(dirname "$0")/.."
cmd="${1:-serve}"
export NODE_PATH=/usr/share/nodejs

install_packages() {
  ./scripts/setup.sh emscripten chromium node-ws tcl ccache
}

build() {
  install_packages
  JOBS="${JOBS:-$(nproc)}" ./scripts/web_deps.sh >/dev/null
  # The game's objects go through ccache when no launcher is chosen: WEB_CCACHE_DIR keeps them
  # where the caller wants them kept (CI: beside the cached wasm libraries).
  if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$PWD"
    [ -n "${WEB_CCACHE_DIR:-}" ] && export CCACHE_DIR="$WEB_CCACHE_DIR" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-2G}"
  fi
  cmake --preset web >/dev/null
  cmake --build --preset web -j "${JOBS:-$(nproc)}"
  echo "web: the page is in build/web/ ($(du -sh build/web | cut -f1))"
}

case "$cmd" in
  build) build ;;
  serve)
    build
    exec node scripts/web_serve.js build/web "${PORT:-8080}"
    ;;
  test)
    build
    exec node tests/web/run.js build/web
    ;;
  *) echo "usage: scripts/web.sh [build|serve|test]" >&2; exit 2 ;;
esac
