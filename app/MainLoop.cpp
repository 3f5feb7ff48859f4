#include "app/MainLoop.h"

#include "app/Globals.h"
#include "app/ScrollInput.h"
#include "app/TWindowMode.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "render/TestBedView.h"

namespace kzm {

namespace {

constexpr int kRefreshHertz = 60;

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

std::int32_t MainLoop()
{
    ModeChoice = TWindowMode::Choose(u"KZM Test Game Engine");
    switch (ModeChoice) {
    case 0:
        EndProgram();
    case 1:
        OpenDisplay(GraphicsWidth, GraphicsHeight, 0, kRefreshHertz, 0);
        break;
    case 2:
        OpenDisplay(GraphicsWidth, GraphicsHeight, GraphicsDepth, kRefreshHertz, 0);
        break;
    default:
        break;
    }

    if (LoadWorld() != 1)
        return 0;

    while (Running == 1)
        RunFrame();

    ShowPointer();
    return 0;
}

std::uint8_t LoadWorld()
{
    Running = World->LoadMap(CurrentDirectory() + u"/NewWorld.kzm", GraphicsWidth, GraphicsHeight, kTestBedView.Left,
                             kTestBedView.Top);
    if (Running != 1) {
        ShowNotice(u"Unable to load mapfile!", false);
        return Running;
    }
    // The directory is asked for afresh, and only once the map is in.
    World->SetTilesetPath(0, CurrentDirectory() + u"/resource0.png");
    HidePointer();
    return Running;
}

}  // namespace kzm
