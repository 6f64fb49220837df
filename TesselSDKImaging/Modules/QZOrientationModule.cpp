/*
 * Implements the orientation edit for both paths: preprocess hands rotation, scale and orientation
 * to the server for a redraw, while createProcessors maps the corners of the zoomed, rotated kept
 * region onto a resize processor. The corners are taken about the image centre in pixels, turned
 * by the straightening angle, then expressed as fractions of the original size; the orientation
 * then picks which corner feeds which output corner. When hi-res, an identity effect follows the
 * resize.
 */
#include "TesselSDKImaging/Modules/QZOrientationModule.h"

#include "TesselSDKImaging/Modules/QZIdentityEffect.h"
#include "TesselSDKImaging/Processors/QZResizeImageProcessor.h"
#include "TesselSDKImaging/QZImageServer.h"
#include "TesselSDKImaging/QZStraightenedSize.h"

#include "Foundation/NSLog.h"

#include <cmath>

namespace tessel {

// Resets orientation, flag, scale and hi-res; rotation, transform and original size keep their
// in-class initial values.
void QZOrientationModule::init()
{
    QZModule::init();
    orientation_ = UIImageOrientationUp;
    basedOnCurrentOrientation_ = false;
    scale_ = 1;
    isHiRes_ = false;
}

bool QZOrientationModule::changesTheImage()
{
    // Compares the usable scale rather than the stored one, so this answer agrees with the zoom
    // createProcessors actually applies.
    return orientation_ != UIImageOrientationUp || rotation_ != 0 || QZStraightenUsableScale(scale_) != 1;
}

void QZOrientationModule::preprocess(const std::shared_ptr<QZImageServer>& server)
{
    server->drawStraightenedwithRotation(rotation_, scale_, orientation_);
}

void QZOrientationModule::createProcessors(QZProcessorList& processors)
{
    const CGFloat width = originalSize_.width, height = originalSize_.height;
    // The negated comparisons also reject NaN sides, since NaN fails every comparison.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        NSLog("%s %@", "-[QZOrientationModule createProcessors:]", "Original size is empty; no resize");
        return;
    }
    // As the server straightens: a zoom below 1 would reach outside the image.
    if (!(scale_ >= 1) || !std::isfinite(scale_))
        NSLog("%s %@", "-[QZOrientationModule createProcessors:]",
              "Straightening scale below 1 or not finite; using 1");
    // The warning above only logs; this usable scale is what the maths uses. Example: a 4000x3000
    // original at scale 2 keeps a centred 2000x1500 region at origin (1000, 750).
    const CGFloat scale = QZStraightenUsableScale(scale_);
    // The kept region unrounded: the resize makes round(side x factor) pixels of whatever size it
    // runs on, the size the screen and the CPU redraw give too (QZStraightenedSize).
    const CGRect kept =
        CGRectMake((width - width / scale) / 2, (height - height / scale) / 2, width / scale, height / scale);
    // The four mirrored values follow the four unmirrored ones in the orientation enum, so one
    // range test catches them all.
    const bool mirrored =
        orientation_ >= UIImageOrientationUpMirrored && orientation_ <= UIImageOrientationRightMirrored;
    // A mirror reverses the sense of a turn, so the straightening angle's sign flips for mirrored
    // orientations.
    const CGFloat angle = mirrored ? rotation_ : -rotation_;
    const CGFloat cx = width / 2, cy = height / 2;
    // Edges are measured from the centre so the rotation turns the region about the image centre;
    // the example gives left -1000, right 1000, bottom -750, top 750.
    CGFloat left = kept.origin.x - cx, right = kept.origin.x + kept.size.width - cx;
    const CGFloat bottom = kept.origin.y - cy, top = kept.origin.y + kept.size.height - cy;
    // Swapping left and right flips the region horizontally, so every corner below comes out
    // mirrored.
    if (mirrored) std::swap(left, right);

    const CGAffineTransform turn = CGAffineTransformMakeRotation(angle);
    // Rotates a centre-relative point, moves it back and divides by the original size, giving
    // corners as fractions of the original image.
    auto relative = [&](CGFloat x, CGFloat y) {
        const CGPoint p = CGPointApplyAffineTransform(CGPointMake(x, y), turn);
        return CGPointMake((p.x + cx) / width, (p.y + cy) / height);
    };
    const CGPoint p1 = relative(right, top), p2 = relative(left, top), p3 = relative(right, bottom),
                  p4 = relative(left, bottom);

    std::shared_ptr<QZResizeImageProcessor> resize = QZResizeImageProcessor::make();
    const int unmirrored = mirrored ? orientation_ - UIImageOrientationUpMirrored : orientation_;
    // Each case assigns the four corners so the output is the kept region turned to the
    // orientation; Up and any unrecognised value take the default mapping.
    switch (unmirrored) {
    case UIImageOrientationDown:
        resize->setLowerLeft(p1), resize->setLowerRight(p2), resize->setUpperLeft(p3), resize->setUpperRight(p4);
        break;
    case UIImageOrientationLeft:
        resize->setLowerLeft(p3), resize->setLowerRight(p1), resize->setUpperLeft(p4), resize->setUpperRight(p2);
        break;
    case UIImageOrientationRight:
        resize->setLowerLeft(p2), resize->setLowerRight(p4), resize->setUpperLeft(p1), resize->setUpperRight(p3);
        break;
    default:
        resize->setLowerLeft(p4), resize->setLowerRight(p3), resize->setUpperLeft(p2), resize->setUpperRight(p1);
        break;
    }
    const bool turned = unmirrored == UIImageOrientationLeft || unmirrored == UIImageOrientationRight;
    // Left and Right swap the output's sides, so each factor is taken against the other input
    // side. Example: 4000x3000 at scale 2 gives 3000/8000 = 0.375 and 4000/6000 ≈ 0.667, hence
    // 1500x2000 pixels.
    resize->setNewImageSize(turned ? CGSizeMake(height / (scale * width), width / (scale * height))
                                   : CGSizeMake(1 / scale, 1 / scale));
    // Always set, whatever isHiRes_ holds; that flag only decides whether the identity effect
    // follows.
    resize->setIsHires(true);
    processors.push_back(resize);
    if (isHiRes_) processors.push_back(QZIdentityEffectProcessor());
}

}  // namespace tessel
