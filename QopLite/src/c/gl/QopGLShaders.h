/* QopGLShaders.h: the 70 GLSL ES 1.00 sources of the GPU library, embedded at build time from
 * src/c/gl/shaders (one file per source, named after it). */
#pragma once

#include "QopLinkName.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Shared vertex stage: every program in the load tables that has no vertex source of its own is
   linked with it. Each of these arrays is measured with strlen when compiled, so each must end in
   a NUL. */
extern const char VertexShader[] QOP_LINK_NAME(VertexShader);
/* Paired with VertexShader for the identity record, the only program QopGLLoadIdentityShader
   loads. */
extern const char BitmapIdentityFragmentShader[] QOP_LINK_NAME(BitmapIdentityFragmentShader);
extern const char ColorTransformFragmentShader[] QOP_LINK_NAME(ColorTransformFragmentShader);
extern const char ColorMapFragmentShader[] QOP_LINK_NAME(ColorMapFragmentShader);
/* These flare sources, and the later flare ones, are all set up by the same function,
   QopGLSetupFlareProgram. */
extern const char FlareBlobFragmentShader[] QOP_LINK_NAME(FlareBlobFragmentShader);
extern const char FlareAngleGaussianFragmentShader[] QOP_LINK_NAME(FlareAngleGaussianFragmentShader);
extern const char FlareGaussianThingFragmentShader[] QOP_LINK_NAME(FlareGaussianThingFragmentShader);
extern const char FlareGaussianThing2FragmentShader[] QOP_LINK_NAME(FlareGaussianThing2FragmentShader);
extern const char BitmapBlendFragmentShader[] QOP_LINK_NAME(BitmapBlendFragmentShader);
/* This vignette source and its overlay and multiply variants further down share
   QopGlSetupBorderVignetteProgram. */
extern const char BordersVignetteFragmentShader[] QOP_LINK_NAME(BordersVignetteFragmentShader);
extern const char BordersThetaFragmentShader[] QOP_LINK_NAME(BordersThetaFragmentShader);
/* A vertex stage of its own, paired only with BorderSideFragmentShader in the border group. */
extern const char BorderSideVertexShader[] QOP_LINK_NAME(BorderSideVertexShader);
extern const char BorderSideFragmentShader[] QOP_LINK_NAME(BorderSideFragmentShader);
extern const char DotMatrixVertexShader[] QOP_LINK_NAME(DotMatrixVertexShader);
/* Used by two records: the dot matrix one with DotMatrixVertexShader and the basic dots one with
   BasicDotsVertexShader. */
extern const char DotMatrixFragmentShader[] QOP_LINK_NAME(DotMatrixFragmentShader);
extern const char RingFlareFragmentShader[] QOP_LINK_NAME(RingFlareFragmentShader);
extern const char LineVertexShader[] QOP_LINK_NAME(LineVertexShader);
extern const char LineFragmentShader[] QOP_LINK_NAME(LineFragmentShader);
/* Linked with VertexShader for QopGLAddNoise, which sends it a seed that is never 0 and an
   intensity that is never NaN. */
extern const char NoiseFragmentShader[] QOP_LINK_NAME(NoiseFragmentShader);
extern const char BasicDotsVertexShader[] QOP_LINK_NAME(BasicDotsVertexShader);
extern const char BordersHardRandFragmentShader[] QOP_LINK_NAME(BordersHardRandFragmentShader);
extern const char AutoEnhanceFragmentShader[] QOP_LINK_NAME(AutoEnhanceFragmentShader);
/* Loaded together with LABToRGBFragmentShader as one group. */
extern const char RGBToLABFragmentShader[] QOP_LINK_NAME(RGBToLABFragmentShader);
extern const char LABToRGBFragmentShader[] QOP_LINK_NAME(LABToRGBFragmentShader);
extern const char BitmapDrawWithMaskFragmentShader[] QOP_LINK_NAME(BitmapDrawWithMaskFragmentShader);
extern const char WhitenFragmentShader[] QOP_LINK_NAME(WhitenFragmentShader);
extern const char RedeyeFragmentShader[] QOP_LINK_NAME(RedeyeFragmentShader);
/* The drawing tool program is one of the few with a vertex stage of its own. */
extern const char DrawingVertexShader[] QOP_LINK_NAME(DrawingVertexShader);
extern const char DrawingFragmentShader[] QOP_LINK_NAME(DrawingFragmentShader);
extern const char BordersVignetteOverlayFragmentShader[] QOP_LINK_NAME(BordersVignetteOverlayFragmentShader);
extern const char FlareBlobOverlayFragmentShader[] QOP_LINK_NAME(FlareBlobOverlayFragmentShader);
extern const char BitmapBlendOverlayFragmentShader[] QOP_LINK_NAME(BitmapBlendOverlayFragmentShader);
extern const char ColorTransformAndOverlayWithOriginalFragmentShader[] QOP_LINK_NAME(ColorTransformAndOverlayWithOriginalFragmentShader);
/* Read by QopGLGrittyDots, which binds the previous result to its sampler while blending over a
   copy. */
extern const char SarnithGrittyDotsFragmentShader[] QOP_LINK_NAME(SarnithGrittyDotsFragmentShader);
/* QopGLStilbrushSatBW uses this source for the normal blend mode and the overlay variant below for
   overlay. */
extern const char SarnithStilbrushSatBWShader[] QOP_LINK_NAME(SarnithStilbrushSatBWShader);
/* Used by QopGLApplyClarity. Its program is loaded without prewarm, both there and in the enhance
   and blur group. */
extern const char SarnithClarityFragmentShader[] QOP_LINK_NAME(SarnithClarityFragmentShader);
extern const char FlareBlob2FragmentShader[] QOP_LINK_NAME(FlareBlob2FragmentShader);
extern const char FlareBlob2OverlayFragmentShader[] QOP_LINK_NAME(FlareBlob2OverlayFragmentShader);
extern const char FlareCornerflaresFragmentShader[] QOP_LINK_NAME(FlareCornerflaresFragmentShader);
extern const char FlareCornerflaresOverlayFragmentShader[] QOP_LINK_NAME(FlareCornerflaresOverlayFragmentShader);
extern const char FlareGaussianThing3OverlayFragmentShader[] QOP_LINK_NAME(FlareGaussianThing3OverlayFragmentShader);
/* The three intensity map sources all share QopGLSetupIntensityMapProgram. */
extern const char IntensityMapOverlayFragmentShader[] QOP_LINK_NAME(IntensityMapOverlayFragmentShader);
extern const char IntensityMapMultiplyFragmentShader[] QOP_LINK_NAME(IntensityMapMultiplyFragmentShader);
extern const char BordersVignetteMultiplyFragmentShader[] QOP_LINK_NAME(BordersVignetteMultiplyFragmentShader);
extern const char BitmapColorBlendColorFragmentShader[] QOP_LINK_NAME(BitmapColorBlendColorFragmentShader);
extern const char SarnithStilbrushSatBWOverlayShader[] QOP_LINK_NAME(SarnithStilbrushSatBWOverlayShader);
/* Set up by the same function as BitmapBlendOverlayFragmentShader. */
extern const char BitmapBlendOverlayReverseFragmentShader[] QOP_LINK_NAME(BitmapBlendOverlayReverseFragmentShader);
/* The three gradient sources share one set-up function. */
extern const char GradientFragmentShader[] QOP_LINK_NAME(GradientFragmentShader);
extern const char GradientLinearVignetteFragmentShader[] QOP_LINK_NAME(GradientLinearVignetteFragmentShader);
extern const char GradientOverlayFragmentShader[] QOP_LINK_NAME(GradientOverlayFragmentShader);
extern const char FlareFragmentShader[] QOP_LINK_NAME(FlareFragmentShader);
extern const char IntensityMapFragmentShader[] QOP_LINK_NAME(IntensityMapFragmentShader);
extern const char MaskLinearFragmentShader[] QOP_LINK_NAME(MaskLinearFragmentShader);
extern const char MaskRadialFragmentShader[] QOP_LINK_NAME(MaskRadialFragmentShader);
extern const char BitmapRedrawWithMaskFragmentShader[] QOP_LINK_NAME(BitmapRedrawWithMaskFragmentShader);
extern const char MaskDotsVertexShader[] QOP_LINK_NAME(MaskDotsVertexShader);
extern const char MaskDotFragmentShader[] QOP_LINK_NAME(MaskDotFragmentShader);
extern const char ColorSplashAutoFragmentShader[] QOP_LINK_NAME(ColorSplashAutoFragmentShader);
/* For widths 3, 5 and 7, a horizontal and a vertical vertex source share one fragment source.
   These six programs are never prewarmed. */
extern const char ConvolutionHorizontalBoxBlur3VertexShader[] QOP_LINK_NAME(ConvolutionHorizontalBoxBlur3VertexShader);
extern const char ConvolutionBoxBlur3FragmentShader[] QOP_LINK_NAME(ConvolutionBoxBlur3FragmentShader);
extern const char ConvolutionVerticalBoxBlur3VertexShader[] QOP_LINK_NAME(ConvolutionVerticalBoxBlur3VertexShader);
extern const char ConvolutionHorizontalBoxBlur5VertexShader[] QOP_LINK_NAME(ConvolutionHorizontalBoxBlur5VertexShader);
extern const char ConvolutionBoxBlur5FragmentShader[] QOP_LINK_NAME(ConvolutionBoxBlur5FragmentShader);
extern const char ConvolutionVerticalBoxBlur5VertexShader[] QOP_LINK_NAME(ConvolutionVerticalBoxBlur5VertexShader);
extern const char ConvolutionHorizontalBoxBlur7VertexShader[] QOP_LINK_NAME(ConvolutionHorizontalBoxBlur7VertexShader);
extern const char ConvolutionBoxBlur7FragmentShader[] QOP_LINK_NAME(ConvolutionBoxBlur7FragmentShader);
extern const char ConvolutionVerticalBoxBlur7VertexShader[] QOP_LINK_NAME(ConvolutionVerticalBoxBlur7VertexShader);
/* The 9-tap Gaussian follows the same pattern: two direction-specific vertex sources with one
   fragment source, never prewarmed. */
extern const char ConvolutionHorizontalGaussian9VertexShader[] QOP_LINK_NAME(ConvolutionHorizontalGaussian9VertexShader);
extern const char ConvolutionGaussian9FragmentShader[] QOP_LINK_NAME(ConvolutionGaussian9FragmentShader);
extern const char ConvolutionVerticalGaussian9VertexShader[] QOP_LINK_NAME(ConvolutionVerticalGaussian9VertexShader);

#ifdef __cplusplus
}
#endif
