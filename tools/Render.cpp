// kzm render MAP -o OUT.png [--image ID=PNG]... [--scroll X,Y]
//            [--view LEFT,TOP,RIGHT,BOTTOM] [--size WIDTH,HEIGHT]
//            [--advance-animations MS]
//
// Draws one frame the way the test bed draws its first one, with the test
// bed's own world map and frame (testbed/TestBedView.h), into an offscreen
// display, and saves it as an RGB PNG of the display's size.
//
// kzm render MAP -o OUT.png --whole [--scale S | --tilesize N | --size N]
//            [--hide-layer L]... [--show-layer L]... [--no-smoothing]
//            [--fit-tiles] [--background RRGGBB] [--image ID=PNG]...
//            [--advance-animations MS]
//
// Draws the whole map instead (render/WholeMapPicture.h), as an RGBA PNG
// written band by band.
//
// kzm render MAP -o OUT.webp|OUT.gif --whole [--frames N]
//            [--frame-duration MS] [the options of --whole]...
//
// Draws the whole map as an animated picture (render/AnimatedMapPicture.h):
// frame k shows it at --advance-animations + k x MS.
//
// --advance-animations MS shows the map's tile animations (its additions,
// mapdata/KzmAdditions.h) MS milliseconds after they start, as Tiled's
// tmxrasterizer does; without it and without an animated picture, every
// tile shows its still frame, as the test bed draws it.
//
// kzm render MAP --whole --tiles DIR [--hide-layer L]... [--show-layer L]...
//            [--no-smoothing] [--background RRGGBB] [--image ID=PNG]...
//
// Draws the whole map as a tile pyramid (render/TilePyramid.h): DIR/Z/X/Y.png
// and DIR/index.html, a page that shows it over Leaflet copied beside it.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "draw/Display.h"
#include "image/AnimatedPictureWriter.h"
#include "render/AnimatedMapPicture.h"
#include "render/ScrollOffsets.h"
#include "render/TWorldMap.h"
#include "render/TilePyramid.h"
#include "render/WholeMapPicture.h"
#include "testbed/TestBedView.h"
#include "tools/Command.h"
#include "tools/Options.h"
#include "tools/PictureWords.h"
#include "tools/Progress.h"
#include "tools/PyramidFolder.h"
#include "tools/StreamedMap.h"

namespace kzm::tool {

namespace {

struct RenderOptions {
    std::string Map;
    std::string Out;
    std::vector<ImageOption> Images;
    // The test bed's own settings.
    std::vector<std::int32_t> Scroll{kStartScrollX, kStartScrollY};
    std::vector<std::int32_t> View{kTestBedView.Left, kTestBedView.Top, kTestBedView.Right, kTestBedView.Bottom};
    std::vector<std::int32_t> Size{kTestBedWidth, kTestBedHeight};
    // --size is WIDTH,HEIGHT for a frame and N for a whole map: read once
    // both are known.
    std::string SizeText;
    std::string TilesDir;  // --tiles: a pyramid instead of one picture
    bool Whole = false;
    bool NoSmoothing = false;
    bool Quiet = false;
    WholeMapOptions Picture;
    std::string Background;
    // The moment pictured, when given; an animated picture's first frame.
    std::optional<std::int64_t> AdvanceMs;
    AnimationMoments Moments;
    // From OUT's name: an animated picture, or none for a PNG.
    std::optional<AnimatedFormat> Animated;

    bool WantsAnimations() const { return AdvanceMs.has_value() || Animated.has_value(); }
};

// The first frame's display is what a window of the test bed could be.
constexpr int kMaxFrameSide = 16384;
// The latest moment pictured, as tmxrasterizer takes it: an int.
constexpr std::int64_t kMaxAdvanceMs = 2147483647;

// The options of an animated picture, read once --whole and OUT are known.
void SettleAnimatedOptions(RenderOptions& options, const CLI::App& command)
{
    options.Animated = AnimatedFormatOfName(options.Out);
    if (options.AdvanceMs && (*options.AdvanceMs < 0 || *options.AdvanceMs > kMaxAdvanceMs))
        throw CLI::ValidationError("--advance-animations", "must be 0 to " + std::to_string(kMaxAdvanceMs));
    const bool framesAsked = command.count("--frames") > 0 || command.count("--frame-duration") > 0;
    if (!options.Whole && (options.Animated || framesAsked))
        throw CLI::ValidationError(framesAsked ? "--frames" : "--output",
                                   "an animated picture (OUT.webp or OUT.gif) is of the whole map: add --whole");
    if (framesAsked && !options.Animated)
        throw CLI::ValidationError("--frames", "needs OUT ending in .webp or .gif, the animated picture to write");
    AnimationMoments& moments = options.Moments;
    if (moments.Frames < 1 || moments.Frames > kMaxAnimatedFrames)
        throw CLI::ValidationError("--frames", "must be 1 to " + std::to_string(kMaxAnimatedFrames));
    if (moments.FrameMs < 1 || moments.FrameMs > kMaxFrameDurationMs)
        throw CLI::ValidationError("--frame-duration", "must be 1 to " + std::to_string(kMaxFrameDurationMs));
    moments.StartMs = options.AdvanceMs.value_or(0);
}

// Checks and completes the options once all are parsed; usage errors throw.
void SettleOptions(RenderOptions& options, const CLI::App& command)
{
    SettleAnimatedOptions(options, command);
    const char* wholeOnly[] = {"--scale",        "--tilesize",  "--hide-layer", "--show-layer",
                               "--no-smoothing", "--fit-tiles", "--background", "--tiles"};
    const bool pyramid = command.count("--tiles") > 0;
    if (!pyramid && command.count("--output") == 0)
        throw CLI::RequiredError("--output");
    if (!options.Whole) {
        for (const char* name : wholeOnly)
            if (command.count(name) > 0)
                throw CLI::ValidationError(name, "only with --whole");
        if (!options.SizeText.empty())
            options.Size = ParseIntegers("--size", options.SizeText, 2, "WIDTH,HEIGHT");
        for (std::int32_t side : options.Size)
            if (side < 1 || side > kMaxFrameSide)
                throw CLI::ValidationError("--size", "each side must be 1 to " + std::to_string(kMaxFrameSide));
        return;
    }
    for (const char* name : {"--scroll", "--view"})
        if (command.count(name) > 0)
            throw CLI::ValidationError(name, "not with --whole, which draws the whole map");
    // A pyramid is the grid at scale 1 and the zooms above it.
    for (const char* name : {"--scale", "--tilesize", "--size", "--fit-tiles", "--output"})
        if (pyramid && command.count(name) > 0)
            throw CLI::ValidationError(name, "not with --tiles, which draws the grid at scale 1 and every zoom above");
    WholeMapOptions& picture = options.Picture;
    if (!(picture.Scale > 0.0 && picture.Scale <= kMaxPictureScale))
        throw CLI::ValidationError("--scale", "must be above 0 and at most 16");
    picture.Smoothing = !options.NoSmoothing;
    if (command.count("--tilesize") > 0 && picture.TileSize < 1)
        throw CLI::ValidationError("--tilesize", "must be 1 or more");
    if (!options.SizeText.empty()) {
        picture.Size = ParseIntegers("--size", options.SizeText, 1, "N")[0];
        if (picture.Size < 1 || picture.Size > kMaxPictureSide)
            throw CLI::ValidationError("--size", "must be 1 to " + std::to_string(kMaxPictureSide));
    }
    if (!options.Background.empty()) {
        const std::string& text = options.Background;
        if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw CLI::ValidationError("--background", "expected RRGGBB in hexadecimal, got '" + text + "'");
        const unsigned long colour = std::stoul(text, nullptr, 16);
        picture.Background =
            std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                        static_cast<std::uint8_t>(colour)};
    }
}

// The map's animations when the options picture a moment: none when it has
// none; false, having said why, when they are refused.
[[nodiscard]] bool TakeAnimations(const RenderOptions& options, const std::optional<AdditionsRead>& read,
                                  Ref<const TileAnimations>& animations)
{
    const MapAnimations taken = AnimationsOf(options.Map, read);
    if (!taken.Failure.empty()) {
        std::cerr << "kzm render: " << taken.Failure << '\n';
        return false;
    }
    animations = taken.Table;
    return true;
}

// The picture planned, drawn and written; what went wrong, said.
template <typename Picture, typename Write>
int DrawAndWrite(const Picture& picture, const RenderOptions& options, const std::string& unit, std::int64_t total,
                 const Write& write)
{
    if (const PictureProblem& problem = picture.Problem()) {
        std::cerr << "kzm render: " << Describe(problem) << '\n';
        return problem.OfTheOptions() ? 2 : 1;
    }
    Progress progress("kzm render", unit, options.Quiet);
    progress.Stage("drawing", total);
    if (const PictureProblem problem = write([&progress](int done) { progress.Update(done); })) {
        std::cerr << "kzm render: cannot write " << options.Out << ": " << Describe(problem) << '\n';
        return 1;
    }
    return 0;
}

// After the map's read from its file, attaches the pictures to its
// tilesets: the --image options, and resource0.png beside the map for
// tileset 0 as the test bed's world map attaches it. False, said on
// standard error, when the map or a picture failed.
bool OpenStreamed(const RenderOptions& options, const StreamedMap& map)
{
    if (map.Errored()) {
        std::cerr << "Unable to load mapfile!\n";
        ReportFailure("kzm render", options.Map, map.Outcome());
        return false;
    }
    TRKLevel& level = map.Level();
    if (ReportFailedImages("kzm render", AttachImages(level, options.Images)))
        return false;
    AttachImagesBesideMap(level, options.Map, options.Images);
    return true;
}

// The map's animations into the picture's options when a moment is asked
// for, with the moment; false, having said why, when they are refused.
bool TakeAnimationsAsked(RenderOptions& options, const StreamedMap& map)
{
    options.Picture.AnimationTime = options.AdvanceMs.value_or(0);
    return !options.WantsAnimations() ||
           TakeAnimations(options, ReadKzmAdditions(FromUtf8(options.Map), map.Outcome().SectionsEnd),
                          options.Picture.Animations);
}

// The whole map, streamed from its file: the tiles are walked once as the
// map is read, which plans the picture (once more when it fits the tiles),
// and once for each band and drawn layer, of each frame of an animated
// picture, never held. Exit status 2 when the options ask for a picture out
// of range (too large a scale or size for this map), 1 when the map or its
// animations fail, it has nothing to picture, or the file cannot be written.
int RenderWhole(RenderOptions options)
{
    // The read's walk of the tiles surveys them for the picture's plan.
    TileSurvey survey;
    const StreamedMap map(options.Map, [&survey](const TRKTile& tile) { survey.Add(tile); });
    if (!OpenStreamed(options, map))
        return 1;
    TRKLevel& level = map.Level();
    if (!TakeAnimationsAsked(options, map))
        return 1;
    const TileWalk walk = [&map](const TileVisit& visit) { return map.Walk(visit); };
    const String out = FromUtf8(options.Out);
    if (options.Animated) {
        const AnimatedMapPicture picture(level, options.Picture, options.Moments, walk, &survey);
        return DrawAndWrite(
            picture, options, "frames", std::int64_t{PassesOf(*options.Animated)} * options.Moments.Frames,
            [&](const PictureProgress& progress) { return picture.Save(out, *options.Animated, progress); });
    }
    const WholeMapPicture picture(level, options.Picture, walk, &survey);
    return DrawAndWrite(picture, options, "rows", picture.Height(),
                        [&](const PictureProgress& progress) { return picture.SavePng(out, progress); });
}

// The whole map as a tile pyramid in DIR, with its page: Leaflet is looked
// for first, so that a machine without it spends no time on tiles. Exit
// status 1 when Leaflet is missing, the map fails or cannot be drawn, or a
// file cannot be written.
int RenderTiles(RenderOptions options)
{
    if (const std::filesystem::path missing = MissingLeaflet(); !missing.empty()) {
        std::cerr << "kzm render: Leaflet is missing: no " << missing.string()
                  << " (Debian's libjs-leaflet has it; KZM_LEAFLET_DIR names another folder); nothing written\n";
        return 1;
    }
    const StreamedMap map(options.Map);
    if (!OpenStreamed(options, map) || !TakeAnimationsAsked(options, map))
        return 1;
    const TilePyramid pyramid(map.Level(), options.Picture, [&map](const TileVisit& visit) { return map.Walk(visit); });
    if (const PictureProblem& problem = pyramid.Problem()) {
        std::cerr << "kzm render: " << Describe(problem) << '\n';
        return 1;
    }
    const std::filesystem::path folder(options.TilesDir);
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (!std::filesystem::is_directory(folder)) {
        std::cerr << "kzm render: cannot make the folder " << options.TilesDir << '\n';
        return 1;
    }
    RemoveOldLevels(folder);
    TileFiles files(folder);
    {
        Progress progress("kzm render", "rows", options.Quiet);
        progress.Stage("drawing", pyramid.Height());
        const PictureProblem problem = pyramid.Draw([&files](const PyramidTile& tile) { return files.Write(tile); },
                                                    [&progress](int rows) { progress.Update(rows); });
        if (problem) {
            std::cerr << "kzm render: cannot write the tiles in " << options.TilesDir << ": "
                      << (problem.What == PictureProblem::Kind::TileRefused ? files.Error() : Describe(problem))
                      << '\n';
            return 1;
        }
    }
    const std::string name = ToUtf8(map.Level().Dimensions->Name);
    const PyramidPage page{pyramid.Width(), pyramid.Height(), pyramid.DeepestZoom(),
                           name.empty() ? std::filesystem::path(options.Map).filename().string() : name};
    if (!WritePage(folder, page))
        return 1;
    std::cout << options.TilesDir << ": " << files.Count() << " tiles of " << kPyramidTileSide << " x "
              << kPyramidTileSide << ", zoom 0 to " << pyramid.DeepestZoom() << " (" << pyramid.Width() << " x "
              << pyramid.Height() << " pixels at zoom " << pyramid.DeepestZoom() << "); the page is "
              << (folder / "index.html").string() << '\n';
    return 0;
}

std::string Joined(const std::vector<std::int32_t>& values)
{
    std::string text;
    for (std::int32_t value : values)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

int Render(const RenderOptions& options)
{
    if (options.Whole)
        return options.TilesDir.empty() ? RenderWhole(options) : RenderTiles(options);
    // The test bed's own world map loads and draws: only the file names, the
    // view and the scroll are the options'.
    TWorldMap world;
    const ViewRect view{options.View[0], options.View[1], options.View[2], options.View[3]};
    if (world.LoadMap(FromUtf8(options.Map), view.Right, view.Bottom, view.Left, view.Top) != 1) {
        std::cerr << "Unable to load mapfile!\n";
        if (world.ReadResult)
            ReportFailure("kzm render", options.Map, *world.ReadResult);
        return 1;
    }
    // An image asked for by name that does not show would make a picture
    // that looks right and is not: refuse it.
    TRKLevel& level = *world.ReadResult->GetLevel();
    if (ReportFailedImages("kzm render", AttachImages(level, options.Images)))
        return 1;
    AttachImagesBesideMap(level, options.Map, options.Images);
    if (options.AdvanceMs) {
        Ref<const TileAnimations> animations;
        if (!TakeAnimations(options, ReadKzmAdditions(FromUtf8(options.Map)), animations))
            return 1;
        world.Engine->SetAnimations(animations);
        world.Engine->SetAnimationTime(*options.AdvanceMs);
    }

    OffscreenDisplay display(options.Size[0], options.Size[1]);
    if (!display.IsOpen()) {
        std::cerr << "kzm render: cannot make a " << options.Size[0] << " x " << options.Size[1] << " display\n";
        return 1;
    }
    ScrollX = options.Scroll[0];
    ScrollY = options.Scroll[1];
    DrawTestBedFrame(world);
    if (!display.SavePng(options.Out)) {
        std::cerr << "kzm render: cannot write " << options.Out << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

Subcommand AddRenderCommand(CLI::App& app)
{
    auto* command =
        app.add_subcommand("render", "Draw a map's first frame as the test bed shows it, or with --whole "
                                     "the whole map, into a PNG, an animated WebP or GIF, or a tile pyramid");
    auto options = std::make_shared<RenderOptions>();
    command->add_option("MAP", options->Map, "the .kzm file")->required();
    command
        ->add_option("-o,--output", options->Out,
                     "the PNG to write (required, except with --tiles); with --whole, a name ending in .webp or .gif "
                     "writes an animated picture")
        ->type_name("OUT.png");
    AddImageOption(*command, options->Images);
    AddIntegersOption(*command, "--scroll", options->Scroll, "X,Y",
                      "scroll offset (default " + Joined(options->Scroll) + ")");
    AddIntegersOption(*command, "--view", options->View, "LEFT,TOP,RIGHT,BOTTOM",
                      "view rectangle in screen pixels (default " + Joined(options->View) + ")");
    command
        ->add_option("--size", options->SizeText,
                     "display size, each 1 to " + std::to_string(kMaxFrameSide) + " (default " + Joined(options->Size) +
                         "); with --whole, the picture fits within N x N (N 1 to " + std::to_string(kMaxPictureSide) +
                         ")")
        ->type_name("WIDTH,HEIGHT | N");
    command->add_flag("--whole", options->Whole,
                      "draw the whole map (its grid, from its origin) instead of the first frame, as an RGBA PNG");
    command->add_option("-s,--scale", options->Picture.Scale, "with --whole: scale of the picture, above 0 to 16")
        ->type_name("S");
    command
        ->add_option("-t,--tilesize", options->Picture.TileSize,
                     "with --whole: the scale that makes a grid cell N pixels wide")
        ->type_name("N");
    command->add_option("--hide-layer", options->Picture.HiddenLayers, "with --whole: leave layer L out (repeatable)")
        ->type_name("L")
        ->allow_extra_args(false);
    command
        ->add_option("--show-layer", options->Picture.ShownLayers,
                     "with --whole: draw only the layers named (repeatable)")
        ->type_name("L")
        ->allow_extra_args(false);
    command->add_flag("--no-smoothing", options->NoSmoothing,
                      "with --whole: nearest texel instead of linear filtering");
    command->add_flag("--fit-tiles", options->Picture.FitTiles,
                      "with --whole: the smallest rectangle holding every drawn tile instead of the grid");
    command
        ->add_option("--background", options->Background,
                     "with --whole: fill with this colour where no tile covers (default transparent)")
        ->type_name("RRGGBB");
    command
        ->add_option("--advance-animations", options->AdvanceMs,
                     "show the map's tile animations MS milliseconds after they start, as tmxrasterizer does "
                     "(default: every tile still)")
        ->type_name("MS");
    command
        ->add_option("--frames", options->Moments.Frames,
                     "with --whole and OUT.webp or OUT.gif: frames of the animated picture, 1 to " +
                         std::to_string(kMaxAnimatedFrames) + " (default 1)")
        ->type_name("N");
    command
        ->add_option("--frame-duration", options->Moments.FrameMs,
                     "with --frames: milliseconds each frame shows, and between the moments of two (default 100)")
        ->type_name("MS");
    command
        ->add_option("--tiles", options->TilesDir,
                     "with --whole: the map as a pyramid of 256-pixel tiles, DIR/Z/X/Y.png, from the grid at scale 1 "
                     "(the deepest zoom) to zoom 0, and DIR/index.html to look at it")
        ->type_name("DIR");
    AddQuietFlag(*command, options->Quiet);
    command->callback([options, command] { SettleOptions(*options, *command); });
    return {command, [options] { return Render(*options); }};
}

}  // namespace kzm::tool
