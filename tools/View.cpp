// kzm view MAP [--image ID=PNG]... [--size W,H]
//
// Opens any map in a resizable window and draws it with the engine and the
// display code of the test bed: the map's top-left corner at the window's
// top-left at zoom 1 to start with, which is `kzm render --whole` cropped to
// the window. Keys, pointer and wheel move and zoom the view; the map's tile
// animations play in real time, and pause and step by key; the map and its
// images are read again when their files change.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/ViewerWindow.h"
#include "render/EngineSetUp.h"
#include "render/TMapEngine.h"
#include "testbed/TestBedView.h"
#include "tools/Command.h"
#include "tools/Options.h"
#include "viewer/MapViewer.h"

namespace kzm::tool {

namespace {

using Clock = std::chrono::steady_clock;

// How often the files are looked at for changes.
constexpr auto kWatchInterval = std::chrono::milliseconds(500);

struct ViewOptions {
    std::string Map;
    std::vector<ImageOption> Images;
    std::vector<std::int32_t> Size{kTestBedWidth, kTestBedHeight};
};

// A file and when it was last changed (none while it is missing).
struct WatchedFile {
    std::filesystem::path Path;
    std::optional<std::filesystem::file_time_type> Changed;
};

std::optional<std::filesystem::file_time_type> ChangeTime(const std::filesystem::path& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return time;
}

// A map read and set up for drawing, with the files it came from.
struct LoadedMap : ViewedMap {
    std::vector<WatchedFile> Files;
};

// The --image options, and the test bed's pictures beside the map, which the
// viewer needs to attach as much as the others.
std::vector<ImageOption> ImagesToAttach(const ViewOptions& options)
{
    std::vector<ImageOption> images = options.Images;
    for (const ImageOption& image : ImagesBesideMap(options.Map, images))
        images.push_back(image);
    return images;
}

// Reads the map and attaches its images; nothing and the reason when either
// fails.
std::optional<LoadedMap> Load(const ViewOptions& options, std::string& error)
{
    LoadedMap map;
    // Times first: a file changed while it is read is read again.
    map.Files.push_back({options.Map, ChangeTime(options.Map)});
    const std::vector<ImageOption> images = ImagesToAttach(options);
    for (const ImageOption& image : images)
        map.Files.push_back({image.Path, ChangeTime(image.Path)});

    std::optional<ViewedMap> read = LoadViewedMap(options.Map, images, error);
    if (!read)
        return std::nullopt;
    static_cast<ViewedMap&>(map) = std::move(*read);
    return map;
}

bool FilesChanged(const LoadedMap& map)
{
    return std::any_of(map.Files.begin(), map.Files.end(),
                       [](const WatchedFile& file) { return ChangeTime(file.Path) != file.Changed; });
}

// What the desktop's viewer keeps besides the shared viewer's state.
struct Viewer : MapViewer {
    std::string ReloadError;  // the last reload's failure, until one succeeds
    int Fps = 0;
    int Frames = 0;  // drawn since SecondStart
    Clock::time_point SecondStart = Clock::now();
    Clock::time_point LastWatch = SecondStart;
    std::string ShownTitle;
};

bool EndAsked()
{
    return KeyWasHit(kKeyEscape) != 0 || KeyWasHit(LetterKey('Q')) != 0 || TerminateRequested();
}

// Reads the files again when R was hit or, every kWatchInterval, when one
// has changed. A failure keeps the map shown and is said once.
void ReloadWhenChanged(Viewer& viewer, std::optional<LoadedMap>& map, TMapEngine& engine, const ViewOptions& options,
                       Clock::time_point now)
{
    const bool asked = KeyWasHit(LetterKey('R')) != 0;
    if (!asked && now - viewer.LastWatch < kWatchInterval)
        return;
    viewer.LastWatch = now;
    if (!asked && !FilesChanged(*map))
        return;
    std::string error;
    if (std::optional<LoadedMap> reloaded = Load(options, error)) {
        map = std::move(reloaded);
        SetUpEngine(engine, *map->Level, ViewRect{});
        // The clock runs on: a map edited while it plays goes on playing.
        engine.SetAnimations(map->Animations);
        viewer.ReloadError.clear();
        return;
    }
    // The failed files' times are kept, so the same failure is not reported
    // again until they change once more.
    for (WatchedFile& file : map->Files)
        file.Changed = ChangeTime(file.Path);
    if (error != viewer.ReloadError)
        std::cerr << "kzm view: reload failed: " << error << '\n';
    viewer.ReloadError = error;
}

std::string Title(const LoadedMap& map, const Viewer& viewer, const TMapEngine& engine)
{
    std::ostringstream title;
    title << ViewTitle(map, viewer, engine) << " | " << viewer.Fps << " fps";
    if (!viewer.ReloadError.empty())
        title << " | reload failed: " << viewer.ReloadError;
    return title.str();
}

// Counts the frames of each second and captions the window when its title
// has changed.
void ShowTitle(Viewer& viewer, const LoadedMap& map, const TMapEngine& engine, Clock::time_point now)
{
    if (now - viewer.SecondStart >= std::chrono::seconds(1)) {
        viewer.Fps = viewer.Frames;
        viewer.Frames = 0;
        viewer.SecondStart = now;
    }
    const std::string title = Title(map, viewer, engine);
    if (title != viewer.ShownTitle) {
        SetViewerTitle(FromUtf8(title));
        viewer.ShownTitle = title;
    }
}

int View(const ViewOptions& options)
{
    std::string error;
    std::optional<LoadedMap> map = Load(options, error);
    if (!map) {
        std::cerr << "kzm view: " << error << '\n';
        return 1;
    }
    // Without a window system a window nobody sees would open and run on.
    WindowRequest request;
    request.Width = options.Size[0];
    request.Height = options.Size[1];
    request.MustBeSeen = true;
    if (!OpenViewerWindow(request, error)) {
        std::cerr << "kzm view: cannot open a window: " << error << '\n';
        return 1;
    }
    TMapEngine engine;
    SetUpEngine(engine, *map->Level, ViewRect{});
    engine.SetAnimations(map->Animations);
    Viewer viewer;
    for (;;) {
        SetBlendMode(kBlendAlpha);
        if (EndAsked())
            return 0;
        const int width = ViewerWidth();
        const int height = ViewerHeight();
        StepViewer(viewer, engine, *map, width, height);
        const auto now = Clock::now();
        ReloadWhenChanged(viewer, map, engine, options, now);
        ShowTitle(viewer, *map, engine, now);
        DrawViewerFrame(engine, *map, viewer, width, height);
        ++viewer.Frames;
    }
}

}  // namespace

Subcommand AddViewCommand(CLI::App& app)
{
    auto* command = app.add_subcommand("view", "Open a map in a window to look around it; changed files reload");
    command->footer("Keys: arrows scroll (Shift: faster), dragging pans, the wheel or + and - zoom about the pointer, "
                    "0 zoom 1, Home the start view, F fits the map, 1-9 hide or show layers 0-8, Space pauses and "
                    "plays the tile animations, . steps them to the next change, R reloads, Escape or Q ends.");
    auto options = std::make_shared<ViewOptions>();
    command->add_option("MAP", options->Map, "the .kzm file")->required();
    AddImageOption(*command, options->Images);
    AddIntegersOption(*command, "--size", options->Size, "W,H",
                      "the window's size to start with (default " + std::to_string(options->Size[0]) + "," +
                          std::to_string(options->Size[1]) + ")");
    command->callback([options] {
        for (std::int32_t side : options->Size)
            if (side < 1 || side > kMaxOffscreenSide)
                throw CLI::ValidationError("--size", "each side must be 1 to " + std::to_string(kMaxOffscreenSide));
    });
    return {command, [options] { return View(*options); }};
}

}  // namespace kzm::tool
