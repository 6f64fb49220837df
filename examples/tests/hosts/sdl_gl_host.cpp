// sdl_gl_host PHOTO OUTPUT.png: a host drawing with SDL's OpenGL renderer (a GLX context current on
// the main thread, as SDL makes it by default on X11) opens the editor, edits PHOTO through a
// script and writes it to OUTPUT.png; then finds its own context current still, and drawing.
#include "HostEdit.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int failed(const char* what)
{
    std::fprintf(stderr, "sdl_gl_host: %s\n", what);
    return 1;
}

// The GLX context current on this thread, through the library SDL loaded; null when none.
void* currentGLXContext()
{
    for (const char* library : {"libGLX.so.0", "libGL.so.1"})
        if (void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
            auto current = reinterpret_cast<void* (*)()>(dlsym(handle, "glXGetCurrentContext"));
            void* context = current ? current() : nullptr;
            dlclose(handle);
            if (current) return context;
        }
    return nullptr;
}

// The renderer clears its target to the colour and reads back what it drew.
bool draws(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
    std::uint8_t pixel[4] = {};
    const SDL_Rect corner{0, 0, 1, 1};
    if (SDL_RenderReadPixels(renderer, &corner, SDL_PIXELFORMAT_RGBA32, pixel, 4) != 0) return false;
    return pixel[0] == r && pixel[1] == g && pixel[2] == b;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: sdl_gl_host PHOTO OUTPUT.png\n", stderr);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return failed(SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = SDL_CreateWindow("sdl_gl_host", 0, 0, 64, 64, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    if (!renderer) return failed(SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    if (std::strcmp(info.name, "opengl") != 0) return failed("SDL gave no OpenGL renderer");
    // Drawn into a texture of its own: read back whatever the window's state on screen.
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 8, 8);
    if (!target || SDL_SetRenderTarget(renderer, target) != 0) return failed(SDL_GetError());
    if (!draws(renderer, 200, 40, 10)) return failed("the renderer does not draw before the editor opens");
    void* own = currentGLXContext();
    if (!own) return failed("SDL's renderer has no GLX context current");

    if (const int status = editUntil("after-done", argv[1], argv[2], false); status != 0) return status;

    if (currentGLXContext() != own) return failed("the host's GLX context is no longer current");
    if (!draws(renderer, 10, 200, 40)) return failed("the host's renderer no longer draws");
    std::puts("the host's own context is current and draws");
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
