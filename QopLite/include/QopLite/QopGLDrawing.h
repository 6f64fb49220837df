/* QopGLDrawing.h: freehand drawing strokes on the GPU. Between begin and end, each stroke is drawn
 * as a chain of filled circles into a transparent layer; the end softens the layer's edges and
 * puts the image behind it. Points are (x, y) pairs in clip space (-1..1 over the image), line
 * widths in pixels. */
#pragma once

#include "QopLite/QopGLData.h"
#include "QopLite/QopTypes.h"
#ifdef __cplusplus
extern "C" {
#endif

/* Begins an effect on the bitmap and a cleared, transparent stroke layer. */
void QopGLBeginDrawingEffect(QopBitmap_t *bitmap);
/* One stroke of pointCount points: circles along straight half-stretches at both ends and
 * quadratic Bezier joins through the midpoints between. Nothing for pointCount < 1 or a
 * non-positive (or NaN) width; widths below 1/8 pixel draw as 1/8. */
void QopGLDrawStrokeWithPoints(QopBitmap_t *bitmap, const float *points, int pointCount, float lineWidth,
                               const QopColor_rgba *color);
/* Antialiases the stroke layer, draws the image behind it and finishes the effect. */
void QopGLEndDrawingEffect(QopBitmap_t *bitmap);

#ifdef __cplusplus
}
#endif
