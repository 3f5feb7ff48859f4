#include "platform/Input.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <SDL.h>

#include "platform/System.h"
#include "platform/internal/Application.h"
#include "platform/internal/InputEvents.h"

namespace kzm {

namespace {

constexpr int kKeyCodes = 256;

struct KeyPair {
    int Code;
    SDL_Keycode Sdl;
};

// Letters and digits are added by range in the lookups below.
constexpr KeyPair kNamedKeys[] = {
    {kKeyBackspace, SDLK_BACKSPACE},
    {kKeyTab, SDLK_TAB},
    {kKeyReturn, SDLK_RETURN},
    {kKeyReturn, SDLK_KP_ENTER},
    {kKeyShift, SDLK_LSHIFT},
    {kKeyShift, SDLK_RSHIFT},
    {kKeyControl, SDLK_LCTRL},
    {kKeyControl, SDLK_RCTRL},
    {kKeyAlt, SDLK_LALT},
    {kKeyAlt, SDLK_RALT},
    {kKeyEscape, SDLK_ESCAPE},
    {kKeySpace, SDLK_SPACE},
    {kKeyLeft, SDLK_LEFT},
    {kKeyUp, SDLK_UP},
    {kKeyRight, SDLK_RIGHT},
    {kKeyDown, SDLK_DOWN},
    {kKeyF1, SDLK_F1},
    {kKeyF2, SDLK_F2},
    {kKeyF3, SDLK_F3},
    {kKeyF4, SDLK_F4},
    {kKeyF5, SDLK_F5},
    {kKeyF6, SDLK_F6},
    {kKeyF7, SDLK_F7},
    {kKeyF8, SDLK_F8},
    {kKeyF9, SDLK_F9},
    {kKeyF10, SDLK_F10},
    {kKeyF11, SDLK_F11},
    {kKeyF12, SDLK_F12},
    {kKeyHome, SDLK_HOME},
    {kKeyPadPlus, SDLK_KP_PLUS},
    {kKeyPadMinus, SDLK_KP_MINUS},
    {kKeyPlus, SDLK_EQUALS},
    {kKeyPlus, SDLK_PLUS},
    {kKeyMinus, SDLK_MINUS},
};

// The keypad's arrows. SDL names the keys by their digits whatever NumLock
// says; with NumLock off they are the arrows, with it on the keypad's digits
// 4, 8, 6 and 2.
struct KeypadArrow {
    SDL_Keycode Sdl;
    int Arrow;
    int Digit;
};
constexpr KeypadArrow kKeypadArrows[] = {
    {SDLK_KP_4, kKeyLeft, kKeyPad4},
    {SDLK_KP_8, kKeyUp, kKeyPad8},
    {SDLK_KP_6, kKeyRight, kKeyPad6},
    {SDLK_KP_2, kKeyDown, kKeyPad2},
};

// Fed from the event stream alone: SDL's own keyboard state does not see
// pushed events, and the hit counts need the transitions anyway.
std::array<bool, kKeyCodes> KeyDown{};
std::array<int, kKeyCodes> KeyHits{};
// Keys the window system said were held when the display last gained the
// focus. Their key-downs are the keyboard's repeat, whatever SDL marks them
// (on X11 the first repeat after the focus returns comes as a fresh press),
// until a key-up shows the key was let go.
std::array<bool, kKeyCodes> HeldFromBefore{};
// Tests stand in for the window system here; none: ask the system.
std::optional<std::vector<int>> StandInHeldKeys;

// Port 0; null while no joystick is attached.
SDL_Joystick* Stick = nullptr;

bool ValidCode(int code)
{
    return code > 0 && code < kKeyCodes;
}

void OpenFirstJoystick()
{
    if (!Stick && SDL_NumJoysticks() > 0)
        Stick = SDL_JoystickOpen(0);
}

void Release(int code)
{
    if (!ValidCode(code))
        return;
    KeyDown[code] = false;
    HeldFromBefore[code] = false;
}

void OnKey(const SDL_KeyboardEvent& key)
{
    const int code = detail::VirtualKeyFromSdl(key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0);
    if (key.type == SDL_KEYUP) {
        Release(code);
        // NumLock may have changed while a keypad arrow was held: let go of
        // the key under both its names.
        for (const KeypadArrow& keypad : kKeypadArrows)
            if (keypad.Sdl == key.keysym.sym)
                Release(code == keypad.Arrow ? keypad.Digit : keypad.Arrow);
        return;
    }
    // A repeat is the keyboard's, not the user's: it neither counts nor
    // brings back a key that a focus change released.
    if (!ValidCode(code) || key.repeat || KeyDown[code] || HeldFromBefore[code])
        return;
    KeyDown[code] = true;
    ++KeyHits[code];
}

// Every key up and uncounted, and those the system says are held marked as
// held from before the change.
void OnFocusGained(Uint32 windowId)
{
    ResetKeys();
    for (int code : StandInHeldKeys ? *StandInHeldKeys : detail::KeysHeldBySystem(windowId))
        if (ValidCode(code))
            HeldFromBefore[code] = true;
}

void OnJoystickRemoved(SDL_JoystickID which)
{
    if (!Stick || SDL_JoystickInstanceID(Stick) != which)
        return;
    SDL_JoystickClose(Stick);
    Stick = nullptr;
    OpenFirstJoystick();
}

// -32768 reads -1.0 and 32767 reads +1.0, both exactly: the two halves of
// the range have different lengths.
float AxisValue(int axis)
{
    if (!Stick || SDL_JoystickNumAxes(Stick) <= axis)
        return 0.0f;
    const Sint16 raw = SDL_JoystickGetAxis(Stick, axis);
    return raw < 0 ? static_cast<float>(raw) / 32768.0f : static_cast<float>(raw) / 32767.0f;
}

// Handles no window-system messages: those are handled only by the polling
// call, before each key query and in the dialog's wait. The positions read
// are the ones the last of those brought in; the program asks for a key
// before every joystick read, so they are the frame's.
float ReadAxis(int port, int axis)
{
    return port == 0 ? AxisValue(axis) : 0.0f;
}

}  // namespace

namespace detail {

bool StartInput()
{
    static const bool started = [] {
        SetSdlHints();
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0)
            return false;
        OpenFirstJoystick();
        return true;
    }();
    return started;
}

void FeedInputEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(event.key);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            OnFocusGained(event.window.windowID);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            ResetKeys();
        break;
    case SDL_JOYDEVICEADDED:
        if (!Stick)
            Stick = SDL_JoystickOpen(event.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        OnJoystickRemoved(event.jdevice.which);
        break;
    default:
        break;
    }
}

int VirtualKeyFromSdl(int sdlKey, bool numLock)
{
    for (const KeypadArrow& keypad : kKeypadArrows)
        if (keypad.Sdl == sdlKey)
            return numLock ? keypad.Digit : keypad.Arrow;
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return LetterKey('A') + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return DigitKey(sdlKey - SDLK_0);
    for (const KeyPair& pair : kNamedKeys)
        if (pair.Sdl == sdlKey)
            return pair.Code;
    return 0;
}

int SdlKeyFromVirtual(int code)
{
    if (code >= LetterKey('A') && code <= LetterKey('Z'))
        return SDLK_a + (code - LetterKey('A'));
    if (code >= DigitKey(0) && code <= DigitKey(9))
        return SDLK_0 + (code - DigitKey(0));
    for (const KeyPair& pair : kNamedKeys)
        if (pair.Code == code)
            return pair.Sdl;
    return 0;
}

}  // namespace detail

int KeyWasHit(int code)
{
    PollSystemEvents();
    if (!ValidCode(code))
        return 0;
    const int hits = KeyHits[code];
    KeyHits[code] = 0;
    return hits;
}

int KeyIsDown(int code)
{
    PollSystemEvents();
    return ValidCode(code) && KeyDown[code] ? 1 : 0;
}

float JoystickX(int port)
{
    return ReadAxis(port, 0);
}

float JoystickY(int port)
{
    return ReadAxis(port, 1);
}

void ResetKeys()
{
    KeyDown.fill(false);
    KeyHits.fill(0);
    HeldFromBefore.fill(false);
}

namespace detail {

void StandInForHeldKeys(std::optional<std::vector<int>> keys)
{
    StandInHeldKeys = std::move(keys);
}

}  // namespace detail

}  // namespace kzm
