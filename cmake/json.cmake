# nlohmann's header-only JSON library (Debian's package nlohmann-json3-dev)
# as the interface target vl_json, for the programs that read JSON.
#
# The header is looked for on the build machine, also in a cross build: the
# Windows (mingw-w64) and Emscripten toolchains search only their own
# sysroots, and /usr/include must not reach their compilers, since its C
# library headers would stand in for theirs. So the nlohmann/ directory
# alone is copied into the build tree, and that copy is the only include
# directory the target adds.
find_path(VL_JSON_INCLUDE_DIR nlohmann/json.hpp
  PATHS /usr/include /usr/local/include
  NO_CMAKE_FIND_ROOT_PATH
  DOC "Directory that holds nlohmann/json.hpp (Debian's package nlohmann-json3-dev)")
if(NOT EXISTS "${VL_JSON_INCLUDE_DIR}/nlohmann/json.hpp")
  message(FATAL_ERROR "nlohmann/json.hpp, the JSON library that the programs read JSON with, was not found: "
    "install Debian's package nlohmann-json3-dev (apt-get install nlohmann-json3-dev), or give the directory "
    "that holds nlohmann/json.hpp with -DVL_JSON_INCLUDE_DIR=<dir>")
endif()
set(VL_JSON_COPY ${CMAKE_BINARY_DIR}/json-include)
file(COPY ${VL_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${VL_JSON_COPY})
add_library(vl_json INTERFACE)
target_include_directories(vl_json SYSTEM INTERFACE ${VL_JSON_COPY})
