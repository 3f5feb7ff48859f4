// Inside the platform only: the GUI toolkit's services that reach beyond the
// dialog's elements.
#pragma once

#include <string>

namespace kzm::detail {

// The toolkit ends the process when it cannot reach the window system;
// opening the connection ourselves first turns that into an answer: false
// when there is no window system to reach.
[[nodiscard]] bool ReachWindowSystem();

// Where a notice box is centred, in screen pixels: over the window that owns
// it, or over the screen when Window is 0.
struct NoticeOwner {
    unsigned long Window = 0;  // the owner's X11 window
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// A modal message box with the text, an information icon (a warning icon
// when serious) and one OK button, captioned with the title, kept above
// other windows and owned by owner's window. Returns once it is dismissed
// (OK, Return, Escape or its close box); false at once when no window system
// can be reached.
[[nodiscard]] bool ShowNoticeBox(const std::string& title, const std::string& text, bool serious,
                                 const NoticeOwner& owner);

}  // namespace kzm::detail
