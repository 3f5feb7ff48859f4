// Aiming the engine at a part of the map: which map pixels the engine culls
// and draws, and where on the display they land. The whole-map picture and
// the viewer both look at the map this way; the test bed's own view is the
// engine's viewport and scroll instead (render/TWorldMap.h).
//
// Nothing here is checked: a zoom that is not a finite number above 0 leaves
// the display without a view (draw/Display.h), so tiles land where the
// engine draws them.
#pragma once

#include "render/EngineSetUp.h"
#include "render/TMapEngine.h"

namespace kzm {

// The map point at the display's top-left corner and how large a map pixel
// is there.
struct Camera {
    double OriginX = 0.0;  // map pixels
    double OriginY = 0.0;
    double Zoom = 1.0;  // display pixels per map pixel

    // Puts the map point (x, y) at the centre of a width x height display,
    // then moves the camera the least that keeps the display within bounds
    // (map pixels, right and bottom excluded), so that nothing past the map's
    // edge shows; on an axis where the display sees more than bounds, bounds
    // is centred instead. The zoom stays.
    void Follow(double x, double y, int width, int height, const ViewRect& bounds);
};

// The map pixels a width x height display shows through the camera, out to
// those it shows only in part, clamped to the engine's 32-bit positions.
ViewRect AreaSeen(const Camera& camera, int width, int height);

// Aims the engine and the display at area of the map through the camera. The
// engine's viewport is the area, so its cull keeps the tiles near it, and its
// scroll takes the area's left-top corner back out, so that every tile is
// drawn at its own X and Y; the display's view then puts the camera's origin
// at the display's top-left corner, shiftY display rows higher for a band
// further down a taller picture.
void AimAt(TMapEngine& engine, const ViewRect& area, const Camera& camera, int shiftY = 0);

}  // namespace kzm
