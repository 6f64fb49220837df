# Run by `cmake --install` (cmake/TesselInstall.cmake sets TESSEL_LAYOUT_TEMPLATE,
# TESSEL_BUNDLE_FROM_HEADER, TESSEL_LAYOUT_INCLUDEDIR and TESSEL_LAYOUT_DATADIR first): writes
# QZInstalledLayout.h into the prefix being installed, with the bundle's full path there. The prefix
# is the one the install is for, made absolute; DESTDIR, a staging folder, is not part of it.
get_filename_component(tessel_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(TESSEL_BUNDLE_INSTALLED "${tessel_prefix}/${TESSEL_LAYOUT_DATADIR}/TesselSDKResources.bundle")
# A C string literal.
string(REPLACE "\\" "\\\\" TESSEL_BUNDLE_INSTALLED "${TESSEL_BUNDLE_INSTALLED}")
string(REPLACE "\"" "\\\"" TESSEL_BUNDLE_INSTALLED "${TESSEL_BUNDLE_INSTALLED}")
set(tessel_layout "$ENV{DESTDIR}${tessel_prefix}/${TESSEL_LAYOUT_INCLUDEDIR}/TesselSDKFoundation/QZInstalledLayout.h")
message(STATUS "Installing: ${tessel_layout}")
configure_file("${TESSEL_LAYOUT_TEMPLATE}" "${tessel_layout}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tessel_layout}")
