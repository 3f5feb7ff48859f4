// The window system's own word on each key message, which tells a press from
// the keyboard's repeat across a focus change where SDL's marks cannot.
//
// On X11 SDL hands every X event over as a window-system message right
// before the messages it makes of that event, all in one queue. What comes:
// - every key event the server sends, a press or the keyboard's repeat, is an
//   X KeyPress or KeyRelease of its own, with its own server time;
// - a focus arrival is a FocusIn followed by a KeymapNotify (one follows the
//   pointer's arrival too), whose key vector is the server's record of the
//   keys held at that very moment, not when the program gets round to reading
//   it, perhaps seconds later after a load;
// - SDL makes up key-downs of its own for modifier keys it finds held when it
//   handles a FocusIn or KeymapNotify; they come right after that message,
//   with no X event of their own.
// SDL's repeat mark goes by SDL's own key table, which a focus change
// empties: the first repeat of a key held across the change comes marked as
// a fresh press. So a key-down is a press when it is an X key event of its
// own whose key was up in the server's record: the vector that came with the
// focus, kept up to date by every key event since. A server that cannot say
// which key-downs are repeats sends each repeat as a release and a press at
// the same time; such a pair is the repeat it is, as SDL also takes it.
#include <array>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/internal/InputEvents.h"

namespace kzm::detail {

namespace {

// The window system's last word on the key message to come.
enum class Word {
    Nothing,  // nothing said: SDL's repeat mark decides
    Press,    // an X key-down whose key was up
    Repeat,   // an X key-down whose key was already down
    MadeUp    // after a FocusIn or KeymapNotify: key-downs until the next
              // X event are SDL's own, made up from the server's key table
};

Word LastWord = Word::Nothing;

#if defined(SDL_VIDEO_DRIVER_X11)
// The server's record of the keys held, by X key code (0 to 255, the range
// of the protocol's key vector).
std::array<bool, 256> ServerKeyDown{};

// The key release just before, while no other X event has come since: a
// press of the same key at the same time (within SDL's 2 ms) is a repeat.
struct Release {
    bool Last = false;
    unsigned Keycode = 0;
    Time At = 0;
};
Release JustReleased;

bool RepeatAfterRelease(const XKeyEvent& press, const Release& before)
{
    return before.Last && before.Keycode == press.keycode && press.time - before.At < 2;
}

void TakeKeyVector(const char (&vector)[32])
{
    for (std::size_t keycode = 0; keycode < ServerKeyDown.size(); ++keycode)
        ServerKeyDown[keycode] = ((vector[keycode / 8] >> (keycode % 8)) & 1) != 0;
}
#endif

}  // namespace

void NoteWindowSystemMessage(const SDL_SysWMmsg& message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message.msg.x11.event;
    const Release released = JustReleased;
    JustReleased = {};
    switch (event.type) {
    case KeyPress:
        LastWord = ServerKeyDown[event.xkey.keycode & 0xff] || RepeatAfterRelease(event.xkey, released) ? Word::Repeat
                                                                                                        : Word::Press;
        ServerKeyDown[event.xkey.keycode & 0xff] = true;
        break;
    case KeyRelease:
        ServerKeyDown[event.xkey.keycode & 0xff] = false;
        JustReleased = {true, event.xkey.keycode, event.xkey.time};
        LastWord = Word::Nothing;
        break;
    case FocusIn:
        LastWord = Word::MadeUp;
        break;
    case KeymapNotify:
        TakeKeyVector(event.xkeymap.key_vector);
        LastWord = Word::MadeUp;
        break;
    default:
        LastWord = Word::Nothing;
        break;
    }
#else
    (void)message;
#endif
}

bool KeyDownIsPress(bool markedRepeat)
{
    switch (LastWord) {
    case Word::Press:
        LastWord = Word::Nothing;
        return true;
    case Word::Repeat:
        LastWord = Word::Nothing;
        return false;
    case Word::MadeUp:
        return false;  // stays: SDL may make up several in a row
    case Word::Nothing:
        break;
    }
    return !markedRepeat;
}

void ForgetWindowSystemWord()
{
    LastWord = Word::Nothing;
#if defined(SDL_VIDEO_DRIVER_X11)
    ServerKeyDown.fill(false);
    JustReleased = {};
#endif
}

}  // namespace kzm::detail
