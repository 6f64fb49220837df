#include "UIKit/sdl/UISDLHost.h"
#include "UIKit/sdl/UISDLClickCount.h"
#include "UIKit/sdl/UISDLClipboardKeys.h"
#include "UIKit/sdl/UISDLRestSignal.h"
#include "UIKit/sdl/UISDLX11Desktop.h"
#include "UIKit/sdl/UISDLX11Window.h"

#include "Dispatch/DispatchMainQueue.h"
#include "Dispatch/DispatchRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIHardwareKeys.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITouchInput.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CABase.h"
#include "QuartzCore/CALayerCompositor.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tessel {

namespace {

// The longest sleep without looking again, in seconds.
constexpr double kLongestRest = 0.25;

// The zoom a Ctrl+wheel notch makes, and a touchpad pinch's per unit of SDL's normalised distance.
constexpr CGFloat kZoomPerWheelNotch = 1.25f;
constexpr CGFloat kPinchZoomPerDistance = 4;

// Points a wheel notch (or a touchpad's scroll of the same amount) moves the content.
constexpr CGFloat kPointsPerWheelNotch = 40;

// The smallest window: the frame at half a pixel a point, its controls still within reach.
constexpr CGFloat kSmallestPixelsPerPoint = 0.5f;

// How far a new window steps down and right from one standing where it would open.
constexpr int kCascadeStep = 32;

}  // namespace

struct UISDLHost::Impl {
    std::shared_ptr<UIWindow> window;
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Uint32 wakeEvent = 0;
    int textureWidth = 0, textureHeight = 0;
    bool mouseDown = false;
    bool closed = false;
    std::function<bool()> closeRequested;
    std::function<bool()> settled;
    bool inBackground = false;  // sent there by minimising
    bool mirrored = false;      // Shift was held at the press: a second finger mirrors the first
    CALayerCompositor compositor;
    std::uint64_t changesComposited = 0;
    bool composited = false;     // the texture holds a frame
    double animationStepAt = 0;  // on the media clock
    UISDLRestSignal restSignal;  // tells a watcher when the window comes to rest
    UISDLClickCount clickCount;
    std::uint32_t pressTime = 0;     // the X server's time of the left press SDL reports next
    unsigned long lastMoveTime = 0;  // the X server's time of the last pointer move handled
    // X's word on the key press SDL reports next: Ctrl or Alt was held with it (nullopt: X said
    // nothing, as for a key an input method took).
    std::optional<bool> xPressWithCtrlOrAlt;
    // The last key pressed was a command: what it types is not text.
    bool lastPressIsCommand = false;
    // The smallest the window may be made.
    int minimumWidth = 1, minimumHeight = 1;

    // Where the frame is shown in the desktop window: the whole window at the size it was made,
    // else as large as fits with the frame's proportions, centred, the rest left black.
    SDL_Rect frameRect() const
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlWindow, &w, &h);
        if (textureWidth <= 0 || textureHeight <= 0 || (w == textureWidth && h == textureHeight)) return {0, 0, w, h};
        const double fit = std::min(double(w) / textureWidth, double(h) / textureHeight);
        const int fw = std::max(1, int(std::lround(textureWidth * fit)));
        const int fh = std::max(1, int(std::lround(textureHeight * fit)));
        return {(w - fw) / 2, (h - fh) / 2, fw, fh};
    }

    // A point of the desktop window in the UIWindow's points, through the frame as it is shown.
    CGPoint windowPoint(int x, int y) const
    {
        const SDL_Rect frame = frameRect();
        const CGRect b = window->bounds();
        return CGPointMake(frame.w > 0 ? (x - frame.x) * b.size.width / CGFloat(frame.w) : CGFloat(x),
                           frame.h > 0 ? (y - frame.y) * b.size.height / CGFloat(frame.h) : CGFloat(y));
    }

    // The left button is one finger; with Shift held when it goes down, a second finger moves
    // mirrored through the window's centre, so a mouse can pinch and rotate.
    void postMouse(UITouchPhase phase, int x, int y, int click = 0)
    {
        CGPoint p = windowPoint(x, y);
        std::vector<UITouchInputPoint> points{{0, phase, p, click}};
        if (mirrored) {
            CGRect b = window->bounds();
            points.push_back({1, phase, CGPointMake(b.size.width - p.x, b.size.height - p.y)});
        }
        UITouchInput::post(window, std::move(points));
    }

    void handleMouse(const SDL_Event& event)
    {
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT && !mouseDown) {
            mouseDown = true;
            mirrored = (SDL_GetModState() & KMOD_SHIFT) != 0;
            // The second click of a double-click must not land on what the first brought in under
            // the pointer.
            const int click =
                clickCount.press(std::exchange(pressTime, 0), event.button.x, event.button.y, event.button.clicks);
            postMouse(UITouchPhaseBegan, event.button.x, event.button.y, click);
        } else if (event.type == SDL_MOUSEMOTION && mouseDown) {
            postMouse(UITouchPhaseMoved, event.motion.x, event.motion.y);
        } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT && mouseDown) {
            postMouse(UITouchPhaseEnded, event.button.x, event.button.y);
            mouseDown = false;
        }
    }

    // The wheel scrolls the innermost scroll view under the pointer that can move that way, as a
    // drag would; no touch goes down, so nothing under the pointer is tapped or highlighted.
    void handleWheel(const SDL_Event& event)
    {
        if (event.type != SDL_MOUSEWHEEL || mouseDown) return;
        const CGFloat flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        // Wheel up (positive y) shows what is above: towards smaller offsets.
        const CGPoint delta = CGPointMake(event.wheel.preciseX * flip * kPointsPerWheelNotch,
                                          -event.wheel.preciseY * flip * kPointsPerWheelNotch);
        if (delta.x == 0 && delta.y == 0) return;
        const CGPoint p = windowPoint(event.wheel.mouseX, event.wheel.mouseY);
        // Ctrl+wheel zooms, as a pinch does: up (away from the person) in.
        if ((SDL_GetModState() & KMOD_CTRL) != 0) {
            UIScrollView::zoomByWheelInWindow(*window, p, std::pow(kZoomPerWheelNotch, event.wheel.preciseY * flip));
            return;
        }
        UIScrollView::scrollByWheelInWindow(*window, p, delta);
    }

    // A touchpad's pinch (SDL's two-finger gesture), about the pointer.
    void handlePinch(const SDL_Event& event)
    {
        if (event.type != SDL_MULTIGESTURE || mouseDown || event.mgesture.numFingers != 2 || event.mgesture.dDist == 0)
            return;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        UIScrollView::zoomByWheelInWindow(
            *window, windowPoint(x, y),
            std::max(CGFloat(0.5), CGFloat(1 + event.mgesture.dDist * kPinchZoomPerDistance)));
    }

    // Typed text reaches the keyboard, which takes it only while a key input is first responder.
    // SDL's text input is turned on for that (the desktop's keyboard layout and input methods
    // compose the characters) and otherwise left as SDL keeps it: turning it off and on with every
    // turn works the X input method for nothing.
    void followKeyInput()
    {
        if (UIKeyboard::sharedKeyboard()->keyResponder() && !SDL_IsTextInputActive()) SDL_StartTextInput();
    }

    static std::optional<UIKeyInputEditingKey> editingKey(SDL_Keycode key)
    {
        switch (key) {
        case SDLK_LEFT: return UIKeyInputEditingKey::Left;
        case SDLK_RIGHT: return UIKeyInputEditingKey::Right;
        case SDLK_HOME: return UIKeyInputEditingKey::Home;
        case SDLK_END: return UIKeyInputEditingKey::End;
        case SDLK_UP: return UIKeyInputEditingKey::Up;
        case SDLK_DOWN: return UIKeyInputEditingKey::Down;
        case SDLK_DELETE: return UIKeyInputEditingKey::DeleteForward;
        default: return std::nullopt;
        }
    }

    // A key pressed with Ctrl or Alt held is a command, never a character, whatever the layout
    // makes of it (Ctrl and the key of C is "с" under a Russian layout). AltGr types: X tells it
    // from Alt; elsewhere the left Alt is taken for the one that never types. It is judged by the
    // modifiers of the key's own event: SDL_GetModState() is the state after every event read so
    // far, so letters typed just before Ctrl went down, read in one batch with that press, would
    // be taken for commands and lost.
    void notePress(const SDL_KeyboardEvent& key)
    {
        const std::optional<bool> fromX = xPressWithCtrlOrAlt;
        xPressWithCtrlOrAlt.reset();
        // A modifier's own press types nothing, and its event counts itself held: the text still to
        // come of keys before it (an input method's) is judged by those keys.
        const SDL_Scancode code = key.keysym.scancode;
        if ((code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) || code == SDL_SCANCODE_MODE) return;
        lastPressIsCommand = fromX ? *fromX : (key.keysym.mod & (KMOD_CTRL | KMOD_LALT)) != 0;
    }

    void handleKeys(const SDL_Event& event)
    {
        auto keyboard = UIKeyboard::sharedKeyboard();
        if (const std::optional<bool> held = UISDLX11KeyPressWithCtrlOrAlt(event)) xPressWithCtrlOrAlt = held;
        if (event.type == SDL_TEXTINPUT) {
            // The text of a key follows the key's own event.
            if (!lastPressIsCommand) keyboard->typeHardwareText(event.text.text);
        } else if (event.type == SDL_KEYDOWN) {
            notePress(event.key);
            if (UISDLHandleClipboardKey(event.key.keysym)) return;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                if (keyboard->keyResponder())
                    keyboard->pressReturn();
                else
                    UIHardwareKeyReturn(*window);
            }
            if (key == SDLK_ESCAPE) UIHardwareKeyEscape(*window);
            if (key == SDLK_BACKSPACE) keyboard->pressBackspace();
            if (const std::optional<UIKeyInputEditingKey> editing = editingKey(key))
                keyboard->pressEditingKey(*editing, (event.key.keysym.mod & KMOD_SHIFT) != 0);
        }
    }

    void minimised(bool yes)
    {
        if (yes == inBackground) return;
        inBackground = yes;
        if (yes)
            UIApplication::sharedApplication()->enterBackground();
        else
            UIApplication::sharedApplication()->enterForeground();
    }

    // A closed window leaves no application in the background, where its GL work stays paused:
    // what it still has to do (an edit written, its queues drained) must run. A window destroyed
    // from outside is unmapped first, which SDL reports as minimised.
    void close()
    {
        closed = true;
        minimised(false);
    }

    ~Impl()
    {
        DispatchMainQueue::setWakeHandler(nullptr);
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (sdlWindow) SDL_DestroyWindow(sdlWindow);
        // Quitting closes SDL's connections, which reads X's last answers about the window.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        UISDLStopTakingX11Errors();
    }

    // Something may look different: a layer changed (a GL layer's present counts), or an
    // animation shows something new (one that moves in steps, as a caret's blink, only when it
    // steps).
    bool frameDue() const
    {
        return !composited || CALayerChangesSoFar() != changesComposited ||
               (CAAnimationsPending() && CACurrentMediaTime() >= animationStepAt);
    }

    // After a frame: when the animations next show something new.
    void noteAnimationStep() { animationStepAt = CAAnimationsNextChange(CACurrentMediaTime(), kLongestRest); }

    // How long nothing needs drawing: until the animations' next step, at most kLongestRest.
    std::chrono::steady_clock::duration rest() const
    {
        const double seconds = CAAnimationsPending()
                                   ? std::clamp(animationStepAt - CACurrentMediaTime(), 0.0, kLongestRest)
                                   : kLongestRest;
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }

    // Brings the frame up to date and shows what was drawn again; answers whether anything was.
    bool composite()
    {
        window->layoutIfNeeded();
        const std::vector<CALayerPixelRect> drawn =
            compositor.composite(*window->layer(), UIScreen::mainScreen()->scale());
        // Changes made while compositing (presentation copies, backing images) are in this frame.
        changesComposited = CALayerChangesSoFar();
        if (drawn.empty()) return false;
        const int w = int(compositor.width()), h = int(compositor.height());
        bool whole = false;
        if (!texture || w != textureWidth || h != textureHeight) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            textureWidth = w, textureHeight = h;
            // Shown at another size only in a resized window, where smooth reads better than blocky.
            if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            whole = true;
        }
        if (!texture) return false;
        const int stride = int(compositor.bytesPerRow());
        if (whole) {
            SDL_UpdateTexture(texture, nullptr, compositor.pixels(), stride);
        } else {
            for (const CALayerPixelRect& r : drawn) {
                const SDL_Rect rect{r.x, r.y, r.width, r.height};
                SDL_UpdateTexture(texture, &rect, compositor.pixels() + size_t(r.y) * size_t(stride) + size_t(r.x) * 4,
                                  stride);
            }
        }
        composited = true;
        present();
        return true;
    }

    void present()
    {
        if (!texture) return;
        const SDL_Rect frame = frameRect();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &frame);
        SDL_RenderPresent(renderer);
    }

    // Where the window goes: frame and all centred on the display's usable area, its top left
    // inside it even when it is larger. Where windows already stand there (a second editor), the
    // nearest place at that height that is free, else a step down and right from any window whose
    // corner is there, kept inside the area as it steps.
    static SDL_Rect placement(int width, int height, const UISDLFrameExtents& frame)
    {
        SDL_Rect area{};
        if (SDL_GetDisplayUsableBounds(0, &area) != 0)
            return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), width, height};
        const int outerWidth = width + frame.left + frame.right, outerHeight = height + frame.top + frame.bottom;
        const int centredX = area.x + std::max(0, (area.w - outerWidth) / 2);
        int x = centredX, y = area.y + std::max(0, (area.h - outerHeight) / 2);
        const std::vector<SDL_Rect> standing = UISDLX11TopLevelWindows();
        auto free = [&](int atX) {
            const SDL_Rect r{atX, y, outerWidth, outerHeight};
            return std::none_of(standing.begin(), standing.end(),
                                [&](const SDL_Rect& s) { return SDL_HasIntersection(&r, &s) == SDL_TRUE; });
        };
        if (free(x)) return {x, y, width, height};
        std::optional<int> nearest;
        for (int atX = area.x; atX + outerWidth <= area.x + area.w; atX += kCascadeStep / 2)
            if (free(atX) && (!nearest || std::abs(atX - centredX) < std::abs(*nearest - centredX))) nearest = atX;
        // A window manager takes the position asked for as its frame's (the gravity's default).
        if (nearest) return {*nearest, y, width, height};
        auto taken = [&](int atX, int atY) {
            return std::any_of(standing.begin(), standing.end(), [&](const SDL_Rect& r) {
                return std::abs(r.x - atX) < kCascadeStep / 2 && std::abs(r.y - atY) < kCascadeStep / 2;
            });
        };
        const int lastX = std::max(x, area.x + area.w - outerWidth), lastY = std::max(y, area.y + area.h - outerHeight);
        while (taken(x, y) && (x < lastX || y < lastY))
            x = std::min(lastX, x + kCascadeStep), y = std::min(lastY, y + kCascadeStep);
        return {x, y, width, height};
    }

    // Sized below its minimum from outside (a window manager that ignores the hint, another
    // client): back to it.
    void keepMinimumSize()
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlWindow, &w, &h);
        if (w < minimumWidth || h < minimumHeight)
            SDL_SetWindowSize(sdlWindow, std::max(w, minimumWidth), std::max(h, minimumHeight));
    }

    // A window manager's frame may push the window down past the usable area's top or right:
    // back inside, frame and all, where it fits.
    void keepOnScreen()
    {
        SDL_Rect area{};
        int top = 0, left = 0, bottom = 0, right = 0, x = 0, y = 0, w = 0, h = 0;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(sdlWindow));
        if (SDL_GetDisplayUsableBounds(display, &area) != 0 ||
            SDL_GetWindowBordersSize(sdlWindow, &top, &left, &bottom, &right) != 0)
            return;
        SDL_GetWindowPosition(sdlWindow, &x, &y);
        SDL_GetWindowSize(sdlWindow, &w, &h);
        const int nx = std::max(area.x + left, std::min(x, area.x + area.w - right - w));
        const int ny = std::max(area.y + top, std::min(y, area.y + area.h - bottom - h));
        if (nx != x || ny != y) SDL_SetWindowPosition(sdlWindow, nx, ny);
    }
};

UISDLHost::UISDLHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UISDLHost::~UISDLHost() = default;

namespace {

// Started by usableDisplaySize and kept for the window that open then makes, so that both see the
// same display through the same driver.
bool videoHeld = false;

// SDL's video on a driver that shows something, X's errors taken from then on; false with the
// reason otherwise. Where no display answers, SDL falls back to drivers that draw nowhere
// (offscreen, dummy): a window there would be an editor nobody sees that never ends, so they are
// taken only when asked for by name.
bool startVideo(std::string* error)
{
    UISDLTakeX11Errors();
    // Without a Wayland display SDL would still try its Wayland driver once X has failed, and the
    // Wayland library prints its own complaint (a missing XDG_RUNTIME_DIR under sudo or ssh) before
    // our reason: only X is asked then, unless the person named a driver.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool onlyX = !(wayland && *wayland) && !SDL_getenv("SDL_VIDEODRIVER");
    if (onlyX) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const auto noDisplay = [] {
        const char* display = SDL_getenv("DISPLAY");
        return std::string("no display: cannot open DISPLAY ") + (display && *display ? display : "(not set)");
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = onlyX ? noDisplay() : SDL_GetError();
        UISDLStopTakingX11Errors();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool showsNothing = driver == "offscreen" || driver == "dummy" || driver == "evdev";
    if (showsNothing && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        UISDLStopTakingX11Errors();
        if (error) *error = noDisplay();
        return false;
    }
    return true;
}

}  // namespace

std::optional<CGSize> UISDLHost::usableDisplaySize(std::string* error)
{
    if (!videoHeld) {
        if (!startVideo(error)) return std::nullopt;
        videoHeld = true;
    }
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    // The window manager's frame goes round the window inside the area too.
    const UISDLFrameExtents frame = UISDLX11ExpectedFrameExtents();
    return CGSizeMake(CGFloat(std::max(1, area.w - frame.left - frame.right)),
                      CGFloat(std::max(1, area.h - frame.top - frame.bottom)));
}

std::unique_ptr<UISDLHost> UISDLHost::open(std::shared_ptr<UIWindow> window, const std::string& title,
                                           std::string* error)
{
    DispatchMainQueue::requireMainThread("UISDLHost::open");
    // The video usableDisplaySize started is this window's now: the Impl quits it.
    if (videoHeld)
        videoHeld = false;
    else if (!startVideo(error))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->window = std::move(window);
    // One window pixel per snapshot pixel: the tree is drawn at the screen's scale, never resampled.
    const CGFloat scale = UIScreen::mainScreen()->scale();
    CGRect b = impl->window->bounds();
    // Everything drawn here is one composited bitmap, so the window needs no GL of its own; and it
    // must have none: a GL context current on the main thread (SDL's GL renderer, or the GL texture
    // that SDL puts behind a window surface by default) keeps the editor's shared EGL context from
    // being made current there during a hand-over from the GL thread (EGL_BAD_ACCESS).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    // The close button is the window's own close request, which the application may answer by
    // asking first; SDL_QUIT then comes only from a quit signal.
    SDL_SetHintWithPriority(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0", SDL_HINT_OVERRIDE);
    // A click on the window while another has the focus does what it does on a focused window, as
    // on any desktop program; SDL's X11 driver drops it unless told.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // No grab of the pointer of our own: X already sends a drag's moves and its release to the
    // window the press was on, and ends that when the button comes up. SDL's capture is a grab
    // that ends only once the program has read the release, so a busy program held every other
    // program's pointer after the drag had ended.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_AUTO_CAPTURE, "0", SDL_HINT_OVERRIDE);
    // The frame's size: whole pixels covering the points, as a snapshot has them.
    const SDL_Rect place = Impl::placement(int(std::ceil(b.size.width * scale)), int(std::ceil(b.size.height * scale)),
                                           UISDLX11ExpectedFrameExtents());
    // Resizable, and so maximisable: the frame keeps its size in pixels and is shown scaled.
    impl->sdlWindow = SDL_CreateWindow(title.c_str(), place.x, place.y, place.w, place.h, SDL_WINDOW_RESIZABLE);
    if (impl->sdlWindow) {
        impl->minimumWidth = std::min(place.w, int(std::ceil(b.size.width * kSmallestPixelsPerPoint)));
        impl->minimumHeight = std::min(place.h, int(std::ceil(b.size.height * kSmallestPixelsPerPoint)));
        SDL_SetWindowMinimumSize(impl->sdlWindow, impl->minimumWidth, impl->minimumHeight);
    }
    if (impl->sdlWindow) impl->renderer = SDL_CreateRenderer(impl->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->sdlWindow || !impl->renderer) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    UISDLWatchX11Window(impl->sdlWindow);
    impl->wakeEvent = SDL_RegisterEvents(1);
    Uint32 wake = impl->wakeEvent;
    // Any thread may post to the main queue: SDL_PushEvent is thread-safe and wakes the wait.
    DispatchMainQueue::setWakeHandler([wake] {
        SDL_Event event{};
        event.type = wake;
        SDL_PushEvent(&event);
    });
    impl->window->makeKeyAndVisible();
    impl->keepOnScreen();
    return std::unique_ptr<UISDLHost>(new UISDLHost(std::move(impl)));
}

bool UISDLHost::isClosed() const
{
    return impl_->closed;
}

void UISDLHost::setCloseRequestHandler(std::function<bool()> handler)
{
    impl_->closeRequested = std::move(handler);
}

void UISDLHost::setSettledCheck(std::function<bool()> settled)
{
    impl_->settled = std::move(settled);
}

int UISDLHost::run(double seconds)
{
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto nextFrame = start;
    int frames = 0;
    for (;;) {
        if (impl_->closed) return frames;
        SDL_Event event;
        // Nothing to draw: sleep until an event, a post to the main queue (which pushes one) or the
        // end of the run, looking again a few times a second.
        auto wakeAt = nextFrame;
        if (!impl_->frameDue()) wakeAt = std::max(nextFrame, Clock::now() + impl_->rest());
        if (seconds > 0)
            wakeAt = std::min(
                wakeAt, start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
        int timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - Clock::now()).count());
        if (!impl_->frameDue()) {
            // Events X has sent already are read first: only then is the window at rest.
            SDL_PumpEvents();
            if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && (!impl_->settled || impl_->settled()))
                impl_->restSignal.atRest(impl_->lastMoveTime);
        }
        bool got = SDL_WaitEventTimeout(&event, timeout > 0 ? timeout : 0) != 0;
        if (got) impl_->restSignal.busy();
        while (got) {
            if (event.type == SDL_QUIT || UISDLIsX11WindowDestroyed(event)) impl_->close();
            // X passes each press on before SDL reports it.
            if (const std::optional<unsigned long> time = UISDLX11LeftPressTime(event))
                impl_->pressTime = std::uint32_t(*time);
            if (const std::optional<unsigned long> time = UISDLX11MoveTime(event)) impl_->lastMoveTime = *time;
            impl_->handleMouse(event);
            impl_->handleWheel(event);
            impl_->handlePinch(event);
            impl_->handleKeys(event);
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_CLOSE && (!impl_->closeRequested || impl_->closeRequested()))
                    impl_->close();
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) impl_->present();
                // Framed by now, where a window manager frames it.
                if (event.window.event == SDL_WINDOWEVENT_SHOWN) impl_->keepOnScreen();
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    impl_->keepMinimumSize();
                    impl_->compositor.invalidate();
                    impl_->present();
                }
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) impl_->minimised(true);
                if (event.window.event == SDL_WINDOWEVENT_RESTORED) impl_->minimised(false);
            }
            got = !impl_->closed && SDL_PollEvent(&event) != 0;
        }
        if (impl_->closed) return frames;
        DispatchRunLoop::drain();
        impl_->followKeyInput();
        // At most once a frame, and only when something may have changed: an idle window sleeps
        // in the wait for events.
        if (const auto frameStart = Clock::now(); frameStart >= nextFrame) {
            if (impl_->frameDue() && impl_->composite()) {
                ++frames;
                impl_->restSignal.busy();
            }
            impl_->noteAnimationStep();
            // Destroyed from outside while drawing: closed as well.
            if (UISDLX11WindowIsGone()) impl_->close();
            // Sixty a second while animations run: the time a frame takes is part of its interval.
            nextFrame = frameStart + std::chrono::microseconds(16667);
        }
        if (seconds > 0 && Clock::now() - start >= std::chrono::duration<double>(seconds)) return frames;
    }
}

}  // namespace tessel
