#pragma once
// Earlier versions kept a content store per program on one root ("Application Support/<program>/"),
// so the editor and tessel_content did not see each other's packs. The root's store takes in
// each such store once: every pack of both is kept, the newer version of a pack wins (its items
// and archives with it), and the merged file is renamed "TesselContentPackData.merged-<UTC
// yyyymmdd-hhmmss>.sqlite" so it is not merged again. Used by the store's set-up, under its lock.

#include <memory>
#include <string>
#include <vector>

namespace tessel {

class NSPersistentStoreCoordinator;

// The content stores of other folders beside the root's store folder `supportDirectory`.
std::vector<std::string> QZOtherProgramsContentStores(const std::string& supportDirectory);

// Merges the store at `otherStorePath` (its archives in the content folder beside it) into the
// store of `coordinator` (its archives in `contentDirectory`) and renames it; answers whether it
// was merged (a store that does not open is left as it is, logged).
bool QZMergeOtherProgramsContentStore(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator,
                                      const std::string& otherStorePath, const std::string& contentDirectory);

}  // namespace tessel
