# tessel_target_build_paths(target NAME path [NAME path...])
# Gives a program the paths of this clone and its build tree it reads (sources, fixtures, built
# programs) as `const char NAME[]`, defined in tessel_build_paths, one generated source for the
# whole tree that every such target links, and declared in its header TesselBuildPaths.h: part
# of the test programs' precompiled header, included into each source of any other target. As -D
# values, or as a definition in each target, those paths made compiles differ from clone to
# clone, so a fresh clone at another path missed the shared compiler cache on each of them; now
# the one source of the tree misses, and the header, which holds names only, is alike in every
# clone. A name means one path in the whole tree.
set(TESSEL_BUILD_PATHS_DIR "${PROJECT_BINARY_DIR}/tessel_build_paths")
add_library(tessel_build_paths STATIC "${TESSEL_BUILD_PATHS_DIR}/TesselBuildPaths.cpp")
target_include_directories(tessel_build_paths INTERFACE "${TESSEL_BUILD_PATHS_DIR}")
file(GENERATE OUTPUT "${TESSEL_BUILD_PATHS_DIR}/TesselBuildPaths.cpp"
  CONTENT "$<JOIN:$<TARGET_GENEX_EVAL:tessel_build_paths,$<TARGET_PROPERTY:tessel_build_paths,TESSEL_BUILD_PATH_DEFINITIONS>>,$<SEMICOLON>\n>$<SEMICOLON>\n")
file(GENERATE OUTPUT "${TESSEL_BUILD_PATHS_DIR}/TesselBuildPaths.h"
  CONTENT "#pragma once\n$<JOIN:$<TARGET_PROPERTY:tessel_build_paths,TESSEL_BUILD_PATH_DECLARATIONS>,$<SEMICOLON>\n>$<SEMICOLON>\n")

function(tessel_target_build_paths target)
  get_property(started TARGET ${target} PROPERTY TESSEL_BUILD_PATHS SET)
  if(NOT started)
    set_property(TARGET ${target} PROPERTY TESSEL_BUILD_PATHS ON)
    target_link_libraries(${target} PRIVATE tessel_build_paths)
    get_property(precompiled TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT precompiled STREQUAL "tessel_test_headers")
      target_compile_options(${target} PRIVATE "SHELL:-include \"${TESSEL_BUILD_PATHS_DIR}/TesselBuildPaths.h\"")
    endif()
  endif()
  while(ARGN)
    list(POP_FRONT ARGN name path)
    if(NOT path MATCHES "\\$<")
      cmake_path(NORMAL_PATH path)
    endif()
    get_property(known GLOBAL PROPERTY TESSEL_BUILD_PATH_${name} SET)
    if(NOT known)
      set_property(GLOBAL PROPERTY TESSEL_BUILD_PATH_${name} "${path}")
      set_property(TARGET tessel_build_paths APPEND PROPERTY TESSEL_BUILD_PATH_DECLARATIONS
        "extern const char ${name}[]")
      set_property(TARGET tessel_build_paths APPEND PROPERTY TESSEL_BUILD_PATH_DEFINITIONS
        "extern const char ${name}[] = \"${path}\"")
    else()
      get_property(known_path GLOBAL PROPERTY TESSEL_BUILD_PATH_${name})
      if(NOT known_path STREQUAL path)
        message(FATAL_ERROR "${target}: build path ${name} is \"${known_path}\" elsewhere, not \"${path}\"")
      endif()
    endif()
  endwhile()
endfunction()
