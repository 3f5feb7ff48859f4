// The game kit's window: one call opens a window a game can rely on, or says
// in one sentence why there is none. It never ends the process and never
// opens a window nobody sees.
//
//   GameWindowOpen open = OpenGameWindow("Town", 800, 600);
//   if (!open) {
//       std::fprintf(stderr, "%s\n", open.Error.c_str());
//       // "cannot open the window "Town": no window system to show a window
//       //  on: DISPLAY is not set"
//       return 1;
//   }
//   GameWindow& window = *open.Window;
//   while (!window.CloseRequested()) {
//       if (window.KeyIsDown(kKeyRight)) ...
//       window.Clear();
//       ...draw the map (game/GameView.h), images and rectangles...
//       window.Present();  // waits for the screen's refresh
//   }
//
// Unlike the test bed's display (platform/Display.h OpenDisplay), which ends
// the process when it cannot be made and takes whatever SDL offers, the
// game's window refuses:
// - a size outside 1..kMaxViewerSide;
// - no window system to show it: DISPLAY unset, or no X server there,
//   where SDL would fall back on a driver that draws into memory (the game
//   kit never lets it), and SDL's "dummy" and "offscreen" drivers named in
//   SDL_VIDEODRIVER;
// - a window or renderer SDL cannot make, with SDL's reason.
//
// One window at a time: the platform has one display. Opening a game window
// closes the one open before (whose IsOpen then says false and whose drawing
// calls do nothing), and the test bed's display with it; OpenDisplay closes
// the game's window, and an offscreen display made meanwhile takes its
// drawing for good.
//
// Error policy: opening never throws (a failure is the result's Error) and
// never prints. The keys, the pointer and the close box are read from the
// window system's messages, which each query (and Present) brings in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/Image.h"
#include "platform/Display.h"
#include "platform/FrameClock.h"
#include "platform/Keys.h"
#include "platform/ViewerWindow.h"

namespace kzm {

struct GameWindowOpen;

class GameWindow {
public:
    // The window is closed with the object that opened it (unless another
    // has opened since).
    ~GameWindow();
    GameWindow(GameWindow&& other) noexcept;
    GameWindow& operator=(GameWindow&&) = delete;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // False once another window opened, or after Close.
    [[nodiscard]] bool IsOpen() const;
    void Close();
    // Text in UTF-8.
    void SetTitle(const std::string& title);

    // Whether the user asked to close the window (its close box, or the
    // system's request to quit) since it opened, or hit Escape while
    // SetCloseOnEscape(true). Only reported: the window stays open until the
    // game closes it. Brings in the window system's messages.
    [[nodiscard]] bool CloseRequested();
    // Off by default: Escape is then a key like any other.
    void SetCloseOnEscape(bool closes);

    // The client area's size now, following the user's resizing (window
    // pixels); 0 x 0 once closed.
    int Width() const;
    int Height() const;

    // Keys by name (platform/Keys.h): how often the key went down since the
    // previous query of it (the query resets the count; auto-repeat does not
    // count), and whether it is held.
    int KeyWasHit(int key);
    bool KeyIsDown(int key);
    // The pointer in window pixels, -1, -1 while it is outside; the buttons
    // kButtonLeft, kButtonMiddle and kButtonRight (platform/ViewerWindow.h).
    int MouseX();
    int MouseY();
    bool MouseButtonIsDown(int button);
    int MouseButtonWasHit(int button);
    // Wheel steps since the previous query, away from the user positive.
    int WheelWasTurned();

    // Drawing goes to the back buffer and shows at Present. Positions are
    // window pixels, or map pixels while a GameView's camera is aimed (its
    // Draw leaves it so; ClearDisplayView goes back to window pixels).
    void Clear();
    void FillRect(float x, float y, float width, float height, Colour colour);
    // A one-pixel outline just inside the rectangle's edges.
    void DrawRect(float x, float y, float width, float height, Colour colour);
    // One frame of the image (an absent frame draws nothing), its top-left
    // corner at (x, y), at the display's draw scale and blend mode.
    void DrawImage(const Image& image, float x, float y, int frame = 0);

    // Shows the frame drawn, waiting for the screen's refresh, and measures
    // the frame: the time since the previous Present.
    void Present();
    // The last frame's time (0 before the second Present), at most
    // FrameClock::kLongestFrameMs, so what moves with time does not leap
    // after a stall.
    std::int64_t FrameMs() const { return LastFrameMs; }
    double FrameSeconds() const { return static_cast<double>(LastFrameMs) / 1000.0; }

private:
    friend GameWindowOpen OpenGameWindow(const std::string& title, int width, int height);
    explicit GameWindow(std::uint64_t generation);

    std::uint64_t Generation;  // which opening this is; 0 when moved from
    bool CloseOnEscape = false;
    bool EscapeHit = false;
    FrameClock Clock;
    std::int64_t LastFrameMs = 0;
};

// The window, or the sentence saying why there is none.
struct [[nodiscard]] GameWindowOpen {
    std::optional<GameWindow> Window;
    // "cannot open the window "TITLE": REASON"; empty when Window is there.
    std::string Error;

    explicit operator bool() const { return Window.has_value(); }
};

// Opens a window whose client area is width x height at (32, 32), titled
// (UTF-8), resizable, with vertical sync, closing any window or display
// already open. See the top of this page for what it refuses.
[[nodiscard]] GameWindowOpen OpenGameWindow(const std::string& title, int width, int height);

}  // namespace kzm
