# Node-API modules and node tests.
#
# project_add_node_module(NAME target SOURCES ... [LIBS ...] [OUTPUT_NAME name])
#   Builds `name.node` (default: the target name) against the installed
#   Node.js headers for Node-API version 8. The Node-API and libuv symbols are
#   left for node to provide when it loads the module. The module exports its
#   Node-API entry points only (node_module_exports.map), and the CTest test
#   `<target>_exports` checks that in the built file.
#
# project_add_node_test(NAME test FILE file.js [MODULES target...] [ENVIRONMENT VAR=value...])
#   Runs `node --test file.js` from CTest with the label `node`. Each module
#   target's path is handed to the test in the variable
#   <TARGET_IN_UPPER_CASE>_NODE (platform_sim -> PLATFORM_SIM_NODE).
#
# project_add_node_tests(PREFIX prefix [MODULES target...] [ENVIRONMENT VAR=value...])
#   One such test for each tests/*.test.js of the calling folder, named
#   <prefix>_<file name>_node.
include_guard(GLOBAL)
include(LimitedExports)

find_program(NODE_EXECUTABLE node REQUIRED)
find_path(NODE_INCLUDE_DIR node_api.h PATHS /usr/include/node /usr/local/include/node REQUIRED)

function(project_add_node_module)
  cmake_parse_arguments(ARG "" "NAME;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${ARG_NAME})
  endif()
  add_library(${ARG_NAME} MODULE ${ARG_SOURCES})
  set_target_properties(${ARG_NAME} PROPERTIES
    PREFIX ""
    SUFFIX ".node"
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden)
  target_include_directories(${ARG_NAME} SYSTEM PRIVATE ${NODE_INCLUDE_DIR})
  target_compile_definitions(${ARG_NAME} PRIVATE NAPI_VERSION=8)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
  # Hidden visibility leaves the standard library's template code exported;
  # the version script keeps everything but the entry points local.
  project_limit_exports(TARGET ${ARG_NAME} MAP ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/node_module_exports.map
    ALLOWED "^(napi_register_module_v1|node_api_module_get_api_version_v1)$" WHAT "its Node-API entry points"
    REQUIRED napi_register_module_v1 LABELS node)
endfunction()

function(project_add_node_test)
  cmake_parse_arguments(ARG "" "NAME;FILE" "MODULES;ENVIRONMENT" ${ARGN})
  set(env ${ARG_ENVIRONMENT})
  foreach(module IN LISTS ARG_MODULES)
    string(TOUPPER "${module}_NODE" var)
    list(APPEND env "${var}=$<TARGET_FILE:${module}>")
  endforeach()
  add_test(NAME ${ARG_NAME} COMMAND ${NODE_EXECUTABLE} --test ${ARG_FILE})
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS node ENVIRONMENT "${env}")
endfunction()

function(project_add_node_tests)
  cmake_parse_arguments(ARG "" "PREFIX" "MODULES;ENVIRONMENT" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.test.js)
  foreach(test_file IN LISTS test_files)
    get_filename_component(test_name ${test_file} NAME_WE)
    project_add_node_test(NAME ${ARG_PREFIX}_${test_name}_node FILE ${test_file}
      MODULES ${ARG_MODULES} ENVIRONMENT ${ARG_ENVIRONMENT})
  endforeach()
endfunction()
