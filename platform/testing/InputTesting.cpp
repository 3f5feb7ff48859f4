#include "platform/testing/InputTesting.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/System.h"
#include "platform/internal/InputEvents.h"

namespace kzm {

namespace {

SDL_Joystick* VirtualHandle = nullptr;  // our own handle, for setting its axes

#if defined(SDL_VIDEO_DRIVER_X11)

// The X key code of a key. The input layer only compares key codes with
// one another, so any fixed numbering serves: the virtual-key code's own.
unsigned ServerKeyCode(int code)
{
    return static_cast<unsigned>(code) & 0xff;
}

// Queues an X event as SDL hands it over, a window-system message.
bool PushX11Event(const XEvent& xevent)
{
    SDL_SysWMmsg message{};
    SDL_VERSION(&message.version);
    message.subsystem = SDL_SYSWM_X11;
    message.msg.x11.event = xevent;
    SDL_Event event{};
    event.type = SDL_SYSWMEVENT;
    event.syswm.msg = &message;  // the queue keeps its own copy
    return SDL_PushEvent(&event) == 1;
}

#endif

// The server's clock, in milliseconds: every key event has a moment of its
// own, as a keyboard's events do, unless told to share the last one.
unsigned long ServerTime = 0;

// The server's own key event, which X11 sends before SDL's message of it.
bool PushServerKey(int code, bool down, bool sameMoment = false)
{
    if (!sameMoment)
        ServerTime += 40;
#if defined(SDL_VIDEO_DRIVER_X11)
    XEvent key{};
    key.xkey.type = down ? KeyPress : KeyRelease;
    key.xkey.keycode = ServerKeyCode(code);
    key.xkey.time = ServerTime;
    return PushX11Event(key);
#else
    (void)code;
    (void)down;
    return true;
#endif
}

// The server's FocusIn or FocusOut, which comes before SDL's window event.
void PushServerFocus(bool gained)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    XEvent focus{};
    focus.xfocus.type = gained ? FocusIn : FocusOut;
    PushX11Event(focus);
#else
    (void)gained;
#endif
}

// The server's record of the keys held, which follows a FocusIn.
void PushServerKeyVector(const std::vector<int>& held)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    XEvent keymap{};
    keymap.xkeymap.type = KeymapNotify;
    for (int code : held) {
        const unsigned keycode = ServerKeyCode(code);
        keymap.xkeymap.key_vector[keycode / 8] =
            static_cast<char>(keymap.xkeymap.key_vector[keycode / 8] | (1 << (keycode % 8)));
    }
    PushX11Event(keymap);
#else
    (void)held;
#endif
}

}  // namespace

bool SimulateKey(int code, bool down, bool repeat)
{
    const int sdlKey = detail::SdlKeyFromVirtual(code);
    if (sdlKey == 0 || !detail::StartInput())
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sdlKey;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
    // A keypad digit reads as the digit only with NumLock on.
    event.key.keysym.mod = detail::VirtualKeyFromSdl(sdlKey, false) == code ? KMOD_NONE : KMOD_NUM;
    return SDL_PushEvent(&event) == 1;
}

bool SimulateX11Key(int code, bool down, bool markedRepeat)
{
    if (detail::SdlKeyFromVirtual(code) == 0 || !detail::StartInput())
        return false;
    return PushServerKey(code, down) && SimulateKey(code, down, markedRepeat);
}

bool SimulateX11PairedRepeat(int code, bool markedRepeat)
{
    if (detail::SdlKeyFromVirtual(code) == 0 || !detail::StartInput())
        return false;
    return PushServerKey(code, false) && PushServerKey(code, true, true) && SimulateKey(code, true, markedRepeat);
}

void SimulateFocusChange(bool gained, const std::vector<int>& heldBySystem)
{
    if (!detail::StartInput())
        return;
    PushServerFocus(gained);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    if (gained)
        PushServerKeyVector(heldBySystem);
}

bool AttachVirtualJoystick()
{
    if (VirtualHandle || !detail::StartInput())
        return VirtualHandle != nullptr;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 0, 0);
    if (index < 0)
        return false;
    VirtualHandle = SDL_JoystickOpen(index);
    if (!VirtualHandle) {
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    PollSystemEvents();
    return true;
}

bool SetVirtualJoystickAxis(int axis, int value)
{
    if (!VirtualHandle || value < -32768 || value > 32767)
        return false;
    return SDL_JoystickSetVirtualAxis(VirtualHandle, axis, static_cast<Sint16>(value)) == 0;
}

void DetachVirtualJoystick()
{
    if (!VirtualHandle)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(VirtualHandle);
    SDL_JoystickClose(VirtualHandle);
    VirtualHandle = nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == id)
            SDL_JoystickDetachVirtual(index);
    PollSystemEvents();
}

}  // namespace kzm
