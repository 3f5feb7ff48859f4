// kzm render --whole --tiles: the map as a pyramid of PNG tiles and the page
// that shows it; its options, its errors and its memory.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "image/Image.h"
#include "mapdata/KzmWriter.h"
#include "render/TilePyramidLevels.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/PyramidReference.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/RunTool.h"
#include "tests/tools/WrittenPng.h"

extern char** environ;

namespace kzm {
namespace {

using test::MakeTile;

// Four frames of 32 x 32, each a gradient of its own; frame 3 half clear.
std::vector<std::uint8_t> TilesetPng()
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            const int frame = x / 32;
            const bool clear = frame == 3 && y < 16;
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(x % 32 * 8), static_cast<std::uint8_t>(y * 8),
                         static_cast<std::uint8_t>(frame * 80), static_cast<std::uint8_t>(clear ? 0 : 255)});
        }
    return EncodePng(128, 32, rgba, true);
}

// 20 x 13 cells of 32 pixels (640 x 416: 3 x 2 tiles at zoom 2), tiles in
// the first 15 columns only, so that the last column of tiles at zoom 2,
// and the second at zoom 1, hold nothing; a tile scaled 3 times on top.
Ref<TRKLevel> Level()
{
    Ref<TRKLevel> level = test::GridLevel(20, 13, 2);
    level->Dimensions->Name = u"Isle <of> \"Tests\" & more";
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 15; ++x)
            level->AddTile(MakeTile(x * 32, y * 32, (x + 2 * y) % 4, (x + y) % 7 == 0 ? 1 : 0));
    auto scaled = MakeTile(200, 150, 3, 1);
    scaled->ScaleX = scaled->ScaleY = 3.0f;
    level->AddTile(scaled);
    return level;
}

std::string TextOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class KzmRenderTiles : public testing::Test {
protected:
    KzmRenderTiles()
    {
        EXPECT_TRUE(WriteKzmFile(Map, *Level()));
        Dir.Write("resource0.png", TilesetPng());
        // Leaflet's two files as the tool finds them: stand-ins, copied as they are.
        std::filesystem::create_directories(Leaflet);
        std::ofstream(Leaflet + "/leaflet.js") << "/* leaflet.js stand-in */";
        std::ofstream(Leaflet + "/leaflet.css") << "/* leaflet.css stand-in */";
        setenv("KZM_LEAFLET_DIR", Leaflet.c_str(), 1);
    }
    ~KzmRenderTiles() override { unsetenv("KZM_LEAFLET_DIR"); }

    test::ToolRun Run(const std::string& options = "")
    {
        return test::RunKzm("render '" + Map + "' --whole --tiles '" + Tiles + "' " + options);
    }
    std::string TileFile(int zoom, int x, int y) const
    {
        return Tiles + "/" + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
    }

    test::TempDir Dir;
    const std::string Map = Dir.File("isle.kzm");
    const std::string Tiles = Dir.File("tiles");
    const std::string Leaflet = Dir.File("leaflet");
};

TEST_F(KzmRenderTiles, DeepestTilesAreTheWholePictureCutAndEachAboveTheAverageOfFour)
{
    const test::ToolRun run = Run();
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("zoom 0 to 2"), std::string::npos) << run.Out;
    ASSERT_EQ(test::RunKzm("render '" + Map + "' --whole -o '" + Dir.File("whole.png") + "'").Status, 0);
    const test::WrittenPng whole = test::ReadWrittenPng(Dir.File("whole.png"));
    ASSERT_EQ(whole.Width, 640);

    // Zoom 2 at scale 1: each tile the whole picture's pixels from 256 X,
    // 256 Y, transparent past the grid; the empty column of tiles absent.
    std::vector<std::uint8_t> deepest[3][2];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 2) {
                EXPECT_FALSE(std::filesystem::exists(TileFile(2, x, y)))
                    << "nothing is drawn in tile " << x << ", " << y;
                continue;
            }
            const test::WrittenPng tile = test::ReadWrittenPng(TileFile(2, x, y));
            ASSERT_EQ(tile.Width, kPyramidTileSide) << x << ", " << y;
            ASSERT_EQ(tile.Height, kPyramidTileSide) << x << ", " << y;
            EXPECT_EQ(tile.ColourType, 6);
            for (int py = 0; py < kPyramidTileSide; ++py)
                for (int px = 0; px < kPyramidTileSide; ++px) {
                    const int mx = x * 256 + px, my = y * 256 + py;
                    const test::Rgba expected = mx < 640 && my < 416 ? whole.At(mx, my) : test::kClear;
                    ASSERT_EQ(tile.At(px, py), expected) << "tile " << x << ", " << y << " at " << px << ", " << py;
                }
            deepest[x][y] = tile.Rgba;
        }

    // Zoom 1 and 0, each the average of the four below.
    const std::vector<std::uint8_t> upperLeft = test::ReadWrittenPng(TileFile(1, 0, 0)).Rgba;
    EXPECT_TRUE(upperLeft == test::ParentOfFour({&deepest[0][0], &deepest[1][0], &deepest[0][1], &deepest[1][1]}));
    EXPECT_FALSE(std::filesystem::exists(TileFile(1, 1, 0))) << "made of empty tiles only";
    EXPECT_FALSE(std::filesystem::exists(TileFile(1, 0, 1)));
    const std::vector<std::uint8_t> top = test::ReadWrittenPng(TileFile(0, 0, 0)).Rgba;
    EXPECT_TRUE(top == test::ParentOfFour({&upperLeft, nullptr, nullptr, nullptr}));
    // Zoom 0 is one tile; nothing else is in the folder.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Tiles))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), Tiles).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"0/0/0.png", "1/0/0.png", "2/0/0.png", "2/0/1.png", "2/1/0.png",
                                               "2/1/1.png", "index.html", "leaflet.css", "leaflet.js"}));
}

TEST_F(KzmRenderTiles, WritesThePageWithLeafletBesideIt)
{
    ASSERT_EQ(Run().Status, 0);
    const std::string page = TextOf(Tiles + "/index.html");
    EXPECT_NE(page.find("width: 640, height: 416, deepest: 2"), std::string::npos) << page;
    EXPECT_NE(page.find("<title>Isle &lt;of&gt; &quot;Tests&quot; &amp; more</title>"), std::string::npos);
    EXPECT_EQ(page.find("{{"), std::string::npos) << "every mark filled in";
    EXPECT_NE(page.find("src=\"leaflet.js\""), std::string::npos);
    EXPECT_NE(page.find("href=\"leaflet.css\""), std::string::npos);
    EXPECT_EQ(TextOf(Tiles + "/leaflet.js"), TextOf(Leaflet + "/leaflet.js"));
    EXPECT_EQ(TextOf(Tiles + "/leaflet.css"), TextOf(Leaflet + "/leaflet.css"));
}

TEST_F(KzmRenderTiles, WithoutLeafletItSaysSoAndWritesNothing)
{
    std::filesystem::remove(Leaflet + "/leaflet.css");
    const test::ToolRun run = Run();
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("Leaflet is missing"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("libjs-leaflet"), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(Tiles));
}

TEST_F(KzmRenderTiles, OptionsOfOnePictureAreUsageErrors)
{
    for (const char* options : {"--scale 0.5", "--size 512", "--tilesize 16", "--fit-tiles", "-o x.png"}) {
        const test::ToolRun run = Run(options);
        EXPECT_EQ(run.Status, 2) << options << ": " << run.Err;
        EXPECT_FALSE(std::filesystem::exists(Tiles)) << options;
    }
    EXPECT_EQ(test::RunKzm("render '" + Map + "' --tiles '" + Tiles + "'").Status, 2) << "only with --whole";
    EXPECT_EQ(test::RunKzm("render '" + Map + "' --whole").Status, 2) << "a picture needs -o";
    // The options that make sense for a pyramid do: layers, smoothing, a background.
    const test::ToolRun filled = Run("--show-layer 1 --no-smoothing --background 102030");
    ASSERT_EQ(filled.Status, 0) << filled.Err;
    EXPECT_EQ(test::ReadWrittenPng(TileFile(2, 2, 1)).At(0, 0), (test::Rgba{0x10, 0x20, 0x30, 255}));
}

// Drawn again into the same folder, a map now empty where it was not leaves
// no tile of the old pyramid there; what is not a level of it stays.
TEST_F(KzmRenderTiles, ARunAgainReplacesTheOldLevels)
{
    ASSERT_EQ(Run().Status, 0);
    ASSERT_TRUE(std::filesystem::exists(TileFile(2, 1, 1)));
    std::ofstream(Tiles + "/notes.txt") << "mine";
    auto smaller = Level();
    smaller->Tiles = std::make_shared<ObjectList>();
    smaller->AddTile(MakeTile(0, 0, 0, 0));
    ASSERT_TRUE(WriteKzmFile(Map, *smaller));
    ASSERT_EQ(Run().Status, 0);
    EXPECT_TRUE(std::filesystem::exists(TileFile(2, 0, 0)));
    EXPECT_FALSE(std::filesystem::exists(TileFile(2, 1, 1)));
    EXPECT_TRUE(std::filesystem::exists(Tiles + "/notes.txt"));
}

// The kzm process's peak resident memory, as the kernel's high-water mark
// (VmHWM) it leaves to its parent on exit, in KiB.
struct MeasuredRun {
    int Status = -1;
    long PeakKiB = 0;
};

MeasuredRun RunKzmMeasured(std::vector<std::string> arguments)
{
    const std::string kzm = std::string(KZM_BIN_DIR) + "/kzm";
    arguments.insert(arguments.begin(), kzm);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    MeasuredRun run;
    if (posix_spawn(&child, kzm.c_str(), &quiet, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
            run.Status = WEXITSTATUS(status);
            run.PeakKiB = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    return run;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The map on a grid of 48,000 x 38,400 pixels, past any one picture, with
// three tiles more far apart: made within the pyramid's memory bound of
// 256 MiB for the whole process.
TEST_F(KzmRenderTiles, APyramidPastAnyOnePictureStaysWithinTheMemoryBound)
{
    auto level = Level();
    level->Dimensions->Columns = 1500;
    level->Dimensions->Rows = 1200;
    for (const auto& [x, y] : {std::pair{47900, 38300}, std::pair{24000, 100}, std::pair{100, 30000}})
        level->AddTile(MakeTile(x, y, 1, 0));
    ASSERT_TRUE(WriteKzmFile(Map, *level));
    const MeasuredRun run = RunKzmMeasured({"render", Map, "--whole", "--tiles", Tiles});
    ASSERT_EQ(run.Status, 0);
    // 48,000 pixels need 188 tiles across: zoom 8.
    EXPECT_TRUE(std::filesystem::exists(TileFile(8, 187, 149)));
    EXPECT_TRUE(std::filesystem::exists(TileFile(0, 0, 0)));
    EXPECT_FALSE(std::filesystem::exists(TileFile(8, 100, 100)));
    if (kSanitized)
        GTEST_SKIP() << "peak " << run.PeakKiB / 1024 << " MiB: the sanitizer's own memory is no measure of ours";
    RecordProperty("PeakKiB", std::to_string(run.PeakKiB));
    EXPECT_GT(run.PeakKiB, 0);
    EXPECT_LE(run.PeakKiB, 256 * 1024) << "peak resident memory of kzm, KiB";
}

}  // namespace
}  // namespace kzm
