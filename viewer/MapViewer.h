// One frame of looking around a map, for `kzm view` on the desktop
// (tools/View.cpp) and the viewer page in the browser (web/ViewMain.cpp):
// the map read with its pictures and animations, and the moves of the view
// that the keys, the pointer and the wheel make. Each program keeps its own
// loop around these steps (the desktop's own, the browser's animation
// callback), and what it adds: the desktop watches the files, the page takes
// them from the user.
//
// Input comes from the viewer window (platform/ViewerWindow.h) and the keys
// (platform/Input.h); drawing goes to the viewer window.
//
// Error policy: a map that cannot be read or whose pictures cannot be
// attached comes back as its reason; drawing lets the engine's failures pass.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/MapFiles.h"
#include "mapdata/TRKLevel.h"
#include "mapdata/TRespReadKZM.h"
#include "platform/FrameClock.h"
#include "render/Camera.h"
#include "render/TMapEngine.h"

namespace kzm {

inline constexpr double kViewerMinZoom = 1.0 / 16.0;
inline constexpr double kViewerMaxZoom = 8.0;

// A map read and set up for drawing.
struct ViewedMap {
    Ref<TRespReadKZM> Result;  // holds the level, and so the lists the engine draws
    Ref<TRKLevel> Level;
    Ref<const TileAnimations> Animations;  // none when the map has none
    std::set<std::int32_t> Layers;         // the layers Draw draws that hold tiles
};

// Reads the map with its animations; nothing, and the reason in error, when
// either is refused. Its tilesets have no pictures yet.
std::optional<ViewedMap> ReadViewedMap(const std::string& map, std::string& error);
// Attaches the images to the map's tilesets; false, with the reason in error,
// when any is left off.
[[nodiscard]] bool AttachViewedImages(ViewedMap& map, const std::vector<TilesetImage>& images, std::string& error);
// Both, for a caller that knows the images before the map is read.
std::optional<ViewedMap> LoadViewedMap(const std::string& map, const std::vector<TilesetImage>& images,
                                       std::string& error);

// What the viewer keeps from one frame to the next, besides the map.
struct MapViewer {
    Camera View;
    std::set<std::int32_t> Hidden;
    // The pointer in the frame before while the button was held; -1 when it
    // was not.
    int LastX = -1;
    int LastY = -1;
    FrameClock Animation;  // advances the engine's animations while not Paused
    bool Paused = false;
};

// Zooms, within kViewerMinZoom to kViewerMaxZoom, keeping the map point
// under the display point (x, y) in place.
void ZoomAbout(Camera& camera, double zoom, double x, double y);

// The whole grid (or, on a map without one, every tile) in a width x height
// display, centred.
void Fit(Camera& camera, TRKLevel& level, int width, int height);

// One frame's input on a width x height viewer: arrow keys scroll, dragging
// pans, the wheel, + and -, 0, Home and F zoom (about the pointer, or the
// middle while the pointer is elsewhere); keys 1 to 9 hide or show layers 0
// to 8; Space pauses and plays the animations, and . steps them to the next
// change.
void StepViewer(MapViewer& viewer, TMapEngine& engine, const ViewedMap& map, int width, int height);

// Hides layer when it is shown, shows it when hidden.
void ToggleLayer(MapViewer& viewer, std::int32_t layer);

// The map's name, the zoom, the hidden layers and the animations' time, as
// the window's title shows them.
std::string ViewTitle(const ViewedMap& map, const MapViewer& viewer, const TMapEngine& engine);

// Draws the map as the camera sees it on a width x height viewer, leaving
// the hidden layers out, and shows the frame.
void DrawViewerFrame(TMapEngine& engine, const ViewedMap& map, const MapViewer& viewer, int width, int height);

}  // namespace kzm
