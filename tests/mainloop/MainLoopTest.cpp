#include "app/MainLoop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Globals.h"
#include "mapdata/KzmWriter.h"
#include "platform/Input.h"
#include "render/ScrollOffsets.h"
#include "tests/mainloop/RecordingPlatform.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

using test::Recording;
using Trace = std::vector<std::string>;

const Trace kFrame{"SetBlendMode(3)", "KeyWasHit(27)", "ScrollInput",     "DrawImageFrame",
                   "PresentFrame(1)", "ClearFrame",    "PollSystemEvents"};

Trace Frames(int count)
{
    Trace trace;
    for (int i = 0; i < count; ++i)
        trace.insert(trace.end(), kFrame.begin(), kFrame.end());
    return trace;
}

Trace Joined(std::initializer_list<Trace> parts)
{
    Trace trace;
    for (const Trace& part : parts)
        trace.insert(trace.end(), part.begin(), part.end());
    return trace;
}

// A folder as the program finds beside it: one 32 x 32 tile of tileset 0 in
// view at the start scroll, and a one-frame picture for it.
class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResetRecording();
        Recording().Directory = Folder.Path();
        ModeChoice = 0;
        Running = 1;
        ScrollX = -300;
        ScrollY = -500;
        World = std::make_shared<TWorldMap>();
        Folder.Write("resource0.png", test::WritePng({32, 32, test::PngColour::Rgb}, [](int, int) {
                         return test::PngSamples{200, 100, 50};
                     }));
    }
    void TearDown() override { World.reset(); }

    void WriteMap()
    {
        TRKLevel level;
        level.GetDimensions()->SetColumns(4);
        level.GetDimensions()->SetRows(4);
        level.GetDimensions()->SetTileWidth(32);
        level.GetDimensions()->SetTileHeight(32);
        level.GetDimensions()->SetLayerCount(1);
        auto tileset = std::make_shared<TRKTileset>();
        tileset->SetFrameWidth(32);
        tileset->SetFrameHeight(32);
        level.AddTileset(tileset);
        auto tile = std::make_shared<TRKTile>();
        tile->X = 600;  // on screen at (400, 200) from the start scroll
        tile->Y = 600;
        tile->Width = 32;
        tile->Height = 32;
        tile->ScaleX = 1.0f;
        tile->ScaleY = 1.0f;
        tile->Layer = 0;
        level.AddTile(tile);
        ASSERT_TRUE(WriteKzmFile(Folder.File("NewWorld.kzm"), level));
    }

    // Escape goes down once the given entry has been recorded that many times.
    void PressEscapeAfter(const std::string& entry, int times)
    {
        Recording().OnCall = [entry, times, seen = 0](const std::string& call) mutable {
            if (call == entry && ++seen == times)
                Recording().PressKey(kKeyEscape);
        };
    }

    // The trace from the display's opening on.
    static Trace FromDisplay()
    {
        const Trace& trace = Recording().Trace;
        EXPECT_EQ(trace.at(0), "Choose");
        return Trace(trace.begin() + 1, trace.end());
    }

    test::TempDir Folder;
};

TEST_F(MainLoopTest, EveryFrameRunsInOrderAndTheOneEscapeEndsCompletes)
{
    WriteMap();
    PressEscapeAfter("PresentFrame(1)", 2);  // seen by the third frame's query
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(FromDisplay(),
              Joined({{"OpenDisplay(800, 600, 0, 60, 0)", "CurrentDirectory", "CurrentDirectory", "HidePointer"},
                      Frames(3),
                      {"ShowPointer"}}));
    EXPECT_EQ(Running, 0);
}

TEST_F(MainLoopTest, EveryFrameBeginsOnABlackBackBuffer)
{
    WriteMap();
    PressEscapeAfter("PresentFrame(1)", 4);
    MainLoop();
    EXPECT_EQ(Recording().FramesBegunOnBlack, std::vector<bool>(5, true));
}

TEST_F(MainLoopTest, EscapeHitBeforeTheFirstFrameEndsTheLoopAfterIt)
{
    struct Case {
        const char* Name;
        bool Released;  // pressed and released again before the first poll
    };
    for (const Case& c : {Case{"held", false}, Case{"pressed and released", true}}) {
        SCOPED_TRACE(c.Name);
        SetUp();
        WriteMap();
        // Pressed while the map loads: after the display opened, before the
        // first frame's query.
        Recording().OnCall = [&](const std::string& call) {
            if (call.starts_with("OpenDisplay")) {
                Recording().PressKey(kKeyEscape);
                if (c.Released)
                    Recording().ReleaseKey(kKeyEscape);
            }
        };
        MainLoop();
        EXPECT_EQ(FromDisplay(),
                  Joined({{"OpenDisplay(800, 600, 0, 60, 0)", "CurrentDirectory", "CurrentDirectory", "HidePointer"},
                          Frames(1),
                          {"ShowPointer"}}));
    }
}

TEST_F(MainLoopTest, FullScreenOpensAtTheProgramsDepth)
{
    WriteMap();
    Recording().DialogAnswer = 2;
    PressEscapeAfter("OpenDisplay(800, 600, 16, 60, 0)", 1);
    MainLoop();
    EXPECT_EQ(FromDisplay().at(0), "OpenDisplay(800, 600, 16, 60, 0)");
    EXPECT_EQ(Recording().FramesBegunOnBlack, std::vector<bool>{true});
}

TEST_F(MainLoopTest, AMissingMapShowsTheNoticeOverTheDisplayAndDrawsNothing)
{
    // The picture is there; only the map is missing. The folder is asked
    // for once, for the map: the picture's path is never even made.
    EXPECT_EQ(MainLoop(), 0);
    EXPECT_EQ(FromDisplay(), (Trace{"OpenDisplay(800, 600, 0, 60, 0)", "CurrentDirectory",
                                    "ShowNotice(Unable to load mapfile!, false)"}));
    EXPECT_TRUE(Recording().FramesBegunOnBlack.empty());
}

TEST_F(MainLoopTest, QuitEndsTheProgramWithoutADisplayOrAFile)
{
    Recording().DialogAnswer = 0;
    EXPECT_THROW(MainLoop(), test::ProgramEnded);
    EXPECT_EQ(Recording().Trace, (Trace{"Choose", "EndProgram"}));
}

}  // namespace
}  // namespace kzm
