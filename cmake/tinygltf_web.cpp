// The code of Debian's header-only tinygltf, for a build that cannot link its shared library.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
