/* QopGLHelpers.h: the GPU library's own helpers with plain names (not part of its interface): the
 * shader compiler, the texture builders of the passes, the stroke geometry. Linked under prefixed
 * symbols (QopLinkName.h), so a host's functions of the same names are its own. */
#pragma once

#include "QopLinkName.h"
#include "QopLite/QopGLData.h"
#include "QopLite/QopTypes.h"

#include <GLES2/gl2.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Programs. */
/* A linked program, or 0 (objects deleted, log printed) when compiling or linking fails. */
GLuint createProgram(const char *vertexShaderSource, const char *fragmentShaderSource) QOP_LINK_NAME(createProgram);
/* The compiled shader's name (also when compilation failed: the log is printed). */
GLuint compileShader(const char *source, GLenum shaderType) QOP_LINK_NAME(compileShader);
/* result = t2 - t1 (computed in microseconds, 32-bit); returns 1 when the difference is negative. */
int timeval_subtract(struct timeval *result, const struct timeval *t2, const struct timeval *t1) QOP_LINK_NAME(timeval_subtract);

/* Border lines. */
/* The four lines packed into a maxDim x 4 RGBA texture on unit texIndex: rows L, R (height
 * values), T, B (width values), each value stored as (value - trans) x multiplier in 32-bit fixed
 * point, most significant byte last. 0 when the buffer cannot be made. */
GLuint createLinesTexture(float width, float height, const float *lineL, const float *lineR, const float *lineT,
                          const float *lineB, float maxDim, double multiplier, double trans, GLuint texIndex) QOP_LINK_NAME(createLinesTexture);

/* Dot matrix. */
/* The dot sprite in the colour, built on texture unit texIndex: ceil(10 r) texels across, r at least
 * 3.3 and made odd in tenths. 0 when its buffer cannot be built. */
GLuint createMatrixDotTexture(const QopColor_t *color, float radius, GLuint texIndex) QOP_LINK_NAME(createMatrixDotTexture);

/* Bitmap and mask textures. */
/* A LINEAR, clamped texture of the bitmap's pixels on unit texIndex (client format of the record). */
GLuint createTextureFromBitmap(QopBitmap_t *bitmap, int texIndex, QopGLData_t *glData) QOP_LINK_NAME(createTextureFromBitmap);
/* A LINEAR, clamped RGBA texture of width x height mask bytes on unit texIndex. */
GLuint createTextureFromMaskBitmap(const uint8_t *data, float width, float height, int texIndex) QOP_LINK_NAME(createTextureFromMaskBitmap);

/* Gradient map. */
/* The map as a 1 x mapLength RGBA texture on unit texIndex, linear filtering, clamped. */
GLuint createGradientTexture(QopGLData_t *glData, GLuint texIndex, const QopColor_t *gradMap, size_t mapLength) QOP_LINK_NAME(createGradientTexture);

/* Colour passes. */
/* multMat: the 3 x 3 part column-major for GL; transMat: the offsets / 255. */
void populateGLMultAndTransMatrices(const float srcMat[12], float multMat[9], float transMat[3]) QOP_LINK_NAME(populateGLMultAndTransMatrices);
/* A 1 x 256 RGBA texture on unit texIndex, texel i = (red[i], green[i], blue[i], 0), NEAREST, clamped. */
GLuint createColorMapTexture(const uint8_t *red, const uint8_t *green, const uint8_t *blue, QopGLData_t *glData,
                             GLuint texIndex) QOP_LINK_NAME(createColorMapTexture);
/* Reserved; do nothing. */
void generateHistogram(void) QOP_LINK_NAME(generateHistogram);
void setupHistogramFBO(void) QOP_LINK_NAME(setupHistogramFBO);

/* Stroke geometry. */
/* One filled circle (a 51-vertex fan) of diameter radius pixels at a clip-space point. */
void drawCircle(QopBitmap_t *bitmap, float pointX, float pointY, float radius) QOP_LINK_NAME(drawCircle);
/* Circles for one stretch: its length in pixels over radius x separationConst, plus 1, rounded up;
 * at least 3. */
int numCirclesToDrawBetweenPoints(QopBitmap_t *bitmap, float point1X, float point1Y, float point2X, float point2Y,
                                  float radius, float separationConst) QOP_LINK_NAME(numCirclesToDrawBetweenPoints);
/* 2 sqrt(1 - ((lineWidth - 0.125) / lineWidth)^2): the spacing of circles, as a fraction of the
 * width, at which the chord between neighbours stays within 1/8 pixel of the rim. */
float getSeparationConstant(float lineWidth) QOP_LINK_NAME(getSeparationConstant);
/* One point of the quadratic Bezier curve from point1 to point2 with control point controlPoint,
 * at step (0..1); the stroke code does not use it. */
void bezierPoint(const float *controlPoint, const float *point1, const float *point2, float step, float *bezierPointY,
                 float *bezierPointX) QOP_LINK_NAME(bezierPoint);

#ifdef __cplusplus
}
#endif
