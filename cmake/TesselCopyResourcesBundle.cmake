# cmake -DSOURCE=BUNDLE -DDESTINATION=FOLDER/TesselSDKResources.bundle -P TesselCopyResourcesBundle.cmake
# Puts a fresh copy of the resource bundle beside a program. Programs built into one folder each
# copy it after their build, possibly at the same time: a lock beside the copy lets one finish
# before the next one starts.
file(LOCK "${DESTINATION}.lock" GUARD PROCESS TIMEOUT 300)
file(REMOVE_RECURSE "${DESTINATION}")
file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
