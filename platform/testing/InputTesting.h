// Test support: feeds the real input layer through the window system's event
// stream, the same path a user's key or a plugged-in joystick takes. Needs no
// window (works under SDL_VIDEODRIVER=dummy).
#pragma once

#include <vector>

namespace kzm {

// Queues a key message for the virtual-key code as SDL alone tells it, with
// no word of the window system's own before it: as on a system that says
// nothing more, or a key-down SDL makes up itself. The next poll delivers
// it. repeat marks a key-down as the keyboard's auto-repeat. False for a code
// the input layer does not know.
[[nodiscard]] bool SimulateKey(int code, bool down, bool repeat = false);
// Queues a key event as X11 delivers it: the server's key event, then the
// message SDL makes of it, marked as a repeat when markedRepeat (SDL marks by
// its own key table, which a focus change empties). False for a code the
// input layer does not know.
[[nodiscard]] bool SimulateX11Key(int code, bool down, bool markedRepeat = false);
// Queues the keyboard's repeat of a held key as a server sends it that cannot
// tell repeats apart: a release and a press at the same moment, of which SDL
// makes a key-down alone, marked as a repeat when markedRepeat.
[[nodiscard]] bool SimulateX11PairedRepeat(int code, bool markedRepeat);
// Queues the display window gaining or losing the focus, as X11 delivers it.
// heldBySystem: the keys the server records as held when the focus arrives
// (virtual-key codes), which come with the focus change.
void SimulateFocusChange(bool gained, const std::vector<int>& heldBySystem = {});

// A virtual joystick with two axes, both centred; the input layer takes it
// as port 0 at its next poll when no other joystick is in use. False when
// SDL cannot make one.
[[nodiscard]] bool AttachVirtualJoystick();
// Axis 0 is horizontal, 1 vertical; value is the raw -32768 ... 32767.
[[nodiscard]] bool SetVirtualJoystickAxis(int axis, int value);
void DetachVirtualJoystick();

}  // namespace kzm
