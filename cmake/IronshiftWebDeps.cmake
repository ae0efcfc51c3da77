# The third-party libraries of the browser build, as the same imported targets the desktop
# finds: Bullet and SQLite from the wasm prefix, the header-only libraries (json, glm, stb) from
# the machine's own headers, GL, OpenAL and the rest from emscripten itself.
if(NOT EXISTS "${IRONSHIFT_WEB_PREFIX}/lib/libBulletDynamics.a" OR NOT EXISTS "${IRONSHIFT_WEB_PREFIX}/lib/libsqlite3.a")
  message(FATAL_ERROR "no wasm Bullet/SQLite under ${IRONSHIFT_WEB_PREFIX}: run scripts/web.sh build")
endif()

# Only these folders of /usr/include: the rest is the desktop's C library.
set(_sysinc "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_sysinc}")
foreach(_dir nlohmann glm stb)
  if(NOT EXISTS "/usr/include/${_dir}")
    message(FATAL_ERROR "/usr/include/${_dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${_dir}" "${_sysinc}/${_dir}" SYMBOLIC)
endforeach()

function(_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARGN)
    set_target_properties(${name} PROPERTIES ${ARGN})
  endif()
endfunction()
_web_interface(nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES "${_sysinc}")
_web_interface(glm::glm INTERFACE_INCLUDE_DIRECTORIES "${_sysinc}")
_web_interface(Threads::Threads)
_web_interface(PkgConfig::EPOXY)
_web_interface(SQLite::SQLite3 INTERFACE_INCLUDE_DIRECTORIES "${IRONSHIFT_WEB_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${IRONSHIFT_WEB_PREFIX}/lib/libsqlite3.a")
_web_interface(PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES "${IRONSHIFT_WEB_PREFIX}/include/bullet")
foreach(_lib BulletSoftBody BulletDynamics BulletCollision LinearMath)
  target_link_libraries(PkgConfig::BULLET INTERFACE "${IRONSHIFT_WEB_PREFIX}/lib/lib${_lib}.a")
endforeach()
_web_interface(OpenAL::OpenAL INTERFACE_LINK_OPTIONS "-lopenal")

# stb's implementations, which the desktop takes from Debian's libstb.
set(_stb_c "${CMAKE_BINARY_DIR}/web-stb.c")
file(WRITE "${_stb_c}" "#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n"
  "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb/stb_truetype.h>\n"
  "#include <stb/stb_vorbis.h>\n")
add_library(ir_web_stb STATIC "${_stb_c}")
target_include_directories(ir_web_stb PUBLIC "${_sysinc}")
target_compile_options(ir_web_stb PRIVATE -w)
set(STB_LIB ir_web_stb)
set(STB_INCLUDE_DIR "${_sysinc}")

# Recast and Detour, when scripts/web_deps.sh could build them: the browser then navigates with
# the desktop's backend (platform/nav), else on its walkable grid.
set(IRONSHIFT_WEB_DETOUR OFF)
if(EXISTS "${IRONSHIFT_WEB_PREFIX}/lib/libDetourCrowd.a" AND EXISTS "${IRONSHIFT_WEB_PREFIX}/include/recastnavigation/DetourCrowd.h")
  set(IRONSHIFT_WEB_DETOUR ON)
  set(RECAST_INCLUDE_DIR "${IRONSHIFT_WEB_PREFIX}/include")
  foreach(_lib Recast Detour DetourCrowd)
    string(TOUPPER ${_lib} _var)
    set(${_var}_LIB "${IRONSHIFT_WEB_PREFIX}/lib/lib${_lib}.a")
  endforeach()
  message(STATUS "browser navigation: Recast and Detour")
else()
  message(STATUS "browser navigation: the walkable grid (no wasm Recast/Detour under ${IRONSHIFT_WEB_PREFIX})")
endif()
