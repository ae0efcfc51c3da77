# The browser build: Debian's emscripten, with the wasm libraries scripts/web_deps.sh builds
# into the cache (Bullet, SQLite) on the search path.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(DEFINED ENV{IRONSHIFT_WEB_CACHE})
  set(IRONSHIFT_WEB_PREFIX "$ENV{IRONSHIFT_WEB_CACHE}/prefix")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(IRONSHIFT_WEB_PREFIX "$ENV{XDG_CACHE_HOME}/ironshift-web/prefix")
else()
  set(IRONSHIFT_WEB_PREFIX "$ENV{HOME}/.cache/ironshift-web/prefix")
endif()
set(IRONSHIFT_WEB_PREFIX "${IRONSHIFT_WEB_PREFIX}" CACHE PATH "wasm builds of the C libraries")
list(APPEND CMAKE_FIND_ROOT_PATH "${IRONSHIFT_WEB_PREFIX}")
