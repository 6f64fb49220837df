/*
 * Stores the block at init and calls it again on every request. createProcessors appends the
 * block's output after the base list. changesTheImage runs the block into a scratch list and asks
 * each non-null processor whether it edits.
 */
#include "TesselSDKImaging/Modules/QZBlockModule.h"

#include <algorithm>

namespace tessel {

void QZBlockModule::initWithBlock(ProcessorsBlock block)
{
    init();
    block_ = std::move(block);
}

bool QZBlockModule::changesTheImage()
{
    QZProcessorList made;
    if (block_) block_(made);
    return std::any_of(made.begin(), made.end(), [](const std::shared_ptr<QZProcessor>& processor) {
        return processor && processor->changesTheImage();
    });
}

void QZBlockModule::createProcessors(QZProcessorList& processors)
{
    QZModule::createProcessors(processors);
    if (block_) block_(processors);
}

}  // namespace tessel
