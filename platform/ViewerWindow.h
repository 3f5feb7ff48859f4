// A window of the program's own: resizable unless asked otherwise, captioned
// by the program, with the pointer's position, its buttons and the mouse
// wheel. `kzm view` looks at maps in it; the game kit's window
// (platform/GameWindow.h) is this window too.
//
// Drawing goes to it exactly as to the display of OpenDisplay (the same
// drawing calls, PresentFrame and ClearFrame); keys are read as ever with
// KeyWasHit and KeyIsDown, and the window's close box shows in
// TerminateRequested and ViewerCloseRequested. The pointer and the window's
// size are brought in by PollSystemEvents (a key query polls too).
//
// There is one such window at a time, and it shares the platform's one
// display: opening it closes the display of OpenDisplay and a viewer window
// already open.
#pragma once

#include <string>

#include "core/String.h"

namespace kzm {

// The largest client area asked for, in either direction.
constexpr int kMaxViewerSide = 16384;

struct WindowRequest {
    int Width = 0;  // the client area, pixels
    int Height = 0;
    String Title;  // the caption from the moment the window is shown
    bool Resizable = true;
    // Refuses a window nobody would see. Unless SDL_VIDEODRIVER names a
    // driver, SDL is offered only its drivers that show windows (Wayland
    // only where its server can be found), so it cannot fall back on those
    // that draw into memory ("dummy", "offscreen") when no window system
    // answers (DISPLAY unset, or no X server at DISPLAY); a driver that
    // SDL_VIDEODRIVER names and that shows nothing is refused. Off, such a
    // window opens and everything drawn in it is lost.
    bool MustBeSeen = false;
};

// Opens the window with its client area at (32, 32), closing any display
// already open, with vertical sync and the drawing state at its defaults.
// False, with the reason in error, when it cannot be made: a size outside
// 1..kMaxViewerSide, no window system that shows it (with MustBeSeen), or
// SDL's own reason for a video system, window or renderer it cannot make.
// Nothing is open then, and nothing has been printed.
[[nodiscard]] bool OpenViewerWindow(const WindowRequest& request, std::string& error);
// A resizable window, untitled.
[[nodiscard]] bool OpenViewerWindow(int width, int height, std::string& error);
// Closes the window, if open; the display of OpenDisplay is left alone.
void CloseViewerWindow();
bool ViewerWindowIsOpen();
// The client area's size now, following the user's resizing; 0 x 0 with no
// viewer window open.
int ViewerWidth();
int ViewerHeight();
void SetViewerTitle(const String& title);
// Whether the window's close box was pressed (or the system asked the
// program to quit) since the window opened. Only recorded: the window stays.
bool ViewerCloseRequested();

// The mouse buttons, by SDL's and X11's numbers.
constexpr int kButtonLeft = 1;
constexpr int kButtonMiddle = 2;
constexpr int kButtonRight = 3;

// The pointer in client-area pixels, as of the last poll; -1, -1 while it is
// outside the window.
int PointerX();
int PointerY();
// 1 while the button is held, 0 otherwise (and for a button not named
// above). Every button counts as let go when the window loses the focus.
int PointerButtonDown(int button = kButtonLeft);
// How often the button went down since the previous query of that button;
// the query resets the count.
int PointerButtonWasHit(int button);
// Wheel steps turned since the previous query (away from the user positive),
// and resets the count.
int WheelWasTurned();

}  // namespace kzm
