// The program's own window and the pointer over it.
#include "platform/ViewerWindow.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/internal/DisplayContext.h"
#include "platform/internal/ViewerEvents.h"
#include "platform/internal/WindowSetUp.h"
#if defined(SDL_VIDEO_DRIVER_X11)
#include "platform/internal/WindowManagerHints.h"
#endif

namespace kzm {

namespace {

std::unique_ptr<DisplayContext> Viewer;  // the open viewer window, if any
VideoHold Video;

// The pointer and the close box, fed by the event pump; reset when a window
// opens.
int X = -1;
int Y = -1;
std::array<bool, kButtonRight + 1> ButtonsDown{};  // by button number; 0 unused
std::array<int, kButtonRight + 1> ButtonHits{};
int Wheel = 0;
bool CloseAsked = false;

bool IsViewerWindow(Uint32 windowId)
{
    return Viewer && Viewer->Window && SDL_GetWindowID(Viewer->Window) == windowId;
}

bool KnownButton(int button)
{
    return button >= kButtonLeft && button <= kButtonRight;
}

// SDL's drivers that draw into memory: a window there is seen by nobody.
bool ShowsNoWindow(const std::string& driver)
{
    return driver == "dummy" || driver == "offscreen" || driver == "evdev";
}

// The driver SDL_VIDEODRIVER (the hint reads the environment variable of
// that name) asks for; empty when it asks for none.
std::string AskedDriver()
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked ? asked : "";
}

// Wayland's client library finds its server only through XDG_RUNTIME_DIR,
// unless WAYLAND_DISPLAY is a path, and complains on standard error when it
// cannot: a driver not worth asking then.
bool WaylandMayAnswer()
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (display && display[0] == '/') || (runtime && *runtime);
}

// SDL's drivers that show a window and may answer, in SDL's own order, as
// the list SDL_VIDEODRIVER takes.
std::string SeenDrivers()
{
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (ShowsNoWindow(driver) || (driver == "wayland" && !WaylandMayAnswer()))
            continue;
        list += (list.empty() ? "" : ",") + driver;
    }
    return list;
}

// Why no window system shows the window, when SDL found none among
// SeenDrivers.
std::string NoWindowSystemReason()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no window system to show a window on: DISPLAY is not set";
    return "no window system answers at DISPLAY=" + std::string(display);
}

// Takes SDL's video system for a window that must be seen: unless
// SDL_VIDEODRIVER asks for a driver, only among SeenDrivers, so that SDL
// neither falls back on one that shows nothing nor makes a driver that
// cannot answer complain. The reason in error when there is none, or the
// driver asked for shows nothing.
bool TakeSeenVideo(VideoHold& video, std::string& error)
{
    const std::string asked = AskedDriver();
    if (!asked.empty()) {
        if (!video.Take()) {
            error = SDL_GetError();
            return false;
        }
        const std::string driver = SDL_GetCurrentVideoDriver();
        if (!ShowsNoWindow(driver))
            return true;
        video.Release();
        error = "SDL_VIDEODRIVER is \"" + asked + "\", and SDL's \"" + driver + "\" video driver shows no window";
        return false;
    }
    const std::string seen = SeenDrivers();
    bool taken = false;
    if (!seen.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, seen.c_str());
        taken = video.Take();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // The hint loses to an environment variable set empty: SDL then chose.
    if (taken && ShowsNoWindow(SDL_GetCurrentVideoDriver())) {
        video.Release();
        taken = false;
    }
    if (!taken)
        error = NoWindowSystemReason();
    return taken;
}

// Titles the window in UTF-8 whatever the locale; see NameInUtf8.
void SetTitle(SDL_Window* window, const std::string& title)
{
    SDL_SetWindowTitle(window, title.c_str());
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        detail::NameInUtf8(info.info.x11.display, info.info.x11.window, title);
#endif
}

// Makes the window and its renderer once the video system is held; the
// reason in error when it cannot.
bool MakeWindow(const WindowRequest& request, std::string& error)
{
    const Uint32 flags = SDL_WINDOW_SHOWN | (request.Resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* window =
        SDL_CreateWindow(ToUtf8(request.Title).c_str(), kWindowLeft, kWindowTop, request.Width, request.Height, flags);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    SDL_Renderer* renderer = CreateWindowRenderer(window);
    if (!renderer) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        return false;
    }
    SetTitle(window, ToUtf8(request.Title));
    Viewer = std::make_unique<DisplayContext>(window, renderer, request.Width, request.Height, WhenReplaced::StayOpen);
    return true;
}

}  // namespace

bool OpenViewerWindow(const WindowRequest& request, std::string& error)
{
    CloseDisplay();
    CloseViewerWindow();
    static const bool ExitHandlerRegistered = [] {
        std::atexit(CloseViewerWindow);
        return true;
    }();
    (void)ExitHandlerRegistered;

    if (request.Width < 1 || request.Height < 1 || request.Width > kMaxViewerSide || request.Height > kMaxViewerSide) {
        error = "the window's size " + std::to_string(request.Width) + " x " + std::to_string(request.Height) +
                " is not within 1 to " + std::to_string(kMaxViewerSide);
        return false;
    }
    if (request.MustBeSeen ? !TakeSeenVideo(Video, error) : !Video.Take()) {
        if (!request.MustBeSeen)
            error = SDL_GetError();
        return false;
    }
    if (!MakeWindow(request, error)) {
        CloseViewerWindow();
        return false;
    }
    ActivateDisplay(Viewer.get());
    ResetKeys();
    X = Y = -1;
    ButtonsDown.fill(false);
    ButtonHits.fill(0);
    Wheel = 0;
    CloseAsked = false;
    return true;
}

bool OpenViewerWindow(int width, int height, std::string& error)
{
    WindowRequest request;
    request.Width = width;
    request.Height = height;
    return OpenViewerWindow(request, error);
}

void CloseViewerWindow()
{
    Viewer.reset();
    Video.Release();
}

bool ViewerWindowIsOpen()
{
    return Viewer != nullptr;
}

bool ViewerCloseRequested()
{
    return Viewer && CloseAsked;
}

int ViewerWidth()
{
    return Viewer ? Viewer->Width : 0;
}
int ViewerHeight()
{
    return Viewer ? Viewer->Height : 0;
}

void SetViewerTitle(const String& title)
{
    if (Viewer)
        SetTitle(Viewer->Window, ToUtf8(title));
}

int PointerX()
{
    return X;
}
int PointerY()
{
    return Y;
}
int PointerButtonDown(int button)
{
    return KnownButton(button) && ButtonsDown[static_cast<std::size_t>(button)] ? 1 : 0;
}

int PointerButtonWasHit(int button)
{
    if (!KnownButton(button))
        return 0;
    const int hits = ButtonHits[static_cast<std::size_t>(button)];
    ButtonHits[static_cast<std::size_t>(button)] = 0;
    return hits;
}

int WheelWasTurned()
{
    const int steps = Wheel;
    Wheel = 0;
    return steps;
}

namespace detail {

void FeedViewerEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (!IsViewerWindow(event.window.windowID))
            break;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            Viewer->Width = event.window.data1;
            Viewer->Height = event.window.data2;
        } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            X = Y = -1;
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            ButtonsDown.fill(false);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            CloseAsked = true;
        }
        break;
    case SDL_QUIT:
        CloseAsked = true;
        break;
    case SDL_MOUSEMOTION:
        if (IsViewerWindow(event.motion.windowID)) {
            X = event.motion.x;
            Y = event.motion.y;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (KnownButton(event.button.button)) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const auto button = static_cast<std::size_t>(event.button.button);
            if (down && !ButtonsDown[button])
                ++ButtonHits[button];
            ButtonsDown[button] = down;
            if (IsViewerWindow(event.button.windowID)) {
                X = event.button.x;
                Y = event.button.y;
            }
        }
        break;
    case SDL_MOUSEWHEEL:
        Wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        break;
    default:
        break;
    }
}

}  // namespace detail

}  // namespace kzm
