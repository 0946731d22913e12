# Toolchain for WebAssembly builds with Debian's emscripten package (3.1.6: clang 14, libc++ 13,
# a frozen system-library cache, so no ports and nothing downloaded).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake ...
#
# On top of emscripten's own toolchain this
# - makes the host's header-only libraries (glm, nlohmann-json, CLI11, tinygltf's header, stb's
#   headers) visible through a folder of symlinks in the build tree. Adding /usr/include itself
#   would put the host's C library in front of emscripten's.
# - answers find_package() for glm, nlohmann_json and CLI11 with small config files in that folder
#   that point at the links, so the project's CMake files stay the same for every build.
# - compiles with exceptions (the JSON and file code catches) and links with a growing heap.
# - runs programs under node (tests, test discovery): `--no-experimental-fetch`, because node 20's
#   fetch makes emscripten's loader fail with "Failed to parse URL from ...wasm".
# - gives the link step NODE_PATH=/usr/share/nodejs, where emscripten's JS optimiser finds acorn.
#
# Programs that run under node and touch the real file system (test programs, the headless
# command) link with HERDING_NODE_PROGRAM_LINK_OPTIONS; a page in the browser does not want them.
# GoogleTest and tinygltf have no prebuilt wasm libraries: the project builds them from
# /usr/src/googletest (without pthreads) and from tiny_gltf.h when HERDING_DEPENDENCIES_FROM_SOURCE
# is on, which this file turns on.

set(HERDING_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "emscripten's installation")
set(HERDING_NODE node CACHE FILEPATH "node, which runs the programs built here")
set(CMAKE_CROSSCOMPILING_EMULATOR "${HERDING_NODE};--no-experimental-fetch"
    CACHE STRING "Runs a built program" FORCE)

include(${HERDING_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# libc++ 13 has only <experimental/coroutine>, which clang 14 calls deprecated.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -Wno-deprecated-experimental-coroutine")
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

set(HERDING_NODE_PROGRAM_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set(HERDING_DEPENDENCIES_FROM_SOURCE ON CACHE BOOL "Build GoogleTest and tinygltf from their sources")

# The folder of links. The toolchain file is read more than once (try_compile projects too); every
# reading writes the same files.
set(HERDING_HOST_HEADERS "${CMAKE_BINARY_DIR}/host_headers")
file(MAKE_DIRECTORY ${HERDING_HOST_HEADERS}/include)
foreach(entry glm nlohmann CLI tiny_gltf.h stb)
  if(EXISTS /usr/include/${entry} AND NOT EXISTS ${HERDING_HOST_HEADERS}/include/${entry})
    file(CREATE_LINK /usr/include/${entry} ${HERDING_HOST_HEADERS}/include/${entry} SYMBOLIC)
  endif()
endforeach()

# find_package(<name> CONFIG) finds <prefix>/lib/cmake/<name>/<name>Config.cmake.
function(herding_header_only_package package target)
  set(dir ${HERDING_HOST_HEADERS}/lib/cmake/${package})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/${package}Config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES\n"
       "    \"${HERDING_HOST_HEADERS}/include\")\n"
       "endif()\n"
       "set(${package}_FOUND TRUE)\n")
endfunction()
herding_header_only_package(glm glm::glm)
herding_header_only_package(nlohmann_json nlohmann_json::nlohmann_json)
herding_header_only_package(CLI11 CLI11::CLI11)

list(APPEND CMAKE_FIND_ROOT_PATH ${HERDING_HOST_HEADERS})
