# tinygltf for the web build, compiled from Debian's single header. Flock meshes carry no
# textures, so stb's image code is left out; the definitions are public so that every reader of
# the header sees the same declarations.
add_library(herding_tinygltf_web STATIC ${CMAKE_CURRENT_LIST_DIR}/tinygltf_web.cpp)
target_link_libraries(herding_tinygltf_web PUBLIC nlohmann_json::nlohmann_json)
target_compile_definitions(herding_tinygltf_web PUBLIC TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE
                                                       TINYGLTF_NO_EXTERNAL_IMAGE)
target_compile_options(herding_tinygltf_web PRIVATE -w)
add_library(TinyGLTF::TinyGLTF ALIAS herding_tinygltf_web)
