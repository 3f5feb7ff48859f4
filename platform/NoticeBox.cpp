// The notice box, made with the dialog's toolkit: SDL's own message box on
// X11 has no icon, is not kept above other windows, and under a window
// manager offers minimising and maximising.
#include <algorithm>
#include <memory>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "platform/internal/Toolkit.h"
#include "platform/internal/WindowManagerHints.h"

namespace kzm::detail {

namespace {

constexpr int kMargin = 12;
constexpr int kIconSide = 40;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMinTextWidth = 160;
constexpr int kMaxTextWidth = 480;

// The box stays until the focus it took has gone back.
void Dismiss(Fl_Widget*, void* dismissed)
{
    *static_cast<bool*>(dismissed) = true;
}

// A round information sign, blue with a white "i", or a yellow warning sign
// with a black "!".
void StyleIcon(Fl_Box& icon, bool serious)
{
    icon.box(FL_OVAL_BOX);
    icon.color(serious ? fl_rgb_color(240, 190, 20) : fl_rgb_color(40, 100, 210));
    icon.labelcolor(serious ? FL_BLACK : FL_WHITE);
    icon.label(serious ? "!" : "i");
    icon.labelfont(FL_TIMES_BOLD);
    icon.labelsize(28);
}

}  // namespace

bool ShowNoticeBox(const std::string& title, const std::string& text, bool serious, const NoticeOwner& owner)
{
    if (!ReachWindowSystem())
        return false;

    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int textWidth = kMaxTextWidth;
    int textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    // The label draws inside a small inset: room for it, or the text wraps.
    textWidth = std::clamp(textWidth + 8, kMinTextWidth, kMaxTextWidth);
    textHeight = std::max(textHeight, kIconSide);
    const int width = kMargin + kIconSide + kMargin + textWidth + kMargin;
    const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    int x = 0, y = 0, screenWidth = 0, screenHeight = 0;
    Fl::screen_xywh(x, y, screenWidth, screenHeight, 0);
    const bool owned = owner.Window != 0 && owner.Width > 0 && owner.Height > 0;
    x = owned ? owner.X + (owner.Width - width) / 2 : x + (screenWidth - width) / 2;
    y = owned ? owner.Y + (owner.Height - height) / 2 : y + (screenHeight - height) / 2;

    Fl_Group* current = Fl_Group::current();
    auto window = std::make_unique<Fl_Window>(x, y, width, height);
    window->copy_label(title.c_str());
    auto* icon = new Fl_Box(kMargin, kMargin, kIconSide, kIconSide);
    StyleIcon(*icon, serious);
    auto* message = new Fl_Box(kMargin + kIconSide + kMargin, kMargin, textWidth, textHeight);
    message->copy_label(text.c_str());
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    auto* ok = new Fl_Return_Button(width - kMargin - kButtonWidth, height - kMargin - kButtonHeight, kButtonWidth,
                                    kButtonHeight, "OK");
    bool dismissed = false;
    ok->callback(Dismiss, &dismissed);
    window->end();
    Fl_Group::current(current);
    window->callback(Dismiss, &dismissed);  // the close box and Escape dismiss it too
    window->size_range(width, height, width, height);
    window->set_modal();
    window->position(x, y);
    window->show();

    const ::Window xid = fl_xid(window.get());
    AskMoveAndCloseOnly(fl_display, xid);
    KeepAboveAsModal(fl_display, xid, static_cast<::Window>(owner.Window));
    const KeyboardFocus before = TakeFocusWithoutManager(fl_display, xid);
    ok->take_focus();
    while (!dismissed && window->shown())
        Fl::wait();
    GiveFocusBack(fl_display, xid, before);
    window.reset();
    XSync(fl_display, False);  // off the screen when this returns
    return true;
}

}  // namespace kzm::detail
