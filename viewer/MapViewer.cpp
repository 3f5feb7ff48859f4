#include "viewer/MapViewer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "mapdata/KzmAdditions.h"
#include "mapdata/TKZMReader.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/ViewerWindow.h"

namespace kzm {

namespace {

// One wheel step or one + or - multiplies or divides the zoom by the square
// root of 2: the zoom after a step is a whole power of it, so that two steps
// from 1 make exactly 2.
double SteppedZoom(double zoom, int steps)
{
    return std::exp2((std::round(2 * std::log2(zoom)) + steps) / 2);
}

// The camera's origin on a whole display pixel. The display snaps each
// quad's edges down to whole pixels (platform/Display.h): from an origin a
// rounding error off a pixel, as zooming about a point leaves it, edges would
// land a pixel off, some and not others. On a whole pixel, the view is the
// whole-map picture at this zoom cut at whole pixels.
void SnapToPixels(Camera& camera)
{
    camera.OriginX = std::round(camera.OriginX * camera.Zoom) / camera.Zoom;
    camera.OriginY = std::round(camera.OriginY * camera.Zoom) / camera.Zoom;
}
// Screen pixels a frame for an arrow key, as the test bed scrolls; Shift
// makes it this many times faster.
constexpr double kScrollStep = 6.0;
constexpr double kFastScroll = 4.0;
// Keys 1 to 9 hide or show layers 0 to 8.
constexpr int kLayerKeys = 9;

void MoveView(MapViewer& viewer, TRKLevel& level, int width, int height)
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
        ZoomAbout(view, SteppedZoom(view.Zoom, zoomSteps), aboutX, aboutY);
    if (KeyWasHit(DigitKey(0)) != 0)
        ZoomAbout(view, 1.0, aboutX, aboutY);
    if (KeyWasHit(kKeyHome) != 0)
        view = Camera{};
    if (KeyWasHit(LetterKey('F')) != 0)
        Fit(view, level, width, height);
    SnapToPixels(view);
}

// A key hit twice since the last frame changes nothing.
void ToggleLayers(MapViewer& viewer)
{
    for (int key = 1; key <= kLayerKeys; ++key)
        if (KeyWasHit(DigitKey(key)) % 2 != 0)
            ToggleLayer(viewer, key - 1);
}

// Plays the map's animations in real time.
void PlayAnimations(MapViewer& viewer, TMapEngine& engine, const ViewedMap& map)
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

}  // namespace

std::optional<ViewedMap> ReadViewedMap(const std::string& path, std::string& error)
{
    ViewedMap map;
    map.Result = TKZMReader::Read(FromUtf8(path));
    if (map.Result->GetErrored()) {
        error = CannotReadText(path, ToUtf8(map.Result->FailureText));
        return std::nullopt;
    }
    map.Level = map.Result->GetLevel();
    MapAnimations animations = AnimationsOf(path, ReadKzmAdditions(FromUtf8(path)));
    if (!animations.Failure.empty()) {
        error = animations.Failure;
        return std::nullopt;
    }
    map.Animations = animations.Table;
    const std::int32_t layerCount = map.Level->Dimensions->LayerCount;
    for (const Ref<Object>& entry : map.Level->Tiles->Entries())
        if (const auto* tile = As<TRKTile>(entry); tile && tile->Layer >= 0 && tile->Layer < layerCount)
            map.Layers.insert(tile->Layer);
    return map;
}

bool AttachViewedImages(ViewedMap& map, const std::vector<TilesetImage>& images, std::string& error)
{
    const std::vector<TilesetImage> failed = AttachImages(*map.Level, images);
    if (failed.empty())
        return true;
    error = NoImageText(failed.front());
    return false;
}

std::optional<ViewedMap> LoadViewedMap(const std::string& path, const std::vector<TilesetImage>& images,
                                       std::string& error)
{
    std::optional<ViewedMap> map = ReadViewedMap(path, error);
    if (map && !AttachViewedImages(*map, images, error))
        return std::nullopt;
    return map;
}

void ZoomAbout(Camera& camera, double zoom, double x, double y)
{
    zoom = std::clamp(zoom, kViewerMinZoom, kViewerMaxZoom);
    camera.OriginX += x / camera.Zoom - x / zoom;
    camera.OriginY += y / camera.Zoom - y / zoom;
    camera.Zoom = zoom;
}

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
    camera.Zoom = std::clamp(std::min(width / (right - left), height / (bottom - top)), kViewerMinZoom, kViewerMaxZoom);
    camera.OriginX = (left + right) / 2 - width / (2 * camera.Zoom);
    camera.OriginY = (top + bottom) / 2 - height / (2 * camera.Zoom);
}

void StepViewer(MapViewer& viewer, TMapEngine& engine, const ViewedMap& map, int width, int height)
{
    MoveView(viewer, *map.Level, width, height);
    ToggleLayers(viewer);
    PlayAnimations(viewer, engine, map);
}

void ToggleLayer(MapViewer& viewer, std::int32_t layer)
{
    if (!viewer.Hidden.erase(layer))
        viewer.Hidden.insert(layer);
}

std::string ViewTitle(const ViewedMap& map, const MapViewer& viewer, const TMapEngine& engine)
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
    return title.str();
}

void DrawViewerFrame(TMapEngine& engine, const ViewedMap& map, const MapViewer& viewer, int width, int height)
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

}  // namespace kzm
