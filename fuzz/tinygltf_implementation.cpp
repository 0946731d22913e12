// The glTF library built from its header into the fuzz targets, so the fuzzer sees and checks
// its code too; the other builds link Debian's shared library instead. CMake defines
// TINYGLTF_NO_STB_IMAGE for every file of the fuzz build: flock meshes never decode images.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
