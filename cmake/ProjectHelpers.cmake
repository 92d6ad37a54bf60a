include(GoogleTest)

# project_add_gtest(NAME name SOURCES ... LIBS ... [LABELS ...])
# One test executable per folder keeps link times short; ctest sees every case.
function(project_add_gtest)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test file's own code runs a few times and is mostly GoogleTest macros,
  # whose optimisation is the larger part of its compile time. -Og (last on
  # the command line, so it wins) takes a quarter off building the tests; the
  # libraries under test keep the tree's flags.
  target_compile_options(${ARG_NAME} PRIVATE -Og)
  target_compile_definitions(${ARG_NAME} PRIVATE
    PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PROJECT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(labels cpp ${ARG_LABELS})
  if("tsan" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY PROJECT_TSAN_TEST_TARGETS ${ARG_NAME})
  endif()
  # The label list passes through several list expansions inside
  # gtest_discover_tests before it reaches set_tests_properties; escaped this
  # deep it arrives as one value, so every label is kept.
  string(REPLACE ";" "\\\\\\\\\\\\\\\\;" labels "${labels}")
  gtest_discover_tests(${ARG_NAME}
    PROPERTIES LABELS "${labels}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# project_put_trellgate_beside(target)
# The proxy coordinator looks for trellgate beside the running executable, so
# a test program that starts the test proxy gets its own copy, refreshed
# whenever the test is linked.
function(project_put_trellgate_beside target)
  add_dependencies(${target} trellgate)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:trellgate> $<TARGET_FILE_DIR:${target}>/trellgate)
endfunction()
