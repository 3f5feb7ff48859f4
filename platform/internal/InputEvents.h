// Inside the platform only: how the event pump hands the window system's
// messages to the input tables. Not for the layers above.
#pragma once

union SDL_Event;
struct SDL_SysWMmsg;

namespace kzm::detail {

// Starts SDL's joystick and event subsystems, once; false when SDL refuses.
// Every input query and the event pump call it, so input works whether or
// not StartPlatform ran (the tests skip it).
[[nodiscard]] bool StartInput();

// Updates the key tables and the joystick from one message.
void FeedInputEvent(const SDL_Event& event);

// Between Windows virtual-key codes and SDL key codes; 0 where a code has
// no counterpart. The keypad's digits and point are the keys printed beside
// them with NumLock off (the arrows, Home, Insert...), the keypad's digits and
// point with it on; the other way, a keypad digit is that keypad key (read as
// the digit with NumLock on), an arrow the arrow key.
int VirtualKeyFromSdl(int sdlKey, bool numLock = false);
int SdlKeyFromVirtual(int code);

// Notes what the window system says in a message of its own
// (SDL_SYSWMEVENT), which comes before the messages SDL makes of the same
// event: on X11, the keys held when the focus arrives and each key event's
// own account. Other systems say nothing here.
void NoteWindowSystemMessage(const SDL_SysWMmsg& message);
// Whether the key-down message being handled is a press, the key going from
// up to down, rather than the keyboard's repeat or a key-down SDL made up at
// a focus change: as the window system's last word says where it said one,
// else by SDL's repeat mark.
bool KeyDownIsPress(bool markedRepeat);
// Forgets the window system's word and its record of held keys.
void ForgetWindowSystemWord();

}  // namespace kzm::detail
