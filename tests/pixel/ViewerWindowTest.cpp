// The program's own window under SDL's dummy driver: one display at a time,
// the mouse's buttons and the close box as the event stream brings them.
#include "platform/ViewerWindow.h"

#include <cstdlib>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Display.h"
#include "platform/System.h"
#include "platform/internal/DisplayContext.h"

namespace kzm {
namespace {

// Each test starts with the viewer window open on SDL's dummy video driver and its window id
// stored, and ends with both the window and any display closed. The helpers push mouse-button and
// window events tagged with that id onto SDL's queue, and every button event sits at 40, 30. State
// is checked only after PollSystemEvents has drained the queue, so a test pushes events first and
// polls second.
class ViewerWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The driver has to be set before the window opens, and the last argument overwrites any
        // value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(OpenViewerWindow(320, 200, error)) << error;
        ASSERT_NE(ActiveDisplay(), nullptr);
        // Pushed events carry this id so that the window code takes them as its own.
        WindowId = SDL_GetWindowID(ActiveDisplay()->Window);
    }
    void TearDown() override
    {
        // Both are closed, since a test may leave either the viewer window or the test bed's
        // display open.
        CloseViewerWindow();
        CloseDisplay();
    }

    // A failed assertion here only returns from this helper, so the test goes on with one event
    // fewer.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    void Button(int button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = WindowId;
        event.button.button = static_cast<Uint8>(button);
        event.button.x = 40;
        event.button.y = 30;
        Push(event);
    }
    void WindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = WindowId;
        event.window.event = static_cast<Uint8>(id);
        Push(event);
    }

    Uint32 WindowId = 0;
};

TEST_F(ViewerWindow, EachButtonIsHeldAndCountsItsOwnHits)
{
    Button(kButtonRight, true);
    Button(kButtonRight, false);
    Button(kButtonRight, true);
    Button(kButtonMiddle, true);
    PollSystemEvents();
    EXPECT_EQ(PointerX(), 40);
    EXPECT_EQ(PointerY(), 30);
    EXPECT_EQ(PointerButtonDown(kButtonRight), 1);
    EXPECT_EQ(PointerButtonDown(kButtonMiddle), 1);
    EXPECT_EQ(PointerButtonDown(kButtonLeft), 0);
    // Right went down twice and up once, so it is held with two hits, and reading the count clears
    // it to 0.
    EXPECT_EQ(PointerButtonWasHit(kButtonRight), 2);
    EXPECT_EQ(PointerButtonWasHit(kButtonRight), 0);
    EXPECT_EQ(PointerButtonWasHit(kButtonMiddle), 1);
    EXPECT_EQ(PointerButtonWasHit(kButtonLeft), 0);
    // Buttons outside the known ones read as neither held nor hit.
    for (int unknown : {0, 4, -1})
        EXPECT_EQ(PointerButtonDown(unknown) + PointerButtonWasHit(unknown), 0) << unknown;
    // Let go of elsewhere: the focus goes, every button is up.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PollSystemEvents();
    EXPECT_EQ(PointerButtonDown(kButtonRight) + PointerButtonDown(kButtonMiddle), 0);
}

TEST_F(ViewerWindow, TheCloseBoxIsRecordedUntilTheNextWindowOpens)
{
    PollSystemEvents();
    EXPECT_FALSE(ViewerCloseRequested());
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    PollSystemEvents();
    EXPECT_TRUE(ViewerCloseRequested());
    // The close box only records a request, and the window stays open.
    EXPECT_TRUE(ViewerWindowIsOpen());
    std::string error;
    ASSERT_TRUE(OpenViewerWindow(320, 200, error)) << error;
    EXPECT_FALSE(ViewerCloseRequested());
}

// One display at a time, whichever opens it: the test bed's display closes
// the window, and a window refused leaves nothing open.
TEST_F(ViewerWindow, OneDisplayAtATime)
{
    // Opening the test bed's display closes the viewer window, so the viewer's width reads 0.
    ASSERT_NE(OpenDisplay(320, 200, 0, 60, 0), nullptr);
    EXPECT_FALSE(ViewerWindowIsOpen());
    EXPECT_EQ(ViewerWidth(), 0);

    WindowRequest request;
    request.Width = 200;
    request.Height = 100;
    request.Title = u"seen";
    request.MustBeSeen = true;
    std::string error;
    // MustBeSeen makes the open fail under the dummy driver, with this message, and leaves no
    // display open.
    EXPECT_FALSE(OpenViewerWindow(request, error));
    EXPECT_EQ(error, "SDL_VIDEODRIVER is \"dummy\", and SDL's \"dummy\" video driver shows no window");
    EXPECT_FALSE(ViewerWindowIsOpen());
    EXPECT_EQ(ActiveDisplay(), nullptr);

    request.MustBeSeen = false;
    request.Resizable = false;
    ASSERT_TRUE(OpenViewerWindow(request, error)) << error;
    SDL_Window* window = ActiveDisplay()->Window;
    EXPECT_STREQ(SDL_GetWindowTitle(window), "seen");
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(ViewerWidth(), 200);
}

}  // namespace
}  // namespace kzm
