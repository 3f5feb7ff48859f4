// kzm render with the map's tile animations: a moment (--advance-animations)
// in the first frame and the whole picture, and animated WebP and GIF
// pictures whose frames are those moments' still pictures.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/internal/PngCodec.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/KzmWriter.h"
#include "tests/support/AnimatedPictureReader.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/RunTool.h"
#include "tests/tools/WrittenPng.h"

namespace kzm {
namespace {

using test::kBlue;
using test::kClear;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::MakeTile;
using test::Rgba;

// Frames red, green, blue and white in one row of 32 x 32 cells.
std::vector<std::uint8_t> TilesetPng()
{
    std::vector<std::uint8_t> rgba;
    const Rgba colours[] = {kRed, kGreen, kBlue, kWhite};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            const Rgba c = colours[x / 32];
            rgba.insert(rgba.end(), {c.R, c.G, c.B, 255});
        }
    return EncodePng(128, 32, rgba, false);
}

// A 3 x 2 grid: at (0, 0) a tile whose still frame is blue and which
// animates red 100 ms, green 50 ms; at (32, 0) a white tile that does not
// animate; at (64, 32), mirrored, a tile of the same animation. The rest is
// transparent.
Ref<TRKLevel> Level()
{
    Ref<TRKLevel> level = test::GridLevel(3, 2, 1);
    level->AddTile(MakeTile(0, 0, 2));
    level->AddTile(MakeTile(32, 0, 3));
    auto mirrored = MakeTile(96, 32, 2);
    mirrored->ScaleX = -1.0f;
    level->AddTile(mirrored);
    return level;
}

std::vector<std::uint8_t> Additions()
{
    KzmAdditions additions;
    additions.Animations->Add({0, 2, {{0, 100}, {1, 50}}});
    return EncodeKzmAdditions(additions);
}

// The map's file with these bytes after its last section.
bool WriteMapWith(const std::string& path, const TRKLevel& level, std::vector<std::uint8_t> trailing)
{
    KzmExtras extras;
    extras.Trailing = std::move(trailing);
    return WriteKzmFile(path, level, extras);
}

class KzmRenderAnimations : public testing::Test {
protected:
    KzmRenderAnimations()
    {
        EXPECT_TRUE(WriteMapWith(Map, *Level(), Additions()));
        Dir.Write("resource0.png", TilesetPng());
    }
    test::ToolRun Run(const std::string& out, const std::string& options)
    {
        return test::RunKzm("render '" + Map + "' -o '" + out + "' " + options);
    }
    // The still whole picture at a moment, as RGBA.
    test::WrittenPng Still(std::int64_t ms)
    {
        const std::string out = Dir.File("still-" + std::to_string(ms) + ".png");
        const test::ToolRun run = Run(out, "--whole --advance-animations " + std::to_string(ms));
        EXPECT_EQ(run.Status, 0) << run.Err;
        return test::ReadWrittenPng(out);
    }
    test::TempDir Dir;
    const std::string Map = Dir.File("world.kzm");
};

// Tiled's timing: red up to and including 100 ms, green to 150, and round
// again; without the option, the still frame the test bed draws.
TEST_F(KzmRenderAnimations, AMomentShowsEachAnimatedTileAtThatMomentInTheFirstFrameAndTheWholePicture)
{
    const struct {
        const char* Options;
        Rgba Animated;
    } moments[] = {
        {"", kBlue},
        {"--advance-animations 0", kRed},
        {"--advance-animations 100", kRed},
        {"--advance-animations 101", kGreen},
        {"--advance-animations 150", kGreen},
        {"--advance-animations 151", kRed},
        {"--advance-animations 1000000", kRed},  // 6,666 loops and 100 ms
    };
    const std::string frame = Dir.File("frame.png");
    const std::string whole = Dir.File("whole.png");
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.Options);
        const test::ToolRun first = Run(frame, std::string("--scroll 0,0 ") + moment.Options);
        ASSERT_EQ(first.Status, 0) << first.Err;
        const test::WrittenPng f = test::ReadWrittenPng(frame);
        EXPECT_EQ(f.At(110, 110), moment.Animated);  // the view's left-top corner is (100, 100)
        EXPECT_EQ(f.At(140, 110), kWhite);
        const test::ToolRun all = Run(whole, std::string("--whole ") + moment.Options);
        ASSERT_EQ(all.Status, 0) << all.Err;
        const test::WrittenPng w = test::ReadWrittenPng(whole);
        EXPECT_EQ(w.At(10, 10), moment.Animated);
        EXPECT_EQ(w.At(70, 40), moment.Animated);  // mirrored, 64 to 96
        EXPECT_EQ(w.At(40, 10), kWhite);
        EXPECT_EQ(w.At(10, 40), kClear);
    }
}

TEST_F(KzmRenderAnimations, AMapWhoseAdditionsAreRefusedFailsWithTheReason)
{
    std::vector<std::uint8_t> refused = Additions();
    refused[8] = 9;  // version 9
    ASSERT_TRUE(WriteMapWith(Map, *Level(), refused));
    for (const char* options : {"--advance-animations 5", "--whole --advance-animations 5", "--whole --frames 2"}) {
        const std::string out = Dir.File(std::string(options).find("frames") != std::string::npos ? "a.webp" : "a.png");
        const test::ToolRun run = Run(out, options);
        EXPECT_EQ(run.Status, 1) << options;
        EXPECT_NE(run.Err.find("the map's additions are refused: of version 9"), std::string::npos) << run.Err;
        EXPECT_FALSE(std::filesystem::exists(out)) << options;
    }
    // Without a moment asked for, the additions are not read at all.
    EXPECT_EQ(Run(Dir.File("still.png"), "--whole").Status, 0);
}

// Each moment as the frames show it, frame after frame for as long as each
// shows, in steps of step ms.
std::vector<const std::vector<std::uint8_t>*> Timeline(const test::ReadAnimation& animation, int step)
{
    std::vector<const std::vector<std::uint8_t>*> moments;
    for (const test::ReadFrame& frame : animation.Frames)
        for (int shown = 0; shown < frame.DurationMs; shown += step)
            moments.push_back(&frame.Rgba);
    return moments;
}

// Frame k of an animated picture is the still picture at 30 + 40 k ms,
// pixel for pixel. GIF writes every frame; libwebp merges a frame that
// repeats the one before into it, which then shows for as long as both.
TEST_F(KzmRenderAnimations, EachFrameOfAnAnimatedPictureIsTheStillPictureAtItsMoment)
{
    constexpr int kFrames = 5;
    std::vector<test::WrittenPng> stills;
    for (int k = 0; k < kFrames; ++k)
        stills.push_back(Still(30 + 40 * k));
    const std::string webp = Dir.File("map.webp");
    const std::string gif = Dir.File("map.GIF");
    for (const std::string& out : {webp, gif}) {
        const test::ToolRun run = Run(out, "--whole --advance-animations 30 --frames 5 --frame-duration 40");
        ASSERT_EQ(run.Status, 0) << run.Err;
    }
    const test::ReadAnimation fromWebp = test::ReadAnimatedWebp(webp);
    const test::ReadAnimation fromGif = test::ReadAnimatedGif(gif);
    // Red at 30 and 70 ms, green at 110 and 150, red at 190.
    ASSERT_EQ(fromWebp.Frames.size(), 3u);
    EXPECT_EQ(fromWebp.Frames[0].DurationMs, 80);
    ASSERT_EQ(fromGif.Frames.size(), static_cast<std::size_t>(kFrames));
    for (const test::ReadAnimation* animation : {&fromWebp, &fromGif}) {
        const char* format = animation == &fromWebp ? "WebP" : "GIF";
        EXPECT_EQ(animation->Width, 96) << format;
        EXPECT_EQ(animation->Height, 64) << format;
        const auto moments = Timeline(*animation, 40);
        ASSERT_EQ(moments.size(), static_cast<std::size_t>(kFrames)) << format;
        for (int k = 0; k < kFrames; ++k)
            EXPECT_TRUE(*moments[k] == stills[k].Rgba) << format << " at frame " << k;
    }
    // Red, green, white and the transparent entry, in a palette of four.
    EXPECT_EQ(fromGif.PaletteSize, 4);
}

TEST_F(KzmRenderAnimations, AGifDelayIsInHundredthsOfASecond)
{
    const std::string gif = Dir.File("map.gif");
    const struct {
        int Ms, Shown;
    } durations[] = {{1, 10}, {14, 10}, {15, 20}, {655350, 655350}};
    for (const auto& duration : durations) {
        const test::ToolRun run = Run(gif, "--whole --frames 2 --frame-duration " + std::to_string(duration.Ms));
        ASSERT_EQ(run.Status, 0) << run.Err;
        const test::ReadAnimation read = test::ReadAnimatedGif(gif);
        ASSERT_EQ(read.Frames.size(), 2u);
        EXPECT_EQ(read.Frames[1].DurationMs, duration.Shown) << duration.Ms << " ms";
    }
}

TEST_F(KzmRenderAnimations, UsageErrorsExitWithTwoAndWriteNothing)
{
    const struct {
        const char* Out;
        const char* Options;
        const char* Said;
    } wrong[] = {
        {"a.webp", "", "--whole"},
        {"a.png", "--frames 3", "--whole"},
        {"a.png", "--whole --frames 3", ".webp or .gif"},
        {"a.png", "--whole --frame-duration 30", ".webp or .gif"},
        {"a.webp", "--whole --frames 0", "1 to 1000"},
        {"a.webp", "--whole --frames 1001", "1 to 1000"},
        {"a.gif", "--whole --frames 2 --frame-duration 0", "1 to 655350"},
        {"a.gif", "--whole --frames 2 --frame-duration 655351", "1 to 655350"},
        {"a.png", "--advance-animations -1", "0 to 2147483647"},
        {"a.png", "--whole --advance-animations 2147483648", "0 to 2147483647"},
    };
    for (const auto& c : wrong) {
        const test::ToolRun run = Run(Dir.File(c.Out), c.Options);
        EXPECT_EQ(run.Status, 2) << c.Options << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << c.Options << ": " << run.Err;
        EXPECT_FALSE(std::filesystem::exists(Dir.File(c.Out))) << c.Options;
    }
}

// A picture that may be a still one but not an animated one: its frames
// are whole in memory while they are encoded.
TEST_F(KzmRenderAnimations, AnAnimatedPictureOverItsBoundsIsAUsageErrorNamingThem)
{
    auto wide = Level();
    wide->Dimensions->Columns = 600;  // 19,200 x 12,800 pixels
    wide->Dimensions->Rows = 400;
    ASSERT_TRUE(WriteMapWith(Map, *wide, Additions()));
    const struct {
        const char* Options;
        const char* Said;
    } over[] = {
        {"--whole", "16383 pixels a side"},
        {"--whole --size 4096", "4194304 a frame"},               // 4,096 x 2,731
        {"--whole --size 2048 --frames 97", "268435456 in all"},  // 2,048 x 1,365, 97 times
    };
    for (const auto& c : over) {
        const test::ToolRun run = Run(Dir.File("a.gif"), c.Options);
        EXPECT_EQ(run.Status, 2) << c.Options << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << c.Options << ": " << run.Err;
        EXPECT_FALSE(std::filesystem::exists(Dir.File("a.gif"))) << c.Options;
    }
}

}  // namespace
}  // namespace kzm
