// The CPU/GPU comparison harness.
#include "QopGpuComparison.h"

#include "QopGLTestSupport.h"

#include "QopLite/QopGL.h"

#include <EGL/egl.h>

using namespace tessel;

namespace qop_test {

// Works on a copy of the input. The record is attached only between QopGLCreateEffect and
// QopGLFinalizeEffect, so the operation runs with the GPU record visible. Any effect the operation
// opens itself sits inside this outer pair.
TestBitmap runOnGpu(QopGLData_t *glData, const TestBitmap &input, const BitmapOperation &operation)
{
    TestBitmap bitmap = input;
    bitmap.get()->glData = glData;
    QopGLCreateEffect(bitmap.get());
    operation(bitmap.get());
    QopGLFinalizeEffect(bitmap.get());
    // Detaching the record means later code that branches on glData, such as the CPU twin of an
    // operation, sees the returned bitmap as a CPU bitmap.
    bitmap.get()->glData = nullptr;
    return bitmap;
}

GpuComparison compareCpuAndGpu(const TestBitmap &input, const BitmapOperation &operation, GpuComparisonOptions options)
{
    GpuComparison result;
    EGLHeadlessContext ownContext;
    // A headless context is created, and later closed, only when none is current; a context the
    // caller already has is reused and left open. If acquisition fails, the function returns
    // before ran is set, with skipReason filled in.
    const bool needContext = eglGetCurrentContext() == EGL_NO_CONTEXT;
    if (needContext && !acquireGLContext(&ownContext, &result.skipReason))
        return result;
    result.ran = true;
    result.includeAlpha = options.includeAlpha;

    result.cpu = input;
    // With no record attached, the operation takes its CPU path.
    result.cpu.get()->glData = nullptr;
    operation(result.cpu.get());

    {
        // The braces end the record's lifetime before the images are compared and before an owned
        // context is closed.
        GLRecord record;
        if (!record.initialise(options.gpuSpeed, QopGLRenderingModeDefault)) {
            result.state = QopGLStateFailed;
        } else {
            result.gpu = runOnGpu(record.data, input, operation);
            result.state = record.data->state;
        }
        // Read on both branches, so an error raised by a failed initialise is reported as well as
        // one raised by the run.
        result.glError = glGetError();
    }
    result.diff = compareImages(*result.cpu.get(), *result.gpu.get(), options.includeAlpha);

    if (needContext)
        ownContext.close();
    return result;
}

::testing::AssertionResult gpuAgreesWithCpu(const GpuComparison &comparison, Tolerance tolerance,
                                            const std::string &name)
{
    // The checks run in order: skipped run, GL error, failure state, and only then pixel
    // tolerance. A GPU failure is reported as such rather than as a pixel mismatch.
    if (!comparison.ran)
        return ::testing::AssertionFailure() << name << ": the GPU run did not happen (" << comparison.skipReason
                                             << ")";
    if (comparison.glError != GL_NO_ERROR)
        return ::testing::AssertionFailure() << name << ": GL error 0x" << std::hex << comparison.glError;
    if (comparison.state != QopGLStateOk)
        return ::testing::AssertionFailure() << name << ": the GPU record's failure latch is set";
    return imagesAgree(comparison.cpu, comparison.gpu, tolerance, name, comparison.includeAlpha);
}

} // namespace qop_test
