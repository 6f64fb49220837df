/*
 * Turns an EGL error code into text for logs and skip messages. EGLErrorName gives a known code's
 * symbolic name followed by the code in hexadecimal, and any other code a generic line with just
 * the number. EGLLastErrorName does the same for eglGetError's answer on the calling thread.
 */
#include "GLES/EGLError.h"

#include <cstdio>

namespace tessel {

std::string EGLErrorName(EGLint error)
{
    const char* name = nullptr;
    // Fifteen codes have names; any other value, including a negative one, falls to the generic
    // format below.
    switch (error) {
    case EGL_SUCCESS: name = "EGL_SUCCESS"; break;
    case EGL_NOT_INITIALIZED: name = "EGL_NOT_INITIALIZED"; break;
    case EGL_BAD_ACCESS: name = "EGL_BAD_ACCESS"; break;
    case EGL_BAD_ALLOC: name = "EGL_BAD_ALLOC"; break;
    case EGL_BAD_ATTRIBUTE: name = "EGL_BAD_ATTRIBUTE"; break;
    case EGL_BAD_CONFIG: name = "EGL_BAD_CONFIG"; break;
    case EGL_BAD_CONTEXT: name = "EGL_BAD_CONTEXT"; break;
    case EGL_BAD_CURRENT_SURFACE: name = "EGL_BAD_CURRENT_SURFACE"; break;
    case EGL_BAD_DISPLAY: name = "EGL_BAD_DISPLAY"; break;
    case EGL_BAD_MATCH: name = "EGL_BAD_MATCH"; break;
    case EGL_BAD_NATIVE_PIXMAP: name = "EGL_BAD_NATIVE_PIXMAP"; break;
    case EGL_BAD_NATIVE_WINDOW: name = "EGL_BAD_NATIVE_WINDOW"; break;
    case EGL_BAD_PARAMETER: name = "EGL_BAD_PARAMETER"; break;
    case EGL_BAD_SURFACE: name = "EGL_BAD_SURFACE"; break;
    case EGL_CONTEXT_LOST: name = "EGL_CONTEXT_LOST"; break;
    default: break;
    }
    // 64 bytes holds the longest known line: EGL_BAD_CURRENT_SURFACE is 23 characters plus "
    // (0x3007)" is 9, so 32. snprintf truncates anything longer rather than overrunning.
    char text[64];
    // %04x pads to at least four digits and prints wider values whole. A negative EGLint cast to
    // unsigned prints as a large value, for example -1 as ffffffff.
    if (name)
        std::snprintf(text, sizeof text, "%s (0x%04x)", name, static_cast<unsigned>(error));
    else
        std::snprintf(text, sizeof text, "EGL error 0x%04x", static_cast<unsigned>(error));
    // The std::string is built from the buffer before the buffer goes out of scope.
    return text;
}

std::string EGLLastErrorName()
{
    return EGLErrorName(eglGetError());
}

}  // namespace tessel
