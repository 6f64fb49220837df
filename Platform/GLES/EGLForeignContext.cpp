/*
 * Saves and restores whatever context the host has current on a thread, around the editor's own.
 * putAside records the thread's bound EGL API and any current EGL context with its display and
 * surfaces. When a GLX library is already in the process and has a context current, it also
 * records that context and releases it. putBack rebinds the API, makes the recorded EGL context
 * current, then the GLX one, and reports failure through the shared reason string. GLXCalls is
 * resolved afresh in each of the two calls, so the two calls may see different libraries.
 */
#include "GLES/EGLForeignContext.h"

#include "GLES/EGLError.h"

#include <dlfcn.h>

namespace tessel {

namespace {

// The GLX calls of the library the host loaded; all null when it loaded none.
struct GLXCalls {
    // Signatures use void* and unsigned long in place of GLX's Display*, GLXContext and
    // GLXDrawable, so no GLX header is needed.
    void* (*getCurrentContext)() = nullptr;
    void* (*getCurrentDisplay)() = nullptr;
    unsigned long (*getCurrentDrawable)() = nullptr;
    unsigned long (*getCurrentReadDrawable)() = nullptr;
    int (*makeContextCurrent)(void*, unsigned long, unsigned long, void*) = nullptr;

    // Looked up at each use: the host may load GL after the editor started, or unload it.
    static GLXCalls loaded()
    {
        GLXCalls calls;
        // libGLX is tried first; libGL is used only when libGLX is absent or lacks one of the five
        // calls.
        for (const char* library : {"libGLX.so.0", "libGL.so.1"}) {
            // RTLD_NOLOAD answers a handle only for a library already loaded, and null otherwise.
            // A process without GLX therefore gets no GLX calls at all.
            void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
            if (!handle) continue;
            calls.getCurrentContext = reinterpret_cast<void* (*)()>(dlsym(handle, "glXGetCurrentContext"));
            calls.getCurrentDisplay = reinterpret_cast<void* (*)()>(dlsym(handle, "glXGetCurrentDisplay"));
            calls.getCurrentDrawable = reinterpret_cast<unsigned long (*)()>(dlsym(handle, "glXGetCurrentDrawable"));
            calls.getCurrentReadDrawable =
                reinterpret_cast<unsigned long (*)()>(dlsym(handle, "glXGetCurrentReadDrawable"));
            calls.makeContextCurrent = reinterpret_cast<int (*)(void*, unsigned long, unsigned long, void*)>(
                dlsym(handle, "glXMakeContextCurrent"));
            // The host holds the library while its context is current; our reference is not needed.
            dlclose(handle);
            // All five calls must come from the same library. A partial set is discarded so that
            // calls from two libraries are never mixed.
            if (calls.complete()) return calls;
            calls = GLXCalls();
        }
        // Neither library loaded, or neither complete: every pointer is null and complete() is
        // false.
        return calls;
    }
    bool complete() const
    {
        return getCurrentContext && getCurrentDisplay && getCurrentDrawable && getCurrentReadDrawable &&
               makeContextCurrent;
    }
};

}  // namespace

EGLForeignContext EGLForeignContext::putAside()
{
    EGLForeignContext aside;
    // The API is recorded even when no EGL context is current, because putBack rebinds it
    // unconditionally.
    aside.api_ = eglQueryAPI();
    if (EGLContext context = eglGetCurrentContext(); context != EGL_NO_CONTEXT)
        aside.egl_ =
            EGLCurrent{eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), eglGetCurrentSurface(EGL_READ), context};
    const GLXCalls glx = GLXCalls::loaded();
    if (glx.complete()) {
        // A null GLX context means the thread has nothing of GLX's to release, and glx_ stays
        // empty.
        if (void* context = glx.getCurrentContext()) {
            aside.glx_ =
                GLXCurrent{glx.getCurrentDisplay(), glx.getCurrentDrawable(), glx.getCurrentReadDrawable(), context};
            // Zero drawables and a null context release the thread's GLX context, which EGL needs
            // before it will make ours current. The result is not checked.
            glx.makeContextCurrent(aside.glx_->display, 0, 0, nullptr);
        }
    }
    return aside;
}

bool EGLForeignContext::putBack(std::string* why) const
{
    bool restored = true;
    if (egl_) {
        // eglMakeCurrent binds the context for the thread's current rendering API, so the recorded
        // API is bound first.
        eglBindAPI(api_);
        if (eglMakeCurrent(egl_->display, egl_->draw, egl_->read, egl_->context) != EGL_TRUE) {
            // If the GLX restore below also fails, its message replaces this one in *why.
            if (why) *why = "the host's EGL context cannot be made current again: " + EGLLastErrorName();
            restored = false;
        }
    }
    if (glx_) {
        const GLXCalls glx = GLXCalls::loaded();
        // Looked up again because the library may have been unloaded since putAside; without it
        // the GLX context cannot be restored.
        if (!glx.complete() || !glx.makeContextCurrent(glx_->display, glx_->draw, glx_->read, glx_->context)) {
            if (why) *why = "the host's GLX context cannot be made current again";
            restored = false;
        }
    }
    // Bound again at the end, so the thread ends with the recorded API whether or not an EGL
    // context was recorded.
    eglBindAPI(api_);
    return restored;
}

}  // namespace tessel
