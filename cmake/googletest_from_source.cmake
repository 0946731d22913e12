# GoogleTest and GoogleMock built from Debian's sources, for builds that cannot link Debian's
# libstdc++ binaries (libc++, wasm); its CMake files name them GTest::gtest and so on. Without threads on wasm: its threads need a worker build.
if(EMSCRIPTEN)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  # GoogleTest's own code is not ours to keep warning-free.
  target_compile_options(${lib} PRIVATE -w)
endforeach()
