#pragma once
// A context a host has current on a thread when the editor makes its own current there: put aside
// first and put back when the editor lets its own go, so that the host finds its context current,
// and drawing, as it left it.
//
// An EGL context (of any display and client API) is noted with its surfaces and the thread's bound
// API. A GLX context (SDL's GL renderer, a toolkit's GL widget) is released while the editor's is
// current, as EGL refuses a thread that has one current (EGL_BAD_ACCESS). GLX is reached through the
// library the host loaded (libGLX, else libGL), never loaded here: a process without it has no GLX
// context.

#include <EGL/egl.h>

#include <optional>
#include <string>

namespace tessel {

class EGLForeignContext {
public:
    // Notes what is current on the calling thread, and releases a GLX context.
    static EGLForeignContext putAside();
    // Once ours has been let go on the calling thread: makes the noted context current again, with
    // the API the thread had bound. false, with the reason in *why (may be null), when the host's
    // context cannot be made current again.
    bool putBack(std::string* why) const;

private:
    struct EGLCurrent {
        EGLDisplay display;
        EGLSurface draw;
        EGLSurface read;
        EGLContext context;
    };
    // GLX's types as its calls take them, without its headers: Display*, GLXDrawable, GLXContext.
    struct GLXCurrent {
        void* display;
        unsigned long draw;
        unsigned long read;
        void* context;
    };

    EGLenum api_ = EGL_OPENGL_ES_API;
    std::optional<EGLCurrent> egl_;
    std::optional<GLXCurrent> glx_;
};

}  // namespace tessel
