// The scripted brush stroke of the example programs (see QopBrushStroke.h).
#include "QopBrushStroke.h"

#include "QopLite/QopAlloc.h"
#include "QopLite/QopGLBitmapBlend.h"
#include "QopLite/QopGLData.h"
#include "QopLite/QopGLMask.h"
#include "QopLite/QopTools.h"

#include <cmath>

namespace tessel {

namespace qop_brush {

// Dabs run from 0.1 to 0.9 of the width, with y one full sine period around the middle at
// amplitude 0.2 of the height; for width 160 and radius 9 the step is 4.5, giving 25 dabs from x
// 16 to 124.
std::vector<Dab> scriptedStroke(size_t width, size_t height, double radius)
{
    std::vector<Dab> dabs;
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    // The 0.5 floor keeps the loop advancing when radius is zero or tiny.
    const double step = std::fmax(radius * 0.5, 0.5); // a quarter of the brush size (2 x radius)
    for (double x = 0.1 * w; x <= 0.9 * w; x += step)
        dabs.push_back({x, h / 2.0 + 0.2 * h * std::sin((x / w) * 2.0 * M_PI)});
    return dabs;
}

bool paintStrokeCpu(QopBitmap_t *bitmap, const std::vector<Dab> &dabs, double radius, double alpha)
{
    QopBitmap_t mask;
    // The mask is built before any pixel is touched, so a refused allocation leaves the bitmap
    // unchanged.
    if (!QopBitmapBuild(&mask, bitmap->width, bitmap->height))
        return false;
    QopToolDrawParams_t params;
    QopToolDrawParamsInit(&params);
    params.toolType = QopToolTypeRedEye;
    params.radius = radius;
    params.alpha = alpha;
    for (const Dab &dab : dabs) {
        params.x = dab.x;
        params.y = dab.y;
        // Each dab only adds to the mask; the bitmap is changed once, by the render after the
        // loop.
        QopToolDraw(bitmap, &mask, &params);
    }
    QopToolRenderHiRes(bitmap, &mask, &params);
    QopBitmapFree(&mask);
    return true;
}

bool paintStrokeGpu(QopBitmap_t *bitmap, const std::vector<Dab> &dabs, double radius, double alpha)
{
    QopGLData_t *glData = bitmap->glData;
    GLuint mask = 0;
    const int width = static_cast<int>(bitmap->width), height = static_cast<int>(bitmap->height);
    QopGLMaskCreate(&mask, width, height, glData);
    if (mask == 0)
        return false;
    std::vector<float> points;
    for (const Dab &dab : dabs) {
        // Points go to the GPU as interleaved x,y fractions of the image size, and the count
        // passed is the number of floats, two per dab.
        points.push_back(static_cast<float>(dab.x / bitmap->width));
        points.push_back(static_cast<float>(dab.y / bitmap->height));
    }
    QopGLMaskAddPoints(mask, width, height, points.data(), static_cast<int>(points.size()),
                       static_cast<float>(radius), 10.0f, static_cast<float>(alpha), QopGLMaskTypeNormal, nullptr,
                       false, glData);
    // Red-eye judges what the stroke covers, so the processed image follows the painted mask.
    GLuint processed = 0;
    QopMaskEffectRedeyeUnderMask(bitmap, mask, width, height, &processed);
    QopGLBitmapDrawExistingProcessedTextureWithMaskTexture(bitmap, processed, mask, false);
    QopGLMaskDestroy(mask);
    // Success is read from the record's state after every step, since the GPU calls return no
    // status.
    return glData->state == QopGLStateOk;
}

} // namespace qop_brush

}  // namespace tessel
