// The game's window where none can be seen: every way SDL has of opening an
// invisible one is refused with its reason, and the test goes on (the test
// bed's display would have ended the process here). Opening under Xvfb is
// tests/e2e/test_game_window.sh.
#include "platform/GameWindow.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace kzm {
namespace {

// Sets (or, with no value, unsets) an environment variable for the test's
// length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : Name(name)
    {
        if (const char* old = std::getenv(name))
            Old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (Old)
            setenv(Name, Old->c_str(), 1);
        else
            unsetenv(Name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* Name;
    std::optional<std::string> Old;
};

TEST(GameWindow, NoWindowNobodySeesAndTheGameGoesOn)
{
    // No X server answers at :99 unless one runs there.
    const bool serverAt99 = std::filesystem::exists("/tmp/.X11-unix/X99");
    const struct {
        const char* Name;
        std::optional<std::string> Driver;
        std::optional<std::string> Display;
        std::string Reason;
    } rows[] = {
        {"SDL's dummy driver asked for", "dummy", ":0",
         "SDL_VIDEODRIVER is \"dummy\", and SDL's \"dummy\" video driver shows no window"},
        {"no DISPLAY", std::nullopt, std::nullopt, "no window system to show a window on: DISPLAY is not set"},
        {"no X server at DISPLAY", std::nullopt, ":99", "no window system answers at DISPLAY=:99"},
    };
    for (const auto& row : rows) {
        if (row.Display == ":99" && serverAt99)
            continue;
        SCOPED_TRACE(row.Name);
        ScopedEnv driver("SDL_VIDEODRIVER", row.Driver);
        ScopedEnv display("DISPLAY", row.Display);
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        GameWindowOpen open = OpenGameWindow("Town", 320, 200);
        EXPECT_FALSE(open);
        EXPECT_FALSE(open.Window.has_value());
        EXPECT_EQ(open.Error, "cannot open the window \"Town\": " + row.Reason);
    }
}

TEST(GameWindow, RefusesASizeOutsideTheBounds)
{
    for (const auto& [width, height] : {std::pair{0, 200}, {320, -1}, {kMaxViewerSide + 1, 200}}) {
        GameWindowOpen open = OpenGameWindow("Town", width, height);
        EXPECT_FALSE(open);
        EXPECT_NE(open.Error.find("is not within 1 to 16384"), std::string::npos) << open.Error;
    }
}

}  // namespace
}  // namespace kzm
