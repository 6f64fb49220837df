# cmake -DSOURCE=BUNDLE -DDESTINATION=FOLDER/TesselSDKResources.bundle -DLOCKS=FOLDER -P TesselCopyResourcesBundle.cmake
# Puts a fresh copy of the resource bundle beside a program. Programs built into one folder each
# copy it after their build, possibly at the same time: a lock, one for each destination in the
# build's own LOCKS folder (never beside the program, which ships), lets one finish before the
# next one starts.
file(MAKE_DIRECTORY "${LOCKS}")
string(SHA256 destination_key "${DESTINATION}")
file(LOCK "${LOCKS}/${destination_key}.lock" GUARD PROCESS TIMEOUT 300)
file(REMOVE_RECURSE "${DESTINATION}")
file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
