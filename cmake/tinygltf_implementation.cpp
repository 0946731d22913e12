// The one translation unit that holds tinygltf's code when it is built from its header.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
