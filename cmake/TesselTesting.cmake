include(GoogleTest)

# GoogleTest and the standard headers most tests include make up most of the lines a test source
# compiles; parsed once per tree into one precompiled header, which every test program reuses.
# Its compile options are every test's (the warnings, GoogleTest's definitions, -pthread, which
# the pkg-config flags of some libraries bring), as GCC refuses a header precompiled otherwise. It
# holds the build paths' declarations too (TesselBuildPaths.cmake): a header included into a
# source before the precompiled one would keep GCC from using it.
function(tessel_target_test_headers target)
  if(NOT TARGET tessel_test_headers)
    set(source "${PROJECT_BINARY_DIR}/tessel_test_headers/TestHeaders.cpp")
    file(GENERATE OUTPUT "${source}" CONTENT "// The precompiled test headers are made beside this source.\n")
    add_library(tessel_test_headers OBJECT "${source}")
    target_link_libraries(tessel_test_headers PRIVATE GTest::gtest tessel_build_paths)
    tessel_target_warnings(tessel_test_headers)
    target_compile_options(tessel_test_headers PRIVATE -pthread)
    # Made for test programs, which are compiled as position-independent executables (-fPIE): an
    # object library would be compiled -fPIC, and GCC uses no header precompiled otherwise.
    set_target_properties(tessel_test_headers PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(tessel_test_headers PRIVATE $<$<BOOL:${CMAKE_POSITION_INDEPENDENT_CODE}>:-fPIE>)
    target_precompile_headers(tessel_test_headers PRIVATE
      <gtest/gtest.h> <algorithm> <atomic> <chrono> <cmath> <filesystem> <fstream> <functional>
      <map> <memory> <mutex> <optional> <set> <sstream> <string> <thread> <vector>
      <TesselBuildPaths.h>)
  endif()
  target_compile_options(${target} PRIVATE -pthread)
  target_link_libraries(${target} PRIVATE tessel_build_paths)
  target_precompile_headers(${target} REUSE_FROM tessel_test_headers)
endfunction()

# tessel_add_test(NAME target LABELS l1 [l2...] SOURCES s1... [LIBS lib...] [COST seconds])
# Builds one GoogleTest executable and registers every test case as its own CTest test (one
# process per test: the editor has process-wide singletons), carrying the given labels
# (cpu, gpu, ui, gtk, net, slow; tsan marks a concurrency suite that also runs under ThreadSanitizer).
# COST, the seconds every case of the suite takes, makes a run with no timings of its own start
# the suite's cases first instead of ending on them; CTest averages it with the measured time, so
# give it only to a suite each of whose cases takes that long.
# tessel_test_sanitizer_setup(target "labels"): ThreadSanitizer's suppressions compiled into the
# test program of that build; a suite labelled tsan gathered in one target, so that the
# ThreadSanitizer run of CI builds only them.
function(tessel_test_sanitizer_setup target labels)
  if(TESSEL_SANITIZE STREQUAL "thread")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/testing/sanitizers/TsanDefaultSuppressions.cpp)
  endif()
  if("tsan" IN_LIST labels)
    if(NOT TARGET tessel_tsan_tests)
      add_custom_target(tessel_tsan_tests)
    endif()
    add_dependencies(tessel_tsan_tests ${target})
  endif()
endfunction()

function(tessel_add_test)
  cmake_parse_arguments(ARG "" "NAME;COST" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  tessel_target_warnings(${ARG_NAME})
  tessel_target_test_headers(${ARG_NAME})
  tessel_test_sanitizer_setup(${ARG_NAME} "${ARG_LABELS}")
  # Parameter values stay out of the names: CTest keeps its timings by name up to the first
  # space, so a case named with "  # GetParam() = ..." never had its cost read back and started
  # last in every run, and values that print pointers renamed the case at every link.
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  # Labels are set by a script that CTest reads after the discovered list: passed through
  # gtest_discover_tests' PROPERTIES, every label after the first was taken for a property name
  # and lost. Mesa's on-disk shader cache is off for every test: with it a GPU test's timing and
  # compile counts would depend on earlier runs, and its writer thread, still alive at exit,
  # crashes LeakSanitizer's tracer under the sanitizer build. The log goes to stderr, where CTest
  # keeps it beside the test's output, not to files under the home folder; a test of where a
  # program's log goes sets TESSEL_LOG for the program it runs.
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_labels.cmake")
  set(cost "")
  if(ARG_COST)
    set(cost " COST ${ARG_COST}")
  endif()
  file(WRITE "${labels_file}"
    "foreach(test IN LISTS ${ARG_NAME}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\"\n"
    "    ENVIRONMENT \"MESA_SHADER_CACHE_DISABLE=true;TESSEL_LOG=stderr\"${cost})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()
