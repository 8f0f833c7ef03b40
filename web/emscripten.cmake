# The web build, made with Emscripten:
#   emcmake cmake -S . -B build-web && cmake --build build-web --parallel 4
# Every program of the suite (vl_program) becomes a WebAssembly module of
# the site that web/CMakeLists.txt puts together in build-web/site/.

# Emscripten's JavaScript optimizer, run at every link, loads the parser
# acorn; Debian keeps node's packages in /usr/share/nodejs, where node does
# not look by itself, so every link runs with NODE_PATH naming it.
find_path(VL_NODE_MODULES acorn
  PATHS /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(VL_NODE_MODULES)
  set(vl_node_path ${VL_NODE_MODULES})
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    string(APPEND vl_node_path ":$ENV{NODE_PATH}")
  endif()
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${vl_node_path}")
endif()

# node runs the build's own tools (the page's manifest) and the tests of
# the modules.
find_program(VL_NODE NAMES node nodejs REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# A program as a module that the page loads beside the others: a factory
# function of its own name (vl6analyzer(...)) that makes a new instance,
# whose main the page calls once (callMain) on files it puts into the
# instance's file system (FS). The programs keep process-wide state, so
# the page makes a new instance for every run. exit() ends the instance
# and flushes its output; memory grows for large text dumps.
function(vl_web_program name)
  target_link_options(${name} PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=${name}
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=callMain,FS
    -sENVIRONMENT=web,worker,node)
  set_property(GLOBAL APPEND PROPERTY VL_PROGRAMS ${name})
endfunction()
