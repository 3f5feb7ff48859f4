#include "tests/mainloop/RecordingPlatform.h"

#include <map>
#include <utility>

#include "core/String.h"
#include "platform/Display.h"
#include "platform/Gui.h"
#include "platform/Input.h"
#include "platform/System.h"

namespace kzm {
namespace test {
namespace {

struct KeyMessage {
    int Code;
    bool Down;
};

struct Machine {
    RecordedPlatform Record;
    std::vector<KeyMessage> Pending;
    std::map<int, bool> Down;
    std::map<int, int> Hits;
    bool DisplayOpen = false;
    bool BufferBlack = false;
    bool DrawnSincePresent = false;
    Ref<Gadget> Buttons[3];  // Quit, Windowed, Full Screen, by answer
    int EventId = 0;
    Ref<Gadget> EventSource;
};

Machine& State()
{
    static Machine machine;
    return machine;
}

// Runs of these entries are kept as one.
bool Collapses(const std::string& entry)
{
    return entry == "ScrollInput" || entry == "DrawImageFrame" || entry == "Choose";
}

void Record(const std::string& entry)
{
    RecordedPlatform& record = State().Record;
    if (Collapses(entry) && !record.Trace.empty() && record.Trace.back() == entry)
        return;
    record.Trace.push_back(entry);
    if (record.OnCall)
        record.OnCall(entry);
}

void Poll()
{
    Machine& machine = State();
    for (const KeyMessage& message : std::exchange(machine.Pending, {})) {
        if (message.Down && !machine.Down[message.Code])
            ++machine.Hits[message.Code];
        machine.Down[message.Code] = message.Down;
    }
}

std::string Call(const std::string& name, std::initializer_list<int> arguments)
{
    std::string text = name + "(";
    const char* separator = "";
    for (int argument : arguments) {
        text += separator + std::to_string(argument);
        separator = ", ";
    }
    return text + ")";
}

}  // namespace

void RecordedPlatform::PressKey(int code)
{
    State().Pending.push_back({code, true});
}

void RecordedPlatform::ReleaseKey(int code)
{
    State().Pending.push_back({code, false});
}

RecordedPlatform& Recording()
{
    return State().Record;
}

void ResetRecording()
{
    State() = Machine{};
}

}  // namespace test

using test::Record;
using test::State;

// The display.

Ref<Object> OpenDisplay(int width, int height, int depth, int hertz, int flags)
{
    State().DisplayOpen = true;
    State().BufferBlack = true;
    State().Down.clear();
    State().Hits.clear();
    Record(test::Call("OpenDisplay", {width, height, depth, hertz, flags}));
    return std::make_shared<Object>();
}

void PresentFrame(int sync)
{
    State().BufferBlack = false;
    State().DrawnSincePresent = false;
    Record(test::Call("PresentFrame", {sync}));
}

void ClearFrame()
{
    State().BufferBlack = true;
    Record("ClearFrame");
}

void SetBlendMode(int mode)
{
    Record(test::Call("SetBlendMode", {mode}));
}

void SetDrawScale(float, float) {}

void DrawImageFrame(const Image*, float, float, int)
{
    test::Machine& machine = State();
    if (!machine.DrawnSincePresent)
        machine.Record.FramesBegunOnBlack.push_back(machine.DisplayOpen && machine.BufferBlack);
    machine.DrawnSincePresent = true;
    machine.BufferBlack = false;
    Record("DrawImageFrame");
}

// Input.

int KeyWasHit(int code)
{
    test::Poll();
    Record(test::Call("KeyWasHit", {code}));
    return std::exchange(State().Hits[code], 0);
}

int KeyIsDown(int code)
{
    test::Poll();
    Record("ScrollInput");
    return State().Down[code] ? 1 : 0;
}

float JoystickX(int)
{
    Record("ScrollInput");
    return 0.0f;
}

float JoystickY(int)
{
    Record("ScrollInput");
    return 0.0f;
}

// System services.

void EndProgram()
{
    Record("EndProgram");
    throw test::ProgramEnded{};
}

String CurrentDirectory()
{
    Record("CurrentDirectory");
    return FromUtf8(State().Record.Directory);
}

void ShowNotice(const String& text, bool serious)
{
    Record("ShowNotice(" + ToUtf8(text) + ", " + (serious ? "true" : "false") + ")");
}

void HidePointer()
{
    Record("HidePointer");
}

void ShowPointer()
{
    Record("ShowPointer");
}

void PollSystemEvents()
{
    test::Poll();
    Record("PollSystemEvents");
}

// The dialog's toolkit: a desktop of 1920 x 1080 and a user who clicks the
// scripted button at the first wait.

Ref<Gadget> DesktopArea()
{
    Record("Choose");
    return std::make_shared<Gadget>(0, 0, 1920, 1080);
}

Ref<Gadget> CreateTopWindow(const String&, int x, int y, int width, int height, const Ref<Gadget>&, int)
{
    Record("Choose");
    return std::make_shared<Gadget>(x, y, width, height);
}

Ref<Gadget> CreateTextLabel(const String&, int x, int y, int width, int height, const Ref<Gadget>&, int)
{
    Record("Choose");
    return std::make_shared<Gadget>(x, y, width, height);
}

Ref<Gadget> CreatePushButton(const String& text, int x, int y, int width, int height, const Ref<Gadget>&, int)
{
    Record("Choose");
    auto button = std::make_shared<Gadget>(x, y, width, height);
    const int answer = text == u"Quit" ? 0 : text == u"Windowed" ? 1 : 2;
    State().Buttons[answer] = button;
    return button;
}

void DestroyGadget(const Ref<Gadget>&)
{
    Record("Choose");
}

void WaitNextEvent()
{
    Record("Choose");
    State().EventId = kEventGadgetAction;
    State().EventSource = State().Buttons[State().Record.DialogAnswer];
}

int LastEventId()
{
    return State().EventId;
}

Ref<Gadget> LastEventSource()
{
    return State().EventSource;
}

}  // namespace kzm
