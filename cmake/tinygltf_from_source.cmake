# tinygltf built from Debian's single header, for builds that cannot link Debian's libtinygltf.so
# (libc++, wasm). Flock meshes carry no textures and the loader skips images, so the library is
# built without stb's image code; the definitions are public so every reader of the header sees
# the same declarations.
add_library(herding_tinygltf STATIC ${PROJECT_SOURCE_DIR}/cmake/tinygltf_implementation.cpp)
target_link_libraries(herding_tinygltf PUBLIC nlohmann_json::nlohmann_json)
target_compile_definitions(herding_tinygltf PUBLIC TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE
                                                   TINYGLTF_NO_EXTERNAL_IMAGE)
# The header is not ours; its warnings are not ours to fix.
target_compile_options(herding_tinygltf PRIVATE -w)
add_library(TinyGLTF::TinyGLTF ALIAS herding_tinygltf)
