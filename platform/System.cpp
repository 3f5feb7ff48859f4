#include "platform/System.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/internal/Application.h"
#include "platform/internal/DisplayContext.h"
#include "platform/internal/InputEvents.h"
#include "platform/internal/Toolkit.h"
#include "platform/internal/ViewerEvents.h"

namespace kzm {

namespace {

bool Polling = false;

#ifndef __EMSCRIPTEN__
#if defined(SDL_VIDEO_DRIVER_X11)
// The open display's window owns the notice; with none (or an offscreen
// display, or one not on X11) the box stands on its own.
detail::NoticeOwner NoticeParent()
{
    detail::NoticeOwner owner;
    const DisplayContext* display = ActiveDisplay();
    if (!display || !display->Window)
        return owner;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(display->Window, &info) || info.subsystem != SDL_SYSWM_X11)
        return owner;
    owner.Window = info.info.x11.window;
    SDL_GetWindowPosition(display->Window, &owner.X, &owner.Y);
    SDL_GetWindowSize(display->Window, &owner.Width, &owner.Height);
    return owner;
}
#endif
#endif

bool Terminating = false;

std::string FailureText()
{
    const std::exception_ptr failure = std::current_exception();
    if (!failure)
        return "terminate called without an active exception";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Runs when a failure escapes every guard. The exit handlers still run so
// the display is closed (and a full-screen mode given back); a failure
// inside them ends the process at once.
[[noreturn]] void LastResort()
{
    static bool ending = false;
    if (ending)
        std::_Exit(-1);
    ending = true;
    const std::string text = FailureText();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::exit(-1);
}

}  // namespace

void StartPlatform()
{
    // Before any SDL call of any component.
    SetSdlHints();
    const String folder = ExecutableFolder();
    if (!folder.empty() && chdir(ToUtf8(folder).c_str()) != 0)
        std::fprintf(stderr, "cannot enter %s\n", ToUtf8(folder).c_str());
    std::set_terminate(LastResort);
    // Where SDL refuses input, the event pump finds it refused too: every key
    // stays up and the joystick centred, and the program runs on without them.
    static_cast<void>(detail::StartInput());
}

void EndProgram()
{
    std::exit(0);
}

String CurrentDirectory()
{
    std::string buffer(256, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return ForwardSlashes(FromUtf8(buffer));
}

void StartWritingToDisk(std::FILE* file)
{
#ifdef __linux__
    // What the C library still buffers goes to the system first.
    if (file && std::fflush(file) == 0)
        sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)file;
#endif
}

void ShowNotice(const String& text, bool serious)
{
#ifdef __EMSCRIPTEN__
    // In a browser the page shows it (Module.showNotice): a modal alert
    // would stop the page, and the frame loop returns to the browser anyway.
    const std::string shown = ToUtf8(text);
    std::fflush(stdout);
    EM_ASM({ (Module.showNotice || alert)(UTF8ToString($0), $1); }, shown.c_str(), serious ? 1 : 0);
#else
    const std::string title = ToUtf8(ApplicationTitle());
    const std::string message = ToUtf8(text);
#if defined(SDL_VIDEO_DRIVER_X11)
    const bool shown = detail::ShowNoticeBox(title, message, serious, NoticeParent());
#else
    // Where the toolkit's box is not built (a browser), SDL's own box.
    const Uint32 icon = serious ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    const bool shown = SDL_ShowSimpleMessageBox(icon, title.c_str(), message.c_str(), nullptr) == 0;
#endif
    if (!shown) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    }
#endif
}

void HidePointer()
{
    SDL_ShowCursor(SDL_DISABLE);
}

void ShowPointer()
{
    SDL_ShowCursor(SDL_ENABLE);
}

void PollSystemEvents()
{
    if (Polling || !detail::StartInput())
        return;
    Polling = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        detail::FeedViewerEvent(event);
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            Terminating = true;
        detail::FeedInputEvent(event);
    }
    Polling = false;
}

bool TerminateRequested()
{
    return Terminating;
}

}  // namespace kzm
