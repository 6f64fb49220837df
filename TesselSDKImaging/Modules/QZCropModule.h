#pragma once
// The crop screen's edit: on the CPU its preprocessing has the server redraw the input image cropped
// to `rect`; on the GPU a resize processor redraws the current image through the rect's corners.

#include "TesselSDKImaging/Modules/QZModule.h"
#include "TesselSDKImaging/QZCropRatio.h"

#include "CoreGraphics/CGGeometry.h"

namespace tessel {

class QZCropModule : public QZModule {
public:
    using QZModule::QZModule;
    static std::shared_ptr<QZCropModule> make() { return NSObject::create<QZCropModule>(&QZCropModule::init); }

    // The kept region, relative to the image (0..1, origin top left); (0, 0, 1, 1) after init.
    CGRect rect() const { return rect_; }
    void setRect(CGRect rect) { rect_ = rect; }
    // Factors of the new size over the current one; (1, 1) after init, matching rect.
    CGSize scaledSize() const { return scaledSize_; }
    void setScaledSize(CGSize size) { scaledSize_ = size; }
    bool isHiRes() const { return isHiRes_; }
    void setIsHiRes(bool hiRes) { isHiRes_ = hiRes; }
    // The aspect the full-size crop's pixels hold (a ratio preset's, or the image's own); none
    // after init. The preview's box is already whole pixels of the preview, so only a hi-res run
    // (or a preprocessing one) rounds by it.
    QZCropRatio cropRatio() const { return cropRatio_; }
    void setCropRatio(QZCropRatio aspect) { cropRatio_ = aspect; }

    void preprocess(const std::shared_ptr<QZImageServer>& server) override;
    // The resize processor; when hi-res, an identity effect after it.
    void createProcessors(QZProcessorList& processors) override;
    // Not when the rect is the whole image.
    bool changesTheImage() override;

protected:
    void init();

private:
    CGRect rect_{{0, 0}, {1, 1}};
    CGSize scaledSize_{1, 1};
    bool isHiRes_ = false;
    QZCropRatio cropRatio_;
};

}  // namespace tessel
