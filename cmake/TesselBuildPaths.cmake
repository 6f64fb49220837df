# tessel_target_build_paths(target NAME path [NAME path...])
# Gives a program the paths of this clone and its build tree it reads (sources, fixtures, built
# programs) as `const char NAME[]`, defined in one generated source of the target and declared in
# a generated header included into each of its sources. As -D values those paths made every
# compile line of the target differ from clone to clone, so a fresh clone at another path missed
# the shared compiler cache everywhere; now only the one generated source misses. A name a static
# library defines this way is taken from the program where the program defines it too (the
# archive's member is then never pulled in).
function(tessel_target_build_paths target)
  get_property(started TARGET ${target} PROPERTY TESSEL_BUILD_PATH_DECLARATIONS SET)
  if(NOT started)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths")
    file(GENERATE OUTPUT "${dir}/TesselBuildPaths.h"
      CONTENT "#pragma once\n$<JOIN:$<TARGET_PROPERTY:${target},TESSEL_BUILD_PATH_DECLARATIONS>,$<SEMICOLON>\n>$<SEMICOLON>\n")
    file(GENERATE OUTPUT "${dir}/TesselBuildPaths.cpp"
      CONTENT "$<JOIN:$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},TESSEL_BUILD_PATH_DEFINITIONS>>,$<SEMICOLON>\n>$<SEMICOLON>\n")
    target_sources(${target} PRIVATE "${dir}/TesselBuildPaths.cpp")
    target_compile_options(${target} PRIVATE "SHELL:-include ${dir}/TesselBuildPaths.h")
  endif()
  while(ARGN)
    list(POP_FRONT ARGN name path)
    set_property(TARGET ${target} APPEND PROPERTY TESSEL_BUILD_PATH_DECLARATIONS "extern const char ${name}[]")
    set_property(TARGET ${target} APPEND PROPERTY TESSEL_BUILD_PATH_DEFINITIONS "const char ${name}[] = \"${path}\"")
  endwhile()
endfunction()
