#include "app/MainLoop.h"

#include "app/Globals.h"
#include "app/ScrollInput.h"
#include "app/TWindowMode.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "testbed/TestBedFiles.h"
#include "testbed/TestBedView.h"

namespace kzm {

namespace {

constexpr int kRefreshHertz = 60;

// The test bed's file of that name in the working directory, which is asked
// for afresh each time.
String InWorkingDirectory(const char* file)
{
    return CurrentDirectory() + u'/' + FromUtf8(file);
}

}  // namespace

void RunFrame()
{
    SetBlendMode(kBlendAlpha);
    if (KeyWasHit(kKeyEscape) != 0)
        Running = 0;  // the frame still completes
    UpdateScroll();
    World->Draw();
    PresentFrame(1);
    // Cleared once shown, so the next frame is drawn on black; the first is
    // drawn on the buffer OpenDisplay cleared.
    ClearFrame();
    PollSystemEvents();
}

bool OpenChosenDisplay(std::int32_t choice)
{
    switch (choice) {
    case 1:
        OpenDisplay(GraphicsWidth, GraphicsHeight, 0, kRefreshHertz, 0);
        return true;
    case 2:
        OpenDisplay(GraphicsWidth, GraphicsHeight, GraphicsDepth, kRefreshHertz, 0);
        return true;
    default:
        return false;
    }
}

std::int32_t MainLoop()
{
    ModeChoice = TWindowMode::Choose(u"KZM Test Game Engine");
    if (ModeChoice == 0)
        EndProgram();
    OpenChosenDisplay(ModeChoice);

    if (LoadWorld() != 1)
        return 0;

    while (Running == 1)
        RunFrame();

    ShowPointer();
    return 0;
}

std::uint8_t LoadWorld()
{
    Running = World->LoadMap(InWorkingDirectory(kTestBedMapFile), GraphicsWidth, GraphicsHeight, kTestBedView.Left,
                             kTestBedView.Top);
    if (Running != 1) {
        ShowNotice(u"Unable to load mapfile!", false);
        return Running;
    }
    // Only once the map is in.
    World->SetTilesetPath(kTestBedTilesetId, InWorkingDirectory(kTestBedImageFile));
    HidePointer();
    return Running;
}

}  // namespace kzm
