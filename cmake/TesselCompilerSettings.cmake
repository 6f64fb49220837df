# Project-wide compiler settings.
# The imaging kernels fix every result to the bit and the order of evaluation, so floating point
# contraction (fused multiply-add) and -ffast-math stay off everywhere.
add_compile_options(-Wall -Wextra -ffp-contract=off)
# GCC marks the statics of inline functions and templates STB_GNU_UNIQUE, which the loader never
# unloads: a plugin holding the archives could then not be let go by dlclose. Plain weak symbols
# instead (clang makes no others).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-gnu-unique)
endif()

# Applies the stricter warning set to a target of ours (not to generated or third-party code).
function(tessel_target_warnings target)
  target_compile_options(${target} PRIVATE -Wshadow=local -Wpointer-arith -Wvla)
endfunction()

# The standard headers our larger libraries include make up most of the lines a library source
# compiles; parsed once per tree into one precompiled header, which those libraries reuse. Its
# compile options are theirs (a library with other options or definitions could not use it).
# Only in the sanitizer trees, which are never installed: what GCC emits from a precompiled header
# depends on the folder it was built in (the order of an object's debug location lists), and the
# archives of two builds of one commit in two folders must be the same bytes.
function(tessel_target_library_headers target)
  if(NOT TESSEL_SANITIZE)
    return()
  endif()
  if(NOT TARGET tessel_library_headers)
    set(source "${PROJECT_BINARY_DIR}/tessel_library_headers/LibraryHeaders.cpp")
    file(GENERATE OUTPUT "${source}" CONTENT "// The precompiled library headers are made beside this source.\n")
    add_library(tessel_library_headers OBJECT "${source}")
    tessel_target_warnings(tessel_library_headers)
    target_precompile_headers(tessel_library_headers PRIVATE
      <algorithm> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstring> <deque>
      <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view> <thread>
      <unordered_map> <variant> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM tessel_library_headers)
endfunction()

# Programs link with lld where it is installed: the test programs link the same large static
# libraries again and again, which GNU ld takes several times longer to do.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TESSEL_HAVE_LLD)
if(TESSEL_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
