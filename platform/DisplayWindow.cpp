// The display on the desktop: a window, or exclusive full screen.
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL_syswm.h>

#include "core/Print.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/ViewerWindow.h"
#include "platform/internal/Application.h"
#include "platform/internal/DisplayContext.h"
#include "platform/internal/WindowSetUp.h"
#if defined(SDL_VIDEO_DRIVER_X11)
#include "platform/internal/WindowManagerHints.h"
#endif

namespace kzm {

namespace {

std::unique_ptr<DisplayContext> OpenWindow;  // the open window display, if any
VideoHold Video;

// The display cannot be made: the program has no way on without one, and
// ending quietly with status 0 is its documented behaviour.
[[noreturn]] void Fail(const std::string& step)
{
    PrintLine(LineLevel::Error, "OpenDisplay: " + step + " failed: " + SDL_GetError());
    std::exit(0);
}

// The mode of that size and depth whose refresh rate is nearest to hertz,
// the first found on a tie.
bool FindMode(int width, int height, int depth, int hertz, SDL_DisplayMode& found)
{
    bool any = false;
    long best = 0;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height ||
            static_cast<int>(SDL_BITSPERPIXEL(mode.format)) != depth)
            continue;
        const long distance = std::labs(static_cast<long>(mode.refresh_rate) - hertz);
        if (!any || distance < best) {
            found = mode;
            best = distance;
            any = true;
        }
    }
    return any;
}

// Under an X11 window manager the window keeps its place and its fixed size:
// the client area's corner at (x, y), the frame around it, and a frame that
// offers moving and closing only. SDL leaves the manager free to place the
// frame's corner there instead and to offer minimising. For a window not yet
// shown.
void AskManagerForFixedWindow(SDL_Window* window, int x, int y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    detail::PlaceClientCorner(info.info.x11.display, info.info.x11.window, x, y);
    detail::AskMoveAndCloseOnly(info.info.x11.display, info.info.x11.window);
#else
    (void)window;
    (void)x;
    (void)y;
#endif
}

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

}  // namespace

Ref<Object> OpenDisplay(int width, int height, int depth, int hertz, int /*flags: double buffering is always on*/)
{
    CloseDisplay();
    // One display at a time: a window of the program's own goes too.
    CloseViewerWindow();
    static const bool ExitHandlerRegistered = [] {
        std::atexit([] { CloseDisplay(); });
        return true;
    }();
    (void)ExitHandlerRegistered;

    if (!Video.Take())
        Fail("SDL_InitSubSystem(SDL_INIT_VIDEO)");

    const std::string title = ToUtf8(ApplicationTitle());
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    bool scaledToDesktop = false;
    if (depth == 0) {
        window.reset(SDL_CreateWindow(title.c_str(), kWindowLeft, kWindowTop, width, height, SDL_WINDOW_HIDDEN));
        if (!window)
            Fail("SDL_CreateWindow");
        // Shown once the renderer is made: making an OpenGL renderer may
        // make the window again, and the manager reads its hints when it
        // is first shown.
    } else {
        SDL_DisplayMode mode{};
        const bool modeFound = FindMode(width, height, depth, hertz, mode) ||
                               FindMode(width, height, 32, hertz, mode) || FindMode(width, height, 24, hertz, mode);
        // A screen with no mode of this size (many flat panels, virtual
        // servers) still gets full screen: a borderless window over the
        // whole desktop in its own mode, the display's picture scaled to fit
        // it (see the renderer below). The window is placed and sized here,
        // as without a window manager nobody else would.
        SDL_Rect area{SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), width, height};
        if (!modeFound && SDL_GetDisplayBounds(0, &area) != 0)
            Fail("SDL_GetDisplayBounds");
        const Uint32 flags = SDL_WINDOW_HIDDEN | (modeFound ? 0 : SDL_WINDOW_BORDERLESS);
        window.reset(SDL_CreateWindow(title.c_str(), area.x, area.y, area.w, area.h, flags));
        if (!window)
            Fail("SDL_CreateWindow");
        if (modeFound && SDL_SetWindowDisplayMode(window.get(), &mode) != 0)
            Fail("SDL_SetWindowDisplayMode");
        if (SDL_SetWindowFullscreen(window.get(), modeFound ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP) !=
            0)
            Fail("SDL_SetWindowFullscreen");
        SDL_ShowWindow(window.get());
        scaledToDesktop = !modeFound;
    }

    SDL_Renderer* renderer = CreateWindowRenderer(window.get());
    if (!renderer)
        Fail("SDL_CreateRenderer");
    if (depth == 0) {
        AskManagerForFixedWindow(window.get(), kWindowLeft, kWindowTop);
        SDL_ShowWindow(window.get());
    }

    OpenWindow = std::make_unique<DisplayContext>(window.release(), renderer, width, height, WhenReplaced::Close);
    ActivateDisplay(OpenWindow.get());
    // On a desktop-sized screen drawing keeps its width x height coordinates,
    // centred and scaled to fit; set after the viewport's reset to the whole
    // window.
    if (scaledToDesktop && SDL_RenderSetLogicalSize(renderer, width, height) != 0)
        Fail("SDL_RenderSetLogicalSize");
    if (depth != 0) {
        int windowWidth = width, windowHeight = height;
        SDL_GetWindowSize(OpenWindow->Window, &windowWidth, &windowHeight);
        SDL_WarpMouseInWindow(OpenWindow->Window, windowWidth / 2, windowHeight / 2);
    }
    // Key tracking starts afresh with the display: every key up, no hits.
    ResetKeys();
    // The display itself is reached through the drawing calls; the program
    // never looks at this handle.
    return std::make_shared<Object>();
}

void CloseDisplay()
{
    OpenWindow.reset();
    Video.Release();
}

}  // namespace kzm
