// egl_host PHOTO OUTPUT.png: a host with an EGL context of its own current on the main thread (on
// a pbuffer of the default display) opens the editor, edits PHOTO through a script and writes it
// to OUTPUT.png; then stops the SDK (which terminates the EGL display the SDK opened) and finds its
// own context, display and surfaces current still, and drawing.
#include "HostEdit.h"

#include "TesselSDK/TesselSDK.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>

namespace {

int failed(const char* what)
{
    std::fprintf(stderr, "egl_host: %s (EGL error 0x%x)\n", what, static_cast<unsigned>(eglGetError()));
    return 1;
}

// Clears the current surface to the colour and reads back what was drawn.
bool draws(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::uint8_t pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return pixel[0] == r && pixel[1] == g && pixel[2] == b;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: egl_host PHOTO OUTPUT.png\n", stderr);
        return 2;
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return failed("no EGL display");
    const EGLint configWanted[] = {EGL_SURFACE_TYPE,
                                   EGL_PBUFFER_BIT,
                                   EGL_RENDERABLE_TYPE,
                                   EGL_OPENGL_ES2_BIT,
                                   EGL_RED_SIZE,
                                   8,
                                   EGL_GREEN_SIZE,
                                   8,
                                   EGL_BLUE_SIZE,
                                   8,
                                   EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configWanted, &config, 1, &configs) || configs == 0)
        return failed("no pbuffer config");
    const EGLint size[] = {EGL_WIDTH, 8, EGL_HEIGHT, 8, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT) return failed("no surface or context");
    if (!eglMakeCurrent(display, surface, surface, context)) return failed("the host's context cannot be made current");
    if (!draws(200, 40, 10)) return failed("the host's context does not draw before the editor opens");

    if (const int status = editUntil("after-done", argv[1], argv[2], false); status != 0) return status;
    if (!tessel::QZShutdown::stop()) return failed("the SDK's work did not end");

    if (eglGetCurrentContext() != context) return failed("the host's EGL context is no longer current");
    if (eglGetCurrentDisplay() != display || eglGetCurrentSurface(EGL_DRAW) != surface ||
        eglGetCurrentSurface(EGL_READ) != surface)
        return failed("the host's context is current on other surfaces");
    if (!draws(10, 200, 40)) return failed("the host's context no longer draws");
    std::puts("the host's own context is current and draws");
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    return 0;
}
