// Run by test_game_window.sh under Xvfb: a game's window as the game kit
// opens it. Fills its client area with green, a red outline around it, and
// notes on standard output, a line each: "open WIDTHxHEIGHT" once shown, each
// key hit among Escape and Space, each left click with its position, and
// "close requested" when the close box is pressed, then ends with status 0.
// Escape does not close it. Without a window: the reason on standard error,
// status 1.
#include <cstdio>

#include "platform/GameWindow.h"

int main(int argc, char** argv)
{
    using namespace kzm;
    const char* title = argc > 1 ? argv[1] : "game window probe";
    GameWindowOpen open = OpenGameWindow(title, 320, 200);
    if (!open) {
        std::fprintf(stderr, "%s\n", open.Error.c_str());
        return 1;
    }
    GameWindow& window = *open.Window;
    bool announced = false;
    while (!window.CloseRequested()) {
        window.Clear();
        window.FillRect(0, 0, static_cast<float>(window.Width()), static_cast<float>(window.Height()),
                        Colour{0, 255, 0, 255});
        window.DrawRect(0, 0, static_cast<float>(window.Width()), static_cast<float>(window.Height()),
                        Colour{255, 0, 0, 255});
        window.Present();
        if (!announced) {
            std::printf("open %dx%d\n", window.Width(), window.Height());
            announced = true;
        }
        if (window.KeyWasHit(kKeyEscape) > 0)
            std::printf("Escape\n");
        if (window.KeyWasHit(kKeySpace) > 0)
            std::printf("Space\n");
        if (window.MouseButtonWasHit(kButtonLeft) > 0)
            std::printf("click %d,%d\n", window.MouseX(), window.MouseY());
        std::fflush(stdout);
    }
    std::printf("close requested\n");
    return 0;
}
