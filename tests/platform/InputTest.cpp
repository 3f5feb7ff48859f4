// Key hit counts and states, and joystick 0, fed through the event stream.
#include "platform/Input.h"

#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/System.h"
#include "platform/testing/InputTesting.h"

namespace kzm {
namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        PollSystemEvents();
        ResetKeys();
    }
    void TearDown() override
    {
        DetachVirtualJoystick();
        SetUp();
    }

    static void Press(int code)
    {
        ASSERT_TRUE(SimulateKey(code, true));
        ASSERT_TRUE(SimulateKey(code, false));
    }
};

TEST_F(Input, APressCountsOnceAndTheQueryResetsIt)
{
    Press(kKeyEscape);
    EXPECT_EQ(KeyWasHit(kKeyEscape), 1);
    EXPECT_EQ(KeyWasHit(kKeyEscape), 0);
}

TEST_F(Input, PressesBetweenQueriesAddUp)
{
    Press(kKeyEscape);
    Press(kKeyEscape);
    Press(kKeyEscape);
    EXPECT_EQ(KeyWasHit(kKeyEscape), 3);
    EXPECT_EQ(KeyIsDown(kKeyEscape), 0);
}

// Told by SDL's repeat mark alone, or by the server's own key events (X11),
// whose first key-down is a press and the rest its repeats.
TEST_F(Input, AutoRepeatCountsNothing)
{
    for (bool server : {false, true}) {
        SCOPED_TRACE(server ? "X11" : "SDL alone");
        const auto keyDown = [server](bool repeat) {
            return server ? SimulateX11Key(kKeyEscape, true, repeat) : SimulateKey(kKeyEscape, true, repeat);
        };
        ASSERT_TRUE(keyDown(false));
        for (int repeat = 0; repeat < 5; ++repeat)
            ASSERT_TRUE(keyDown(true));
        EXPECT_EQ(KeyWasHit(kKeyEscape), 1);
        EXPECT_EQ(KeyIsDown(kKeyEscape), 1);
        ASSERT_TRUE(keyDown(true));
        EXPECT_EQ(KeyWasHit(kKeyEscape), 0);
        ASSERT_TRUE(server ? SimulateX11Key(kKeyEscape, false) : SimulateKey(kKeyEscape, false));
        EXPECT_EQ(KeyIsDown(kKeyEscape), 0);
    }
}

TEST_F(Input, KeysAreCountedSeparately)
{
    Press(kKeyEscape);
    ASSERT_TRUE(SimulateKey(kKeyLeft, true));
    EXPECT_EQ(KeyWasHit(kKeyLeft), 1);
    EXPECT_EQ(KeyIsDown(kKeyLeft), 1);
    EXPECT_EQ(KeyIsDown(kKeyEscape), 0);
    EXPECT_EQ(KeyWasHit(kKeyEscape), 1);
}

TEST_F(Input, AFocusChangeReleasesEveryKeyAndClearsEveryCount)
{
    for (bool gained : {false, true}) {
        ASSERT_TRUE(SimulateKey(kKeyLeft, true));
        Press(kKeyEscape);
        SimulateFocusChange(gained);
        EXPECT_EQ(KeyIsDown(kKeyLeft), 0) << gained;
        EXPECT_EQ(KeyWasHit(kKeyLeft), 0) << gained;
        EXPECT_EQ(KeyWasHit(kKeyEscape), 0) << gained;
        ASSERT_TRUE(SimulateKey(kKeyLeft, false));
    }
}

// What X11 delivers for keys held down in another window while the display
// regains the focus: the focus, the server's record of the keys held at that
// moment, then the keyboard's repeats, the first of them marked by SDL as a
// fresh press. The keys are down again (a held arrow scrolls on), but none of
// it is a hit; once let go, a new press counts. A key the record does not
// name is a fresh press.
TEST_F(Input, AKeyHeldAcrossTheFocusChangeIsDownAgainButNoNewPress)
{
    ASSERT_TRUE(SimulateX11Key(kKeyEscape, true));
    ASSERT_TRUE(SimulateX11Key(kKeyLeft, true));
    EXPECT_EQ(KeyWasHit(kKeyEscape), 1);
    SimulateFocusChange(false);
    SimulateFocusChange(true, {kKeyEscape, kKeyLeft});
    EXPECT_EQ(KeyIsDown(kKeyLeft), 0);  // up until a key-down comes
    for (bool marked : {false, true, true}) {
        ASSERT_TRUE(SimulateX11Key(kKeyEscape, true, marked));
        ASSERT_TRUE(SimulateX11Key(kKeyLeft, true, marked));
    }
    EXPECT_EQ(KeyWasHit(kKeyEscape), 0);
    EXPECT_EQ(KeyIsDown(kKeyEscape), 1);
    EXPECT_EQ(KeyWasHit(kKeyLeft), 0);
    EXPECT_EQ(KeyIsDown(kKeyLeft), 1);
    ASSERT_TRUE(SimulateX11Key(kKeyUp, true));
    EXPECT_EQ(KeyWasHit(kKeyUp), 1);

    ASSERT_TRUE(SimulateX11Key(kKeyEscape, false));
    EXPECT_EQ(KeyIsDown(kKeyEscape), 0);
    ASSERT_TRUE(SimulateX11Key(kKeyEscape, true));
    EXPECT_EQ(KeyWasHit(kKeyEscape), 1);
}

// A server that cannot mark repeats sends each as a release and a press at
// the same moment (SDL passes the release over). Across a focus change that
// is still the held key's repeat, never a new press.
TEST_F(Input, ARepeatSentAsAReleaseAndAPressIsNoNewPress)
{
    SimulateFocusChange(true, {kKeyEscape});
    for (bool marked : {false, true, true})
        ASSERT_TRUE(SimulateX11PairedRepeat(kKeyEscape, marked));
    EXPECT_EQ(KeyWasHit(kKeyEscape), 0);
    EXPECT_EQ(KeyIsDown(kKeyEscape), 1);
}

// A key pressed after the focus arrived while the program read nothing (the
// map loading): the focus change and the press come in one batch, SDL marks
// the press as fresh, and the record that came with the focus has the key
// up. It is one press however late it is read, and held, the key stays down.
TEST_F(Input, AKeyPressedAfterTheFocusArrivedIsAPressHoweverLateItIsRead)
{
    SimulateFocusChange(true, {});
    for (bool marked : {false, true, true}) {
        ASSERT_TRUE(SimulateX11Key(kKeyEscape, true, marked));
        ASSERT_TRUE(SimulateX11Key(kKeyRight, true, marked));
    }
    EXPECT_EQ(KeyWasHit(kKeyEscape), 1);
    EXPECT_EQ(KeyIsDown(kKeyEscape), 1);
    EXPECT_EQ(KeyWasHit(kKeyRight), 1);
    EXPECT_EQ(KeyIsDown(kKeyRight), 1);
}

// SDL makes up key-downs for modifier keys it finds held when the focus
// arrives, with no key event of the server's before them, asking the server
// when it handles the focus: perhaps after a load, when the key went down
// only then. Such a key is down but not pressed; a press the server sends
// afterwards is one (SDL marks it as a repeat, having the key down already).
TEST_F(Input, AKeyDownMadeUpAtTheFocusChangeIsNoPress)
{
    constexpr int kShift = 16;
    for (bool heldBefore : {true, false}) {
        SCOPED_TRACE(heldBefore ? "held before the focus arrived" : "pressed after");
        SimulateFocusChange(true, heldBefore ? std::vector<int>{kShift} : std::vector<int>{});
        ASSERT_TRUE(SimulateKey(kShift, true));
        EXPECT_EQ(KeyIsDown(kShift), 1);
        EXPECT_EQ(KeyWasHit(kShift), 0);
        if (!heldBefore) {
            ASSERT_TRUE(SimulateX11Key(kShift, true, true));
            EXPECT_EQ(KeyWasHit(kShift), 1);
        }
        ASSERT_TRUE(SimulateX11Key(kShift, false));
    }
}

// The keypad's digits and point are the keys printed beside them while
// NumLock is off (the arrows, Home, Insert...), and the keypad's digits and
// point while it is on. A key let go after NumLock changed is let go under
// either name.
TEST_F(Input, TheKeypadsTwoNames)
{
    struct Row {
        SDL_Keycode Sdl;
        int Arrow;  // NumLock off
        int Digit;  // NumLock on
    };
    const Row rows[] = {
        {SDLK_KP_4, kKeyLeft, 100}, {SDLK_KP_8, kKeyUp, 104}, {SDLK_KP_6, kKeyRight, 102}, {SDLK_KP_2, kKeyDown, 98},
        {SDLK_KP_0, 45, 96},        {SDLK_KP_1, 35, 97},      {SDLK_KP_3, 34, 99},         {SDLK_KP_5, 12, 101},
        {SDLK_KP_7, 36, 103},       {SDLK_KP_9, 33, 105},     {SDLK_KP_PERIOD, 46, 110},
    };
    const auto send = [](SDL_Keycode sym, bool numLock, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        event.key.keysym.mod = numLock ? KMOD_NUM : KMOD_NONE;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    for (const Row& row : rows)
        for (bool numLock : {false, true}) {
            const int code = numLock ? row.Digit : row.Arrow;
            SCOPED_TRACE(code);
            send(row.Sdl, numLock, true);
            EXPECT_EQ(KeyIsDown(code), 1);
            EXPECT_EQ(KeyWasHit(code), 1);
            EXPECT_EQ(KeyIsDown(numLock ? row.Arrow : row.Digit), 0);
            send(row.Sdl, !numLock, false);
            EXPECT_EQ(KeyIsDown(code), 0);
        }
    // A test's keypad digit is sent with NumLock on.
    for (const Row& row : rows) {
        ASSERT_TRUE(SimulateKey(row.Digit, true));
        EXPECT_EQ(KeyIsDown(row.Digit), 1) << row.Digit;
        ASSERT_TRUE(SimulateKey(row.Digit, false));
    }
}

// Every key of a full keyboard, by the Windows virtual-key number it must
// read as (written out here, not taken from the names): each arrives through
// the event stream and is down under its number alone, and a code goes back
// to a key that reads as it again.
TEST_F(Input, EveryKeyOfTheKeyboardHasItsWindowsNumber)
{
    struct Row {
        SDL_Keycode Sdl;
        int Code;
    };
    std::vector<Row> rows = {
        {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},           {SDLK_RETURN, 13},      {SDLK_KP_ENTER, 13},
        {SDLK_LSHIFT, 16},        {SDLK_RSHIFT, 16},       {SDLK_LCTRL, 17},       {SDLK_RCTRL, 17},
        {SDLK_LALT, 18},          {SDLK_RALT, 18},         {SDLK_PAUSE, 19},       {SDLK_CAPSLOCK, 20},
        {SDLK_ESCAPE, 27},        {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},      {SDLK_PAGEDOWN, 34},
        {SDLK_END, 35},           {SDLK_HOME, 36},         {SDLK_LEFT, 37},        {SDLK_UP, 38},
        {SDLK_RIGHT, 39},         {SDLK_DOWN, 40},         {SDLK_PRINTSCREEN, 44}, {SDLK_INSERT, 45},
        {SDLK_DELETE, 46},        {SDLK_LGUI, 91},         {SDLK_RGUI, 91},        {SDLK_APPLICATION, 93},
        {SDLK_KP_MULTIPLY, 106},  {SDLK_KP_PLUS, 107},     {SDLK_KP_MINUS, 109},   {SDLK_KP_DIVIDE, 111},
        {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145},  {SDLK_SEMICOLON, 186},  {SDLK_EQUALS, 187},
        {SDLK_COMMA, 188},        {SDLK_MINUS, 189},       {SDLK_PERIOD, 190},     {SDLK_SLASH, 191},
        {SDLK_BACKQUOTE, 192},    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},  {SDLK_RIGHTBRACKET, 221},
        {SDLK_QUOTE, 222},
    };
    for (int i = 0; i < 26; ++i)
        rows.push_back({SDLK_a + i, 'A' + i});
    for (int i = 0; i < 10; ++i)
        rows.push_back({SDLK_0 + i, '0' + i});
    for (int i = 0; i < 12; ++i)
        rows.push_back({SDLK_F1 + i, 112 + i});
    for (int i = 0; i < 12; ++i)
        rows.push_back({SDLK_F13 + i, 124 + i});

    const auto send = [](SDL_Keycode sym, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(SDL_GetKeyName(row.Sdl));
        send(row.Sdl, true);
        EXPECT_EQ(KeyWasHit(row.Code), 1);
        for (int code = 1; code < 256; ++code)
            if (code != row.Code && KeyIsDown(code) != 0)
                ADD_FAILURE() << "also down: " << code;
        send(row.Sdl, false);
        EXPECT_EQ(KeyIsDown(row.Code), 0);
        // Back from the number, through the test hook's own lookup.
        ASSERT_TRUE(SimulateKey(row.Code, true));
        EXPECT_EQ(KeyWasHit(row.Code), 1);
        ASSERT_TRUE(SimulateKey(row.Code, false));
    }
}

TEST_F(Input, LettersDigitsNamedKeysAndUnknownCodes)
{
    Press('A');
    Press('7');
    Press(kKeyPeriod);
    EXPECT_EQ(KeyWasHit('A'), 1);
    EXPECT_EQ(KeyWasHit('7'), 1);
    EXPECT_EQ(KeyWasHit(kKeyPeriod), 1);
    EXPECT_FALSE(SimulateKey(255, true));
    for (int code : {0, -1, 255, 256, 100000})
        EXPECT_EQ(KeyWasHit(code) + KeyIsDown(code), 0) << code;
}

TEST_F(Input, JoystickEndsReadExactlyOne)
{
    ASSERT_TRUE(AttachVirtualJoystick());
    struct Row {
        int Raw;
        float Value;
    };
    for (const Row& row : {Row{-32768, -1.0f}, Row{32767, 1.0f}, Row{0, 0.0f}, Row{-16384, -0.5f}}) {
        ASSERT_TRUE(SetVirtualJoystickAxis(0, row.Raw));
        ASSERT_TRUE(SetVirtualJoystickAxis(1, -row.Raw - 1));
        PollSystemEvents();
        EXPECT_EQ(JoystickX(0), row.Value) << row.Raw;
        EXPECT_EQ(JoystickY(0), (-row.Raw - 1) < 0 ? (-row.Raw - 1) / 32768.0f : (-row.Raw - 1) / 32767.0f);
    }
    EXPECT_EQ(JoystickX(1), 0.0f);  // only the first joystick is served
}

TEST_F(Input, AJoystickComesAndGoesWhileRunning)
{
    EXPECT_EQ(JoystickX(0), 0.0f);
    ASSERT_TRUE(AttachVirtualJoystick());
    ASSERT_TRUE(SetVirtualJoystickAxis(0, 32767));
    PollSystemEvents();
    EXPECT_EQ(JoystickX(0), 1.0f);
    DetachVirtualJoystick();
    PollSystemEvents();
    EXPECT_EQ(JoystickX(0), 0.0f);
    EXPECT_EQ(JoystickY(0), 0.0f);
    ASSERT_TRUE(AttachVirtualJoystick());
    ASSERT_TRUE(SetVirtualJoystickAxis(1, -32768));
    PollSystemEvents();
    EXPECT_EQ(JoystickY(0), -1.0f);
}

// Window-system messages are handled only by the polling call and the key
// queries: a joystick read leaves a pending key press pending.
TEST_F(Input, JoystickReadsHandleNoMessages)
{
    ASSERT_TRUE(AttachVirtualJoystick());
    PollSystemEvents();
    ASSERT_TRUE(SimulateKey(kKeyEscape, true));
    ASSERT_TRUE(SetVirtualJoystickAxis(0, 32767));
    EXPECT_EQ(JoystickX(0), 0.0f);  // the motion is not brought in either
    EXPECT_EQ(JoystickY(0), 0.0f);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
    EXPECT_EQ(KeyIsDown(kKeyEscape), 1);
    EXPECT_EQ(JoystickX(0), 1.0f);
}

}  // namespace
}  // namespace kzm
