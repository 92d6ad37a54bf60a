# project_limit_exports(TARGET target MAP version-script ALLOWED regex WHAT text
#                       [REQUIRED name...] [HEADER file] [LABELS label...])
#   Links the shared library or module `target` with the linker version
#   script MAP, which keeps local every symbol it does not name, and adds the
#   CTest test `<target>_exports`. The test fails unless every symbol the
#   built file's dynamic symbol table defines matches ALLOWED, and unless it
#   defines each REQUIRED name and each function the C header HEADER
#   declares; its failure message calls the allowed symbols WHAT ("its
#   Node-API entry points").
include_guard(GLOBAL)

function(project_limit_exports)
  cmake_parse_arguments(ARG "" "TARGET;MAP;ALLOWED;WHAT;HEADER" "REQUIRED;LABELS" ${ARGN})
  target_link_options(${ARG_TARGET} PRIVATE "LINKER:--version-script=${ARG_MAP}")
  set_property(TARGET ${ARG_TARGET} APPEND PROPERTY LINK_DEPENDS ${ARG_MAP})
  add_test(NAME ${ARG_TARGET}_exports
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DFILE=$<TARGET_FILE:${ARG_TARGET}> "-DALLOWED=${ARG_ALLOWED}"
      "-DWHAT=${ARG_WHAT}" "-DREQUIRED=${ARG_REQUIRED}" "-DHEADER=${ARG_HEADER}"
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckExports.cmake)
  if(ARG_LABELS)
    set_tests_properties(${ARG_TARGET}_exports PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
