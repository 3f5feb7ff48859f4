// The test bed in a browser. The page (web/page.html) asks for the display
// mode in HTML and calls KzmChoose; from then on the browser's animation
// callback runs the loop's frame, since a page whose code never returns to
// the browser shows nothing. A map the user picks on the page is written
// into a folder of the page's file system and shown through KzmShowMap.
#include <memory>

#include <emscripten.h>
#include <unistd.h>

#include "app/Globals.h"
#include "app/MainLoop.h"
#include "app/ScrollInput.h"
#include "platform/System.h"
#include "render/ScrollOffsets.h"
#include "testbed/TestBedFiles.h"

namespace {

using namespace kzm;

// Whether the page's display is open: the first map shown opens it when the
// dialog did not.
bool DisplayOpened = false;

void Frame()
{
    RunFrame();
    if (Running != 1) {
        // As when the desktop's loop ends; the page hears of it too.
        emscripten_cancel_main_loop();
        ShowPointer();
        EM_ASM({
            if (Module.loopEnded)
                Module.loopEnded();
        });
    }
}

// The world afresh, loaded from the working directory as at start-up; the
// frames run while it is in.
void StartWorld()
{
    emscripten_cancel_main_loop();
    World = std::make_shared<TWorldMap>();
    ScrollX = kStartScrollX;
    ScrollY = kStartScrollY;
    if (LoadWorld() == 1)
        emscripten_set_main_loop(Frame, 0, 0);
}

}  // namespace

// The dialog's answer: 0 quit (nothing is opened or read), 1 windowed,
// 2 full screen (the browser is asked for it).
extern "C" EMSCRIPTEN_KEEPALIVE void KzmChoose(int choice)
{
    ModeChoice = choice;
    DisplayOpened = OpenChosenDisplay(ModeChoice);
    if (DisplayOpened)
        StartWorld();
}

// Shows the test bed's map and picture from folder in place of the map
// shown so far, in the window when no display is open yet.
extern "C" EMSCRIPTEN_KEEPALIVE void KzmShowMap(const char* folder)
{
    if (!DisplayOpened) {
        ModeChoice = 1;
        DisplayOpened = OpenChosenDisplay(ModeChoice);
    }
    if (chdir(folder) != 0)
        return;
    StartWorld();
}

int main()
{
    StartPlatform();
    World = std::make_shared<TWorldMap>();
    // The page writes a picked map and picture under the names the world
    // looks for. (No comma outside parentheses in the script: the
    // preprocessor would split the macro's arguments there.)
    EM_ASM(
        {
            Module.testBedFiles = {};
            Module.testBedFiles.map = UTF8ToString($0);
            Module.testBedFiles.image = UTF8ToString($1);
        },
        kTestBedMapFile, kTestBedImageFile);
    // Returning keeps the runtime: the page calls in from here on.
    return 0;
}
