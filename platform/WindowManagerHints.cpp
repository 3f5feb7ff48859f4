#include "platform/internal/WindowManagerHints.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace kzm::detail {

namespace {

// The Motif window-manager hints, as managers read them: five longs.
constexpr long kHintFunctions = 1L << 0;
constexpr long kHintDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1;
constexpr long kDecorTitle = 1L << 3;
constexpr long kDecorMenu = 1L << 4;

// _NET_WM_STATE's client message: add a state.
constexpr long kStateAdd = 1;
// The message comes from an ordinary application.
constexpr long kSourceApplication = 1;

int IgnoreError(::Display*, XErrorEvent*)
{
    return 0;
}

// A window manager is the one client that redirects the requests of the
// root window's children; the root's event masks, all clients' together,
// show whether one does.
bool WindowManagerRunning(::Display* display)
{
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// Shown, and so able to take the focus. A window that is gone is not: the
// error it raises is ignored rather than reported by the toolkit's handler.
bool Viewable(::Display* display, ::Window window)
{
    XSync(display, False);  // earlier requests' errors go to the usual handler
    const XErrorHandler usual = XSetErrorHandler(IgnoreError);
    XWindowAttributes attributes{};
    const bool viewable = XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    XSetErrorHandler(usual);
    return viewable;
}

}  // namespace

void AskMoveAndCloseOnly(::Display* display, ::Window window)
{
    long hints[5] = {kHintFunctions | kHintDecorations, kFunctionMove | kFunctionClose,
                     kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
}

void NameInUtf8(::Display* display, ::Window window, const std::string& title)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(display);
}

void PlaceClientCorner(::Display* display, ::Window window, int x, int y)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long supplied = 0;
    XGetWMNormalHints(display, window, hints, &supplied);  // keeps the fixed size already asked for
    hints->flags |= PWinGravity | USPosition;
    hints->win_gravity = StaticGravity;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
    XFlush(display);
}

void KeepAboveAsModal(::Display* display, ::Window window, ::Window owner)
{
    const ::Window root = DefaultRootWindow(display);
    XSetTransientForHint(display, window, owner != None ? owner : root);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = kStateAdd;
    event.xclient.data.l[1] = static_cast<long>(above);
    event.xclient.data.l[2] = static_cast<long>(modal);
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

KeyboardFocus TakeFocusWithoutManager(::Display* display, ::Window window)
{
    KeyboardFocus before;
    if (WindowManagerRunning(display) || !Viewable(display, window))
        return before;
    XGetInputFocus(display, &before.Window, &before.RevertTo);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    before.Taken = true;
    return before;
}

void GiveFocusBack(::Display* display, ::Window window, const KeyboardFocus& before)
{
    if (!before.Taken)
        return;
    ::Window focus = None;
    int revertTo = RevertToParent;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus != window)
        return;
    // None and PointerRoot are no windows: they take the focus as they are.
    if (before.Window != None && before.Window != PointerRoot && !Viewable(display, before.Window))
        return;
    XSetInputFocus(display, before.Window, before.RevertTo, CurrentTime);
    XFlush(display);
}

}  // namespace kzm::detail
