/*
 * Works on a shared processor list the creator supplies: additions go into that list, and each
 * build appends its current contents after the base's.
 */
#include "TesselSDKImaging/Modules/QZToolModule.h"

#include <algorithm>

namespace tessel {

void QZToolModule::addProcessor(std::shared_ptr<QZProcessor> processor)
{
    if (toolProcessors_ && processor) toolProcessors_->push_back(std::move(processor));
}

bool QZToolModule::changesTheImage()
{
    // False with no list, an empty list, or only unchanging processors; null entries count as
    // unchanging.
    return toolProcessors_ && std::any_of(toolProcessors_->begin(), toolProcessors_->end(), [](const auto& processor) {
               return processor && processor->changesTheImage();
           });
}

void QZToolModule::createProcessors(QZProcessorList& processors)
{
    QZModule::createProcessors(processors);
    if (toolProcessors_) processors.insert(processors.end(), toolProcessors_->begin(), toolProcessors_->end());
}

}  // namespace tessel
