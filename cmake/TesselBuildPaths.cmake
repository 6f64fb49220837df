# tessel_target_build_paths(target NAME path [NAME path...])
# Gives a program the paths of this clone and its build tree it reads (sources, fixtures, built
# programs) as `const char NAME[]`, declared in a generated header included into each of the
# target's sources and defined in tessel_build_paths, one generated source for the whole tree that
# every such target links. As -D values, or as a definition in each target, those paths made
# compiles differ from clone to clone, so a fresh clone at another path missed the shared compiler
# cache on each of them; now the one source of the tree misses and every other compile is alike.
# A name means one path in the whole tree.
set(TESSEL_BUILD_PATHS_DIR "${PROJECT_BINARY_DIR}/tessel_build_paths")
add_library(tessel_build_paths STATIC "${TESSEL_BUILD_PATHS_DIR}/TesselBuildPaths.cpp")
file(GENERATE OUTPUT "${TESSEL_BUILD_PATHS_DIR}/TesselBuildPaths.cpp"
  CONTENT "$<JOIN:$<TARGET_GENEX_EVAL:tessel_build_paths,$<TARGET_PROPERTY:tessel_build_paths,TESSEL_BUILD_PATH_DEFINITIONS>>,$<SEMICOLON>\n>$<SEMICOLON>\n")

function(tessel_target_build_paths target)
  get_property(started TARGET ${target} PROPERTY TESSEL_BUILD_PATH_DECLARATIONS SET)
  if(NOT started)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths")
    file(GENERATE OUTPUT "${dir}/TesselBuildPaths.h"
      CONTENT "#pragma once\n$<JOIN:$<TARGET_PROPERTY:${target},TESSEL_BUILD_PATH_DECLARATIONS>,$<SEMICOLON>\n>$<SEMICOLON>\n")
    target_compile_options(${target} PRIVATE "SHELL:-include ${dir}/TesselBuildPaths.h")
    target_link_libraries(${target} PRIVATE tessel_build_paths)
  endif()
  while(ARGN)
    list(POP_FRONT ARGN name path)
    if(NOT path MATCHES "\\$<")
      cmake_path(NORMAL_PATH path)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY TESSEL_BUILD_PATH_DECLARATIONS "extern const char ${name}[]")
    get_property(known GLOBAL PROPERTY TESSEL_BUILD_PATH_${name} SET)
    if(NOT known)
      set_property(GLOBAL PROPERTY TESSEL_BUILD_PATH_${name} "${path}")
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
