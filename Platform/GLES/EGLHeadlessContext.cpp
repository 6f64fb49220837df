/*
 * Owns one core EGL context current on this thread: open replaces any earlier one, close destroys
 * it and releases the thread's EGL state.
 */
#include "GLES/EGLHeadlessContext.h"

namespace tessel {

bool EGLHeadlessContext::open(std::string* why)
{
    close();
    std::unique_ptr<EGLCoreContext> context = EGLCoreContext::create(why);
    if (!context || !context->makeCurrent(why)) return false;
    context_ = std::move(context);
    return true;
}

void EGLHeadlessContext::close()
{
    if (!context_) return;
    context_.reset();
    eglReleaseThread();
}

}  // namespace tessel
