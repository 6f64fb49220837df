/*
 * Holds a kept rect, scale factors, a hi-res flag and a crop ratio, which init resets to the whole
 * image with no ratio. Preprocessing hands the rect and ratio to the image server.
 * createProcessors instead builds one resize processor from the rect's four corners, adding the
 * ratio and a trailing identity effect only for hi-res runs. changesTheImage answers false only
 * for the whole rect.
 */
#include "TesselSDKImaging/Modules/QZCropModule.h"

#include "TesselSDKImaging/Modules/QZIdentityEffect.h"
#include "TesselSDKImaging/Processors/QZResizeImageProcessor.h"
#include "TesselSDKImaging/QZImageServer.h"

#include <cmath>

namespace tessel {

void QZCropModule::init()
{
    QZModule::init();
    rect_ = CGRectMake(0, 0, 1, 1);
    scaledSize_ = CGSizeMake(1, 1);
    isHiRes_ = false;
    cropRatio_ = {};
}

void QZCropModule::preprocess(const std::shared_ptr<QZImageServer>& server)
{
    QZModule::preprocess(server);
    server->cropImageToRect(rect_, cropRatio_);
}

void QZCropModule::createProcessors(QZProcessorList& processors)
{
    const CGFloat x = rect_.origin.x, y = rect_.origin.y, w = rect_.size.width, h = rect_.size.height;
    std::shared_ptr<QZResizeImageProcessor> resize = QZResizeImageProcessor::make();
    resize->setLowerLeft(CGPointMake(x, y));
    resize->setLowerRight(CGPointMake(x + w, y));
    resize->setUpperLeft(CGPointMake(x, y + h));
    resize->setUpperRight(CGPointMake(x + w, y + h));
    resize->setNewImageSize(scaledSize_);
    resize->setIsHires(isHiRes_);
    if (isHiRes_) resize->setCropRatio(cropRatio_);
    processors.push_back(resize);
    if (isHiRes_) processors.push_back(QZIdentityEffectProcessor());
}

bool QZCropModule::changesTheImage()
{
    // A tolerance of a millionth, so a rect that reaches (0, 0, 1, 1) through float arithmetic
    // still counts as the whole image.
    constexpr CGFloat kWhole = 1e-6f;
    const bool whole = std::fabs(rect_.origin.x) < kWhole && std::fabs(rect_.origin.y) < kWhole &&
                       std::fabs(rect_.size.width - 1) < kWhole && std::fabs(rect_.size.height - 1) < kWhole;
    return !whole;
}

}  // namespace tessel
