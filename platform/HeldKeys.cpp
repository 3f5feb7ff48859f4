// Which keys the window system says are held: on X11, the server's own key
// map, read when the display window gains the focus.
#include <cstdint>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/internal/InputEvents.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

namespace kzm::detail {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

struct KeysymPair {
    KeySym Sym;
    int Code;
};

// The keys of Input.h that are no letter, digit or function key, by the
// symbol of their unshifted level. The keypad's arrows are listed by their
// arrow symbols, which is what that level holds.
constexpr KeysymPair kNamedKeysyms[] = {
    {XK_BackSpace, 8}, {XK_Tab, 9},        {XK_Return, 13},       {XK_KP_Enter, 13}, {XK_Shift_L, 16},
    {XK_Shift_R, 16},  {XK_Control_L, 17}, {XK_Control_R, 17},    {XK_Alt_L, 18},    {XK_Alt_R, 18},
    {XK_Escape, 27},   {XK_space, 32},     {XK_Home, 36},         {XK_Left, 37},     {XK_Up, 38},
    {XK_Right, 39},    {XK_Down, 40},      {XK_KP_Left, 37},      {XK_KP_Up, 38},    {XK_KP_Right, 39},
    {XK_KP_Down, 40},  {XK_KP_Add, 107},   {XK_KP_Subtract, 109}, {XK_equal, 187},   {XK_minus, 189},
};

int VirtualKeyFromKeysym(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return 'A' + static_cast<int>(sym - XK_a);
    if (sym >= XK_0 && sym <= XK_9)
        return '0' + static_cast<int>(sym - XK_0);
    if (sym >= XK_F1 && sym <= XK_F12)
        return 112 + static_cast<int>(sym - XK_F1);
    for (const KeysymPair& pair : kNamedKeysyms)
        if (pair.Sym == sym)
            return pair.Code;
    return 0;
}

#endif

}  // namespace

std::vector<int> KeysHeldBySystem(std::uint32_t windowId)
{
    std::vector<int> held;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return held;
    ::Display* display = info.info.x11.display;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (int keycode = 8; keycode < 256; ++keycode)
        if ((keys[keycode / 8] >> (keycode % 8)) & 1)
            if (const int code = VirtualKeyFromKeysym(XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0)))
                held.push_back(code);
#else
    (void)windowId;
#endif
    return held;
}

}  // namespace kzm::detail
