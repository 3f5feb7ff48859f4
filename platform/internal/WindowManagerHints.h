// Inside the platform only: what the program's windows ask of an X11 window
// manager. Without a manager nothing reads these, and windows land exactly
// where they are put, undecorated; nor does anything give them the keyboard
// focus, which they then take themselves.
#pragma once

#include <string>

#include <X11/Xlib.h>

namespace kzm::detail {

// A fixed-size window whose frame offers moving and closing only: a title
// bar, a window menu and a close box, no minimise or maximise box, no
// resizing (the Motif hints' functions and decorations; managers derive the
// actions they allow, _NET_WM_ALLOWED_ACTIONS, from them). Set it again
// whenever a toolkit may have written its own.
void AskMoveAndCloseOnly(::Display* display, ::Window window);

// The window's own corner goes where it is placed, with the manager's frame
// around it (static gravity), instead of the frame's corner. For a window
// not yet shown.
void PlaceClientCorner(::Display* display, ::Window window, int x, int y);

// The window stays above other windows, and is a modal box of owner (none:
// of the whole application) while it is open. For a window already shown.
void KeepAboveAsModal(::Display* display, ::Window window, ::Window owner);

// Where the keyboard focus was before a window took it.
struct KeyboardFocus {
    bool Taken = false;  // false: the window took nothing, and gives nothing back
    ::Window Window = None;
    int RevertTo = RevertToParent;
};

// With no window manager running, nothing gives a new window the keyboard
// focus (the toolkits set none): the window takes it, and says where it was.
// Under a manager, which gives the focus as its user asks, nothing is done.
// For a window already shown.
KeyboardFocus TakeFocusWithoutManager(::Display* display, ::Window window);

// Gives the focus back to where it was before the window took it, while the
// window still has it (if something else took it since, it stays there) and
// the window it was on is still shown. Call it before the window closes: the
// focus then goes back, not to wherever the closing would let it fall.
void GiveFocusBack(::Display* display, ::Window window, const KeyboardFocus& before);

// The window's title as UTF-8 text (_NET_WM_NAME), which managers and tools
// show in place of the older Latin-1 name: SDL writes it only where the C
// library's locale speaks UTF-8, and a program that never sets a locale has
// its title's non-ASCII letters garbled.
void NameInUtf8(::Display* display, ::Window window, const std::string& title);

}  // namespace kzm::detail
