# What `cmake --install` puts under the prefix, for hosts built outside the tree:
#   lib/libQopLite.a, lib/libTesselSDK.a (the editor, the platform stand-ins, zip reading: one
#   archive, so the libraries that name each other resolve in one pass), lib/libTesselScript.a
#   (the script player) and, with SDL2, lib/libTesselWindow.a (the desktop window);
#   include/tessel/ (every header of those, at its in-tree path below its include root, and
#   TesselSDKFoundation/QZInstalledLayout.h, the bundle's full path and its place from there, and the made
#   TesselSDK/TesselVersion.h);
#   share/tessel/TesselSDKResources.bundle and lsan-suppressions.txt; share/doc/tessel/ (licences,
#   README.md and docs/); lib/cmake/Tessel/ (the package) and lib/pkgconfig/ (qoplite.pc for C
#   programs, tessel.pc, tessel-script.pc, tessel-window.pc);
#   component Customizer (SDK-Customizer/TesselSDKCustomizer/CMakeLists.txt): bin/tessel-customizer,
#   bin/tessel-customizer-export and share/tessel/customizer/, their resource folder.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSEL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/tessel)
set(TESSEL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tessel)
set(TESSEL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tessel)
set(TESSEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessel)
set(TESSEL_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(TESSEL_SDK_ARCHIVE_LIBRARIES
  TesselSDKTools TesselSDKShell TesselSDKClassRegistry TesselSDKPacks TesselSDKRemote TesselSDKImaging
  TesselSDKFoundation TesselZipStreams
  PlatformUIKit PlatformMessageUI PlatformQuartzCore PlatformCoreText PlatformCoreGraphics PlatformCoreData
  PlatformNetwork PlatformImageIO PlatformGLES PlatformEGL PlatformDispatch PlatformFiles PlatformFoundation)
set(TESSEL_SCRIPT_ARCHIVE_LIBRARIES TesselScript TesselEditorScriptLine PlatformUIKitTesting)
set(TESSEL_WINDOW_ARCHIVE_LIBRARIES PlatformUIKitSDL)
if(TARGET PlatformUIKitX11)
  list(APPEND TESSEL_WINDOW_ARCHIVE_LIBRARIES PlatformUIKitX11)
endif()

# One archive holding every member of the libraries, made by ar's MRI script: members of the same
# name from different folders (two Value.cpp.o, say) are kept side by side, as extracting them
# into one folder would not. The script names its files relative to the build tree, run from
# there: it cannot quote a path, and the checkout's may hold a space.
set(TESSEL_ARCHIVE_DIR ${CMAKE_BINARY_DIR}/archives)
function(tessel_merged_archive name)
  set(archive ${TESSEL_ARCHIVE_DIR}/lib${name}.a)
  set(script "CREATE archives/lib${name}.a\n")
  foreach(library IN LISTS ARGN)
    string(APPEND script "ADDLIB $<PATH:RELATIVE_PATH,$<TARGET_FILE:${library}>,${CMAKE_BINARY_DIR}>\n")
  endforeach()
  string(APPEND script "SAVE\nEND\n")
  file(GENERATE OUTPUT ${TESSEL_ARCHIVE_DIR}/${name}.mri CONTENT "${script}")
  add_custom_command(OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${archive}
    COMMAND sh -c "'${CMAKE_AR}' -M < 'archives/${name}.mri'"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${ARGN} ${TESSEL_ARCHIVE_DIR}/${name}.mri
    COMMENT "Merging lib${name}.a"
    VERBATIM)
  add_custom_target(${name}Archive ALL DEPENDS ${archive})
  install(FILES ${archive} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

tessel_merged_archive(TesselSDK ${TESSEL_SDK_ARCHIVE_LIBRARIES})
tessel_merged_archive(TesselScript ${TESSEL_SCRIPT_ARCHIVE_LIBRARIES})
set(TESSEL_HAS_WINDOW OFF)
if(TARGET PlatformUIKitSDL)
  set(TESSEL_HAS_WINDOW ON)
  tessel_merged_archive(TesselWindow ${TESSEL_WINDOW_ARCHIVE_LIBRARIES})
endif()
install(TARGETS QopLite ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# Headers: the three include roots (the project root, Platform/, QopLite/include) meet in one.
set(header_filter FILES_MATCHING PATTERN "*.h" PATTERN tests EXCLUDE PATTERN fuzz EXCLUDE PATTERN bench EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/QopLite/include/ DESTINATION ${TESSEL_INSTALL_INCLUDEDIR} ${header_filter})
foreach(folder TesselSDKFoundation TesselSDKImaging)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${TESSEL_INSTALL_INCLUDEDIR} ${header_filter})
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/TesselSDK DESTINATION ${TESSEL_INSTALL_INCLUDEDIR} ${header_filter}
        PATTERN Resources EXCLUDE)
set(window_filter)
if(NOT TESSEL_HAS_WINDOW)
  set(window_filter PATTERN sdl EXCLUDE PATTERN x11 EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Platform/ DESTINATION ${TESSEL_INSTALL_INCLUDEDIR} ${header_filter}
        ${window_filter})

# The bundle is copied file by file (the build's links beside programs never reach the prefix).
install(DIRECTORY ${TESSEL_SDK_RESOURCES_BUNDLE_DIR} DESTINATION ${TESSEL_INSTALL_DATADIR})
# The bundle's place for a host built against the prefix (QZInstalledResourcesBundle.h): its full
# path, written when the prefix is installed (cmake/TesselInstallLayout.cmake: each install writes
# the file of its own prefix), and its place from the installed header (the file, hence the first
# ".."), which serves a prefix moved after its install.
file(RELATIVE_PATH TESSEL_BUNDLE_FROM_HEADER /${TESSEL_INSTALL_INCLUDEDIR}/TesselSDKFoundation
     /${TESSEL_INSTALL_DATADIR}/TesselSDKResources.bundle)
set(TESSEL_BUNDLE_FROM_HEADER "../${TESSEL_BUNDLE_FROM_HEADER}")
install(CODE "set(TESSEL_LAYOUT_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/QZInstalledLayout.h.in\")
  set(TESSEL_BUNDLE_FROM_HEADER \"${TESSEL_BUNDLE_FROM_HEADER}\")
  set(TESSEL_LAYOUT_INCLUDEDIR \"${TESSEL_INSTALL_INCLUDEDIR}\")
  set(TESSEL_LAYOUT_DATADIR \"${TESSEL_INSTALL_DATADIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/TesselInstallLayout.cmake)
install(FILES ${PROJECT_BINARY_DIR}/generated/TesselSDK/TesselVersion.h DESTINATION ${TESSEL_INSTALL_INCLUDEDIR}/TesselSDK)
# What LeakSanitizer takes for leaks in a host built with AddressSanitizer over these archives.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt DESTINATION ${TESSEL_INSTALL_DATADIR})

# Licences: the root's, by pattern at install time (one added later ships as it is), and the
# licence of the bundle's one third-party file.
install(CODE "
  file(GLOB tessel_licences \"${PROJECT_SOURCE_DIR}/LICENSE*\" \"${PROJECT_SOURCE_DIR}/COPYING*\")
  if(tessel_licences)
    file(INSTALL \${tessel_licences} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TESSEL_INSTALL_DOCDIR}\")
  endif()")
install(FILES ${PROJECT_SOURCE_DIR}/TesselSDK/Resources/Impact.ttf.LICENSE DESTINATION ${TESSEL_INSTALL_DOCDIR})
# The project's pages beside them, as they read in the tree.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${TESSEL_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${TESSEL_INSTALL_DOCDIR})

# The package. Its system dependencies are found again in the host's build: a static archive
# brings its private dependencies to the host's link.
set(TESSEL_QOPLITE_PKGCONFIG_MODULES yajl glesv2)
set(TESSEL_SDK_PKGCONFIG_MODULES egl cairo pangocairo pangofc fontconfig harfbuzz libplist-2.0 uuid libcurl
    sqlite3 minizip lcms2)
set(TESSEL_WINDOW_PKGCONFIG_MODULES sdl2 x11)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TesselConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/TesselConfig.cmake
  INSTALL_DESTINATION ${TESSEL_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR TESSEL_INSTALL_INCLUDEDIR TESSEL_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/TesselConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/TesselConfig.cmake ${CMAKE_BINARY_DIR}/package/TesselConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TesselCopyResourcesBundle.cmake
        DESTINATION ${TESSEL_INSTALL_CMAKEDIR})

# pkg-config files: the prefix found from the file's own folder; the archives are static, so the
# system libraries are in Requires and Libs, not only in the private fields.
file(RELATIVE_PATH TESSEL_PC_PREFIX_FROM_PCFILEDIR /${TESSEL_INSTALL_PKGCONFIGDIR} /)
string(REGEX REPLACE "/$" "" TESSEL_PC_PREFIX_FROM_PCFILEDIR "${TESSEL_PC_PREFIX_FROM_PCFILEDIR}")
# A sanitizer build's archives need the same sanitizer in the host.
set(TESSEL_PC_SANITIZER_CFLAGS)
set(TESSEL_PC_SANITIZER_LIBS)
foreach(option IN LISTS TESSEL_SANITIZER_COMPILE_OPTIONS)
  string(APPEND TESSEL_PC_SANITIZER_CFLAGS " ${option}")
endforeach()
foreach(option IN LISTS TESSEL_SANITIZER_LINK_OPTIONS)
  string(APPEND TESSEL_PC_SANITIZER_LIBS " ${option}")
endforeach()
string(JOIN " " TESSEL_PC_REQUIRES ${TESSEL_QOPLITE_PKGCONFIG_MODULES} ${TESSEL_SDK_PKGCONFIG_MODULES}
       libpng libjpeg zlib icu-uc)
string(JOIN " " TESSEL_PC_WINDOW_REQUIRES ${TESSEL_WINDOW_PKGCONFIG_MODULES})
string(JOIN " " TESSEL_PC_QOPLITE_REQUIRES ${TESSEL_QOPLITE_PKGCONFIG_MODULES})
set(pc_files qoplite tessel tessel-script)
if(TESSEL_HAS_WINDOW)
  list(APPEND pc_files tessel-window)
endif()
foreach(pc IN LISTS pc_files)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${CMAKE_BINARY_DIR}/package/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/${pc}.pc DESTINATION ${TESSEL_INSTALL_PKGCONFIGDIR})
endforeach()
