# tessel_bundle_beside(target): the resource bundle beside a program, as a host carries it, in the
# folder the program is built into (its RUNTIME_OUTPUT_DIRECTORY, else the calling directory's).
# One target per such folder makes the link: programs of one folder linked at once would otherwise
# race to make it ("File exists"), and the example programs of several source folders share one.
# The link is made once: remade at every build, it would be missing for a moment while a program of
# the folder runs (a test building the examples as the README does while other tests run them).
function(tessel_bundle_beside target)
  get_target_property(output_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT output_dir)
    set(output_dir "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  file(RELATIVE_PATH folder "${CMAKE_BINARY_DIR}" "${output_dir}")
  string(MAKE_C_IDENTIFIER "${folder}" folder)
  set(link_target TesselBundleLink_${folder})
  if(NOT TARGET ${link_target})
    set(link ${output_dir}/TesselSDKResources.bundle)
    add_custom_command(OUTPUT ${link}
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_PROPERTY:TesselSDKResources,BUNDLE_DIR> ${link}
      VERBATIM)
    add_custom_target(${link_target} DEPENDS ${link})
    add_dependencies(${link_target} TesselSDKResources)
  endif()
  add_dependencies(${target} ${link_target})
endfunction()
