// Inside the platform only: how the event pump hands the window system's
// messages to the input tables. Not for the layers above.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

union SDL_Event;

namespace kzm::detail {

// Starts SDL's joystick and event subsystems, once; false when SDL refuses.
// Every input query and the event pump call it, so input works whether or
// not StartPlatform ran (the tests skip it).
[[nodiscard]] bool StartInput();

// Updates the key tables and the joystick from one message.
void FeedInputEvent(const SDL_Event& event);

// Between Windows virtual-key codes and SDL key codes; 0 where a code has
// no counterpart. The keypad's 4, 8, 6 and 2 are the arrows with NumLock
// off, the keypad's digits with it on; the other way, an arrow is the
// arrow key.
int VirtualKeyFromSdl(int sdlKey, bool numLock = false);
int SdlKeyFromVirtual(int code);

// The keys the window system says are held down now, by virtual-key code,
// asked when the display window gains the focus. Empty where it cannot say
// (no X11 window behind that SDL window).
std::vector<int> KeysHeldBySystem(std::uint32_t windowId);
// For tests, which have no window system: what the focus change takes as
// held from now on, in place of asking; none asks the system again.
void StandInForHeldKeys(std::optional<std::vector<int>> keys);

}  // namespace kzm::detail
