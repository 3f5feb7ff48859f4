// Inside the platform only: what the program's windows ask of an X11 window
// manager. Without a manager nothing reads these, and windows land exactly
// where they are put, undecorated.
#pragma once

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

}  // namespace kzm::detail
