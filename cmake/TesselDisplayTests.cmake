# tessel_add_display_tests(TARGET target LABELS l1 [l2...] [ENVIRONMENT v1=x [v2=y...]] [EXCLUDE pattern])
# Registers every case of a GoogleTest program that opens windows as its own CTest test, run
# through testing/run-with-display.sh: an X server of its own for each where Xvfb is installed,
# else the display there is, one test at a time, else a skip (exit 77). The launcher is the
# target's emulator, so the cases are listed through it too (it runs a listing directly). Labelled
# tsan, it also runs under ThreadSanitizer, as tessel_add_test's suites do. EXCLUDE (a GoogleTest
# filter pattern) leaves out cases the caller registers itself, with the setting they need.
find_program(TESSEL_XVFB Xvfb)
function(tessel_add_display_tests)
  cmake_parse_arguments(ARG "" "TARGET;EXCLUDE" "LABELS;ENVIRONMENT" ${ARGN})
  # The log on stderr, as for every test (tessel_add_test).
  list(APPEND ARG_ENVIRONMENT TESSEL_LOG=stderr)
  set_property(TARGET ${ARG_TARGET} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/testing/run-with-display.sh)
  tessel_test_sanitizer_setup(${ARG_TARGET} "${ARG_LABELS}")
  set(filter)
  if(ARG_EXCLUDE)
    set(filter TEST_FILTER "-${ARG_EXCLUDE}")
  endif()
  gtest_discover_tests(${ARG_TARGET} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${filter})
  # Without Xvfb, the one display is shared: the launcher takes it in turn, and the lock keeps
  # CTest from starting tests that would only wait for it.
  set(lock "")
  if(NOT TESSEL_XVFB)
    set(lock " RESOURCE_LOCK virtual-display")
  endif()
  # Set by a script CTest reads after the discovered list, as in tessel_add_test: lists passed
  # through gtest_discover_tests' PROPERTIES lose all but their first item.
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_display.cmake")
  file(WRITE "${properties_file}"
    "foreach(test IN LISTS ${ARG_TARGET}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\" SKIP_RETURN_CODE 77\n"
    "    ENVIRONMENT \"${ARG_ENVIRONMENT}\"${lock})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
