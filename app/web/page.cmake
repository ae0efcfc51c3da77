# The browser page: ironshift.js + ironshift.wasm, the content as one preloaded package
# (ironshift.data), and the page's own files, all in IRONSHIFT_WEB_PAGE_DIR (build/web).
set(IRONSHIFT_WEB_PAGE_DIR "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "where the page is written")
add_executable(ironshift ${CMAKE_CURRENT_SOURCE_DIR}/web_main.cpp)
target_link_libraries(ironshift PRIVATE ir_app SQLite::SQLite3)
set_target_properties(ironshift PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${IRONSHIFT_WEB_PAGE_DIR} SUFFIX ".js")
# Content files that only the tools and tests read stay out of the package.
set(_content "${CMAKE_SOURCE_DIR}/content")
target_link_options(ironshift PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sTOTAL_STACK=5242880 -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  # htons and ntohs: the socket library's JavaScript needs them from the C library.
  "-sEXPORTED_FUNCTIONS=['_main','_ironshift_host_message','_ironshift_sync_now','_ironshift_object_position','_ironshift_safe_area','_malloc','_free','_htons','_ntohs']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS','ccall','UTF8ToString','allocateUTF8','addRunDependency','removeRunDependency','ENV']"
  "SHELL:--preload-file ${_content}@/content" "SHELL:--exclude-file ${_content}/test"
  "SHELL:--exclude-file ${_content}/test-assets")
set_property(TARGET ironshift APPEND PROPERTY LINK_DEPENDS "${_content}/build.json")
# Which navigation the page was linked with, for the browser tests: the desktop's Detour when
# scripts/web_deps.sh could build it for wasm, else the walkable grid.
if(IRONSHIFT_WEB_DETOUR)
  file(WRITE ${IRONSHIFT_WEB_PAGE_DIR}/navigation.txt "detour\n")
else()
  file(WRITE ${IRONSHIFT_WEB_PAGE_DIR}/navigation.txt "grid\n")
endif()
foreach(_f index.html page.js)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/web/${_f} ${IRONSHIFT_WEB_PAGE_DIR}/${_f} COPYONLY)
endforeach()
