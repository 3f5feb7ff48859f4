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
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "mapdata/KzmAdditions.h"
#include "mapdata/TKZMReader.h"
#include "platform/Display.h"
#include "platform/FrameClock.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/ViewerWindow.h"
#include "render/Camera.h"
#include "render/EngineSetUp.h"
#include "render/TMapEngine.h"
#include "testbed/TestBedView.h"
#include "tools/Command.h"
#include "tools/Options.h"

namespace kzm::tool {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMinZoom = 1.0 / 16.0;
constexpr double kMaxZoom = 8.0;
// One wheel step or one + or - multiplies or divides the zoom by this.
const double kZoomStep = std::sqrt(2.0);
// Screen pixels a frame for an arrow key, as the test bed scrolls; Shift
// makes it this many times faster.
constexpr double kScrollStep = 6.0;
constexpr double kFastScroll = 4.0;
// Keys 1 to 9 hide or show layers 0 to 8.
constexpr int kLayerKeys = 9;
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
struct LoadedMap {
    Ref<TRespReadKZM> Result;  // holds the level, and so the lists the engine draws
    Ref<TRKLevel> Level;
    Ref<const TileAnimations> Animations;  // none when the map has none
    std::set<std::int32_t> Layers;         // the layers Draw draws that hold tiles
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

    map.Result = TKZMReader::Read(FromUtf8(options.Map));
    if (map.Result->GetErrored()) {
        error = "cannot read " + options.Map + ": " + ToUtf8(map.Result->FailureText);
        return std::nullopt;
    }
    map.Level = map.Result->GetLevel();
    MapAnimations animations = AnimationsOf(options.Map, ReadKzmAdditions(FromUtf8(options.Map)));
    if (!animations.Failure.empty()) {
        error = animations.Failure;
        return std::nullopt;
    }
    map.Animations = animations.Table;
    if (const std::vector<ImageOption> failed = AttachImages(*map.Level, images); !failed.empty()) {
        error = NoImageText(failed.front());
        return std::nullopt;
    }
    const std::int32_t layerCount = map.Level->Dimensions->LayerCount;
    for (const Ref<Object>& entry : map.Level->Tiles->Entries())
        if (const auto* tile = As<TRKTile>(entry); tile && tile->Layer >= 0 && tile->Layer < layerCount)
            map.Layers.insert(tile->Layer);
    return map;
}

bool FilesChanged(const LoadedMap& map)
{
    return std::any_of(map.Files.begin(), map.Files.end(),
                       [](const WatchedFile& file) { return ChangeTime(file.Path) != file.Changed; });
}

// Zooms keeping the map point under the screen point (x, y) in place.
void ZoomAbout(Camera& camera, double zoom, double x, double y)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    camera.OriginX += x / camera.Zoom - x / zoom;
    camera.OriginY += y / camera.Zoom - y / zoom;
    camera.Zoom = zoom;
}

// The whole grid (or, on a map without one, every tile) in the window,
// centred.
void Fit(Camera& camera, TRKLevel& level, int width, int height)
{
    const TRKMapDimensions& d = *level.Dimensions;
    double right = static_cast<double>(d.Columns) * d.TileWidth;
    double bottom = static_cast<double>(d.Rows) * d.TileHeight;
    double left = 0.0;
    double top = 0.0;
    if (!(right > 0 && bottom > 0)) {
        left = top = std::numeric_limits<double>::infinity();
        right = bottom = -left;
        for (const Ref<Object>& entry : level.Tiles->Entries())
            if (const auto* tile = As<TRKTile>(entry)) {
                left = std::min<double>(left, tile->X);
                top = std::min<double>(top, tile->Y);
                right = std::max<double>(right, static_cast<double>(tile->X) + tile->Width);
                bottom = std::max<double>(bottom, static_cast<double>(tile->Y) + tile->Height);
            }
        if (!(right > left && bottom > top))
            return;
    }
    camera.Zoom = std::clamp(std::min(width / (right - left), height / (bottom - top)), kMinZoom, kMaxZoom);
    camera.OriginX = (left + right) / 2 - width / (2 * camera.Zoom);
    camera.OriginY = (top + bottom) / 2 - height / (2 * camera.Zoom);
}

// What the viewer keeps from one frame to the next, besides the map.
struct Viewer {
    Camera View;
    std::set<std::int32_t> Hidden;
    std::string ReloadError;  // the last reload's failure, until one succeeds
    // The pointer in the frame before while the button was held; -1 when it
    // was not.
    int LastX = -1;
    int LastY = -1;
    int Fps = 0;
    int Frames = 0;        // drawn since SecondStart
    FrameClock Animation;  // advances the engine's animations while not Paused
    bool Paused = false;
    Clock::time_point SecondStart = Clock::now();
    Clock::time_point LastWatch = SecondStart;
    std::string ShownTitle;
};

bool EndAsked()
{
    return KeyWasHit(kKeyEscape) != 0 || KeyWasHit(LetterKey('Q')) != 0 || TerminateRequested();
}

// Arrow keys scroll, dragging pans, and the wheel, + and -, 0, Home and F
// zoom, about the pointer or, while the pointer is elsewhere, about the
// window's middle.
void MoveView(Viewer& viewer, TRKLevel& level, int width, int height)
{
    Camera& view = viewer.View;
    const int x = PointerX();
    const int y = PointerY();
    const bool inside = x >= 0 && y >= 0;
    const double aboutX = inside ? x : width / 2.0;
    const double aboutY = inside ? y : height / 2.0;

    const double step = kScrollStep * (KeyIsDown(kKeyShift) != 0 ? kFastScroll : 1.0) / view.Zoom;
    view.OriginX += step * (KeyIsDown(kKeyRight) - KeyIsDown(kKeyLeft));
    view.OriginY += step * (KeyIsDown(kKeyDown) - KeyIsDown(kKeyUp));
    if (PointerButtonDown() != 0 && inside && viewer.LastX >= 0) {
        view.OriginX -= (x - viewer.LastX) / view.Zoom;
        view.OriginY -= (y - viewer.LastY) / view.Zoom;
    }
    viewer.LastX = PointerButtonDown() != 0 ? x : -1;
    viewer.LastY = y;
    const int zoomSteps = WheelWasTurned() + KeyWasHit(kKeyPlus) + KeyWasHit(kKeyPadPlus) - KeyWasHit(kKeyMinus) -
                          KeyWasHit(kKeyPadMinus);
    if (zoomSteps != 0)
        ZoomAbout(view, view.Zoom * std::pow(kZoomStep, zoomSteps), aboutX, aboutY);
    if (KeyWasHit(DigitKey(0)) != 0)
        ZoomAbout(view, 1.0, aboutX, aboutY);
    if (KeyWasHit(kKeyHome) != 0)
        view = Camera{};
    if (KeyWasHit(LetterKey('F')) != 0)
        Fit(view, level, width, height);
}

// Keys 1 to 9 hide or show layers 0 to 8; a key hit twice since the last
// frame changes nothing.
void ToggleLayers(std::set<std::int32_t>& hidden)
{
    for (int key = 1; key <= kLayerKeys; ++key)
        if (KeyWasHit(DigitKey(key)) % 2 != 0) {
            const std::int32_t layer = key - 1;
            if (!hidden.erase(layer))
                hidden.insert(layer);
        }
}

// Plays the map's animations in real time: Space pauses and plays them,
// and . pauses them and steps on to the next moment a tile changes.
void PlayAnimations(Viewer& viewer, TMapEngine& engine, const LoadedMap& map)
{
    const std::int64_t elapsed = viewer.Animation.Tick();
    if (KeyWasHit(kKeySpace) % 2 != 0)
        viewer.Paused = !viewer.Paused;
    if (KeyWasHit(kKeyPeriod) != 0) {
        viewer.Paused = true;
        if (map.Animations)
            if (const std::int64_t next = map.Animations->NextChangeAfter(engine.GetAnimationTime()); next >= 0)
                engine.SetAnimationTime(next);
    }
    if (!viewer.Paused && map.Animations)
        engine.AdvanceAnimations(elapsed);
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
    title << "kzm view: " << ToUtf8(map.Level->Dimensions->Name) << " | zoom "
          << std::round(viewer.View.Zoom * 1000) / 10 << "%";
    if (!viewer.Hidden.empty()) {
        title << " | hidden layers";
        for (std::int32_t layer : viewer.Hidden)
            title << ' ' << layer;
    }
    // Playing, the time changes the title ten times a second; paused, it is
    // the exact moment shown.
    if (map.Animations && viewer.Paused)
        title << " | paused at " << engine.GetAnimationTime() << " ms";
    else if (map.Animations)
        title << " | playing " << engine.GetAnimationTime() / 1000 << '.' << engine.GetAnimationTime() / 100 % 10
              << " s";
    title << " | " << viewer.Fps << " fps";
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

// Draws the map as the camera sees it, leaving the hidden layers out, and
// shows the frame.
void DrawFrame(TMapEngine& engine, const LoadedMap& map, const Viewer& viewer, int width, int height)
{
    AimAt(engine, AreaSeen(viewer.View, width, height), viewer.View);
    if (viewer.Hidden.empty()) {
        engine.Draw();
    } else {
        for (std::int32_t layer : map.Layers)
            if (!viewer.Hidden.contains(layer))
                engine.DrawLayer(layer);
    }
    PresentFrame(1);
    ClearFrame();
    PollSystemEvents();
}

int View(const ViewOptions& options)
{
    std::string error;
    std::optional<LoadedMap> map = Load(options, error);
    if (!map) {
        std::cerr << "kzm view: " << error << '\n';
        return 1;
    }
    if (!OpenViewerWindow(options.Size[0], options.Size[1], error)) {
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
        MoveView(viewer, *map->Level, width, height);
        ToggleLayers(viewer.Hidden);
        PlayAnimations(viewer, engine, *map);
        const auto now = Clock::now();
        ReloadWhenChanged(viewer, map, engine, options, now);
        ShowTitle(viewer, *map, engine, now);
        DrawFrame(engine, *map, viewer, width, height);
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
