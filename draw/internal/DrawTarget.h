// What the drawing calls of draw/Display.h land on: the window of platform/
// or an offscreen display. Display.cpp works out where a frame lands; a
// target only puts pixels there.
//
// Internal to draw/ and platform/.
#pragma once

#include <span>

#include "draw/Display.h"
#include "image/Image.h"

namespace kzm {

// Whole target pixels.
struct PixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// A part of one frame drawn over a quad of the target.
struct QuadDraw {
    const Image* Source = nullptr;
    int Frame = 0;        // one whose pixels the image holds
    PixelRect Part;       // texels of the frame, in the frame's own order
    double X = 0, Y = 0;  // the quad in target pixels
    double Width = 0, Height = 0;
    bool FlipX = false;  // the part mirrored across, or down
    bool FlipY = false;
    int Blend = kBlendMask;  // kBlendSolid, kBlendMask or kBlendAlpha
    bool Linear = true;      // a stretched part's filter: linear, or the nearest texel
};

class DrawTarget {
public:
    virtual ~DrawTarget() = default;

    // Fills every pixel with the colour, alpha included.
    virtual void Clear(Colour colour) = 0;
    // The rectangles (within the target or partly off it) in the colour,
    // blended over what is there by its alpha.
    virtual void FillRects(std::span<const PixelRect> rects, Colour colour) = 0;
    virtual void DrawQuad(const QuadDraw& quad) = 0;
    // Shows what was drawn; sync 1 waits for the vertical retrace.
    virtual void Present(int sync) = 0;
    // Another target takes the drawing: a window closes itself.
    virtual void Replaced() {}

    int Width = 0;  // pixels; a resizable window's change with it
    int Height = 0;
};

// The target drawing goes to, or null when none is open.
DrawTarget* ActiveTarget();
// Makes the target the one drawing goes to, clears it to black and sets the
// drawing state to its defaults: masked blending, scale 1 x 1, no view,
// linear filtering. The target it replaces is told.
void ActivateTarget(DrawTarget* target);
// Drawing stops if the target was the one drawn to.
void DeactivateTarget(const DrawTarget* target);

}  // namespace kzm
