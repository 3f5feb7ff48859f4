#include "platform/Input.h"

#include <array>
#include <cstdint>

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

// Letters, digits and function keys are added by range in the lookups below.
constexpr KeyPair kNamedKeys[] = {
    {kKeyBackspace, SDLK_BACKSPACE},
    {kKeyTab, SDLK_TAB},
    {kKeyClear, SDLK_CLEAR},
    {kKeyReturn, SDLK_RETURN},
    {kKeyReturn, SDLK_KP_ENTER},
    {kKeyShift, SDLK_LSHIFT},
    {kKeyShift, SDLK_RSHIFT},
    {kKeyControl, SDLK_LCTRL},
    {kKeyControl, SDLK_RCTRL},
    {kKeyAlt, SDLK_LALT},
    {kKeyAlt, SDLK_RALT},
    {kKeyPause, SDLK_PAUSE},
    {kKeyCapsLock, SDLK_CAPSLOCK},
    {kKeyEscape, SDLK_ESCAPE},
    {kKeySpace, SDLK_SPACE},
    {kKeyPageUp, SDLK_PAGEUP},
    {kKeyPageDown, SDLK_PAGEDOWN},
    {kKeyEnd, SDLK_END},
    {kKeyHome, SDLK_HOME},
    {kKeyLeft, SDLK_LEFT},
    {kKeyUp, SDLK_UP},
    {kKeyRight, SDLK_RIGHT},
    {kKeyDown, SDLK_DOWN},
    {kKeyPrintScreen, SDLK_PRINTSCREEN},
    {kKeyInsert, SDLK_INSERT},
    {kKeyDelete, SDLK_DELETE},
    {kKeySystem, SDLK_LGUI},
    {kKeySystem, SDLK_RGUI},
    {kKeyMenu, SDLK_APPLICATION},
    {kKeyPadMultiply, SDLK_KP_MULTIPLY},
    {kKeyPadPlus, SDLK_KP_PLUS},
    {kKeyPadMinus, SDLK_KP_MINUS},
    {kKeyPadDivide, SDLK_KP_DIVIDE},
    {kKeyNumLock, SDLK_NUMLOCKCLEAR},
    {kKeyScrollLock, SDLK_SCROLLLOCK},
    {kKeySemicolon, SDLK_SEMICOLON},
    {kKeyPlus, SDLK_EQUALS},
    {kKeyPlus, SDLK_PLUS},
    {kKeyComma, SDLK_COMMA},
    {kKeyMinus, SDLK_MINUS},
    {kKeyPeriod, SDLK_PERIOD},
    {kKeySlash, SDLK_SLASH},
    {kKeyBackQuote, SDLK_BACKQUOTE},
    {kKeyLeftBracket, SDLK_LEFTBRACKET},
    {kKeyBackslash, SDLK_BACKSLASH},
    {kKeyRightBracket, SDLK_RIGHTBRACKET},
    {kKeyQuote, SDLK_QUOTE},
};

// The keypad's digits and point. SDL names the keys by their digits whatever
// NumLock says; with NumLock off they are the keys printed beside the digits
// (the arrows, Home, Page Up...), with it on the keypad's digits.
struct KeypadKey {
    SDL_Keycode Sdl;
    int NumLockOff;
    int NumLockOn;
};
constexpr KeypadKey kKeypadKeys[] = {
    {SDLK_KP_0, kKeyInsert, PadDigitKey(0)},    {SDLK_KP_1, kKeyEnd, PadDigitKey(1)},
    {SDLK_KP_2, kKeyDown, PadDigitKey(2)},      {SDLK_KP_3, kKeyPageDown, PadDigitKey(3)},
    {SDLK_KP_4, kKeyLeft, PadDigitKey(4)},      {SDLK_KP_5, kKeyClear, PadDigitKey(5)},
    {SDLK_KP_6, kKeyRight, PadDigitKey(6)},     {SDLK_KP_7, kKeyHome, PadDigitKey(7)},
    {SDLK_KP_8, kKeyUp, PadDigitKey(8)},        {SDLK_KP_9, kKeyPageUp, PadDigitKey(9)},
    {SDLK_KP_PERIOD, kKeyDelete, kKeyPadPoint},
};

// A key is down from its key-down message to its key-up message. Pressed:
// a press brought it down. Held: only the keyboard's repeat or a key-down
// made up at a focus change did, after the change left every key up; a press
// of such a key still counts.
enum class KeyState : std::uint8_t { Up, Held, Pressed };

// Fed from the event stream alone: SDL's own keyboard state does not see
// pushed events, and the hit counts need the transitions anyway.
std::array<KeyState, kKeyCodes> KeyStates{};
std::array<int, kKeyCodes> KeyHits{};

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
    if (ValidCode(code))
        KeyStates[code] = KeyState::Up;
}

// Every key up and every count cleared, as after a focus change. What the
// window system said stays: its word on the messages to come still holds.
void ReleaseEveryKey()
{
    KeyStates.fill(KeyState::Up);
    KeyHits.fill(0);
}

void OnKey(const SDL_KeyboardEvent& key)
{
    const int code = detail::VirtualKeyFromSdl(key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0);
    if (key.type == SDL_KEYUP) {
        Release(code);
        // NumLock may have changed while a keypad key was held: let go of
        // the key under both its names.
        for (const KeypadKey& keypad : kKeypadKeys)
            if (keypad.Sdl == key.keysym.sym)
                Release(code == keypad.NumLockOff ? keypad.NumLockOn : keypad.NumLockOff);
        return;
    }
    // Asked of every key-down, known or not: it takes the window system's
    // word on this message.
    const bool press = detail::KeyDownIsPress(key.repeat != 0);
    if (!ValidCode(code))
        return;
    // The keyboard's repeat brings back a key that a focus change released,
    // but only a press counts.
    if (press) {
        if (KeyStates[code] != KeyState::Pressed)
            ++KeyHits[code];
        KeyStates[code] = KeyState::Pressed;
    } else if (KeyStates[code] == KeyState::Up) {
        KeyStates[code] = KeyState::Held;
    }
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
        // The window system's own messages tell a press from a repeat.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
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
    case SDL_SYSWMEVENT:
        detail::NoteWindowSystemMessage(*event.syswm.msg);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            ReleaseEveryKey();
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
    for (const KeypadKey& keypad : kKeypadKeys)
        if (keypad.Sdl == sdlKey)
            return numLock ? keypad.NumLockOn : keypad.NumLockOff;
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return LetterKey('A') + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return DigitKey(sdlKey - SDLK_0);
    // SDL numbers F1 to F12, and F13 to F24, in two runs.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return FunctionKey(1 + (sdlKey - SDLK_F1));
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F24)
        return FunctionKey(13 + (sdlKey - SDLK_F13));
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
    if (code >= FunctionKey(1) && code <= FunctionKey(12))
        return SDLK_F1 + (code - FunctionKey(1));
    if (code >= FunctionKey(13) && code <= FunctionKey(24))
        return SDLK_F13 + (code - FunctionKey(13));
    // The keypad's digits and point, which are its keys with NumLock on.
    for (const KeypadKey& keypad : kKeypadKeys)
        if (keypad.NumLockOn == code)
            return keypad.Sdl;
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
    return ValidCode(code) && KeyStates[code] != KeyState::Up ? 1 : 0;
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
    ReleaseEveryKey();
    detail::ForgetWindowSystemWord();
}

}  // namespace kzm
