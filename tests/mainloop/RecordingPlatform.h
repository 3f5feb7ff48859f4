// A stand-in for the platform layer that records the program's calls
// instead of opening windows: the test program links it in place of the real
// platform, so the program's own loop runs unchanged over it.
//
// Every call is one entry of the trace, named as the program calls it
// ("PresentFrame(1)"). A run of key-state and joystick queries is one
// "ScrollInput" entry, a run of frame draws one "DrawImageFrame", and the
// dialog's calls from its window to its last destroy one "Choose": the loop's
// order is what these tests read, not the dialog's or the scroll's.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kzm::test {

// Thrown by EndProgram, which must not return.
struct ProgramEnded {};

struct RecordedPlatform {
    std::vector<std::string> Trace;
    // The dialog's user clicks this: 0 Quit, 1 Windowed, 2 Full Screen.
    int DialogAnswer = 1;
    // What CurrentDirectory answers.
    std::string Directory;
    // Called after each entry is recorded, with that entry: the place to
    // script the user's keys ("after the second present, Escape goes down").
    std::function<void(const std::string&)> OnCall;
    // One entry per frame that drew: whether the back buffer was black
    // when that frame's first draw landed on it. A present leaves the back
    // buffer undefined, as on a real display; a clear or an opened display
    // makes it black.
    std::vector<bool> FramesBegunOnBlack;

    // Key messages waiting for the next poll, by Windows virtual-key code.
    void PressKey(int code);
    void ReleaseKey(int code);
};

// The one recording; Reset starts a fresh one with every key up.
RecordedPlatform& Recording();
void ResetRecording();

}  // namespace kzm::test
