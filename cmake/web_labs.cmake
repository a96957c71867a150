# The labs for a browser tab (web-labs/): when emscripten is installed, its
# own CMake build in <build>/web-labs is part of this build, and the pages
# land in <build>/share/<package>/web/labs/ as an install puts them. The 8x8
# and stroked font table comes from this build's native tool.
find_program(WEB_LABS_EMCC em++)
set(WEB_LABS_OUT ${CMAKE_BINARY_DIR}/share/${PACKAGE_NAME}/web/labs)
if(NOT WEB_LABS_EMCC)
  message(STATUS "emscripten (em++) not found: the web labs are left out of this build (apt-get install emscripten)")
  return()
endif()

get_filename_component(emcc_real ${WEB_LABS_EMCC} REALPATH)
get_filename_component(emscripten_root ${emcc_real} DIRECTORY)
set(WEB_LABS_TOOLCHAIN ${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${WEB_LABS_TOOLCHAIN})
  message(STATUS "emscripten's toolchain file ${WEB_LABS_TOOLCHAIN} is missing: the web labs are left out of this build")
  return()
endif()

# Debian's emscripten finds its JavaScript modules (acorn) in
# /usr/share/nodejs, which only Debian's own node searches by itself.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
include(ExternalProject)
ExternalProject_Add(web_labs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/web-labs
  BINARY_DIR ${CMAKE_BINARY_DIR}/web-labs
  CMAKE_COMMAND ${web_env} ${CMAKE_COMMAND}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${WEB_LABS_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}
    -DGFX_FONT_DATA=${CMAKE_BINARY_DIR}/platform/gfx/gfx_font_data.cpp
    -DWEB_LABS_OUT=${WEB_LABS_OUT}
    -DPACKAGE_NAME=${PACKAGE_NAME}
    -DPACKAGE_VERSION=${PROJECT_VERSION}
    -DWERROR=${WERROR}
  BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 4
  # The sources are the main tree's: the sub-build looks at them every time.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS gfx_font_data
  USES_TERMINAL_BUILD OFF)
