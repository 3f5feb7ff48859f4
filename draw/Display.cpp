// The drawing state and the drawing calls: where each lands, worked out once
// for the window and the offscreen display alike.
#include "draw/Display.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "draw/internal/DrawTarget.h"
#include "draw/internal/ImageCaches.h"

namespace kzm {

namespace {

DrawTarget* Active = nullptr;
DrawSink* Sink = nullptr;

// The drawing state; a newly opened display resets it.
int BlendMode = kBlendMask;
float ScaleX = 1.0f;
float ScaleY = 1.0f;
std::optional<DisplayView> View;
bool Smoothing = true;

// After clipping, a quad longer than this in either direction is not drawn:
// one texel of such a frame alone would cover many screens, and a window's
// software renderer would build a temporary surface of the quad's full size.
constexpr double kMaxQuadSide = 16384.0;

// True when the frame lies wholly within the image's pixels.
bool ImageHasFrame(const Image& image, int frame)
{
    if (frame < 0 || frame >= image.FrameCount || image.FrameWidth <= 0 || image.FrameHeight <= 0 ||
        image.FrameWidth > kMaxImageSide || image.FrameHeight > kMaxImageSide)
        return false;
    const auto frameBytes =
        static_cast<std::uint64_t>(image.FrameWidth) * static_cast<std::uint64_t>(image.FrameHeight) * 4;
    return static_cast<std::uint64_t>(frame) + 1 <= image.Pixels.size() / frameBytes;
}

// One axis of a quad: where it lands on the target and which texels it shows.
struct Span {
    double Start;  // target pixels
    double Length;
    int First;  // texels of the frame, in the frame's own order
    int Count;
};

// A quad that reaches far past the target keeps only the texels that show,
// plus one on each side so that filtering at the target's edge still sees
// its neighbours. Quads that stay near the target are drawn as they are, so
// ordinary tiles land exactly where the unclipped draw puts them.
Span ClipSpan(double start, double length, int texels, bool flip, int limit)
{
    if (start >= -limit && start + length <= 2.0 * limit)
        return Span{start, length, 0, texels};
    const double perTexel = length / texels;
    const double from = (std::max(start, 0.0) - start) / perTexel;
    const double to = (std::min(start + length, static_cast<double>(limit)) - start) / perTexel;
    const int first = static_cast<int>(std::clamp(std::floor(from) - 1.0, 0.0, static_cast<double>(texels)));
    const int last = static_cast<int>(std::clamp(std::ceil(to) + 1.0, 0.0, static_cast<double>(texels)));
    // Texels counted from the quad's start run backwards through a mirrored
    // frame.
    return Span{start + first * perTexel, (last - first) * perTexel, flip ? texels - last : first, last - first};
}

}  // namespace

ImageCaches& CachesOf(const Image& image)
{
    auto* caches = dynamic_cast<ImageCaches*>(image.DisplayCache.get());
    if (!caches) {
        auto fresh = std::make_shared<ImageCaches>();
        caches = fresh.get();
        image.DisplayCache = std::move(fresh);
    }
    return *caches;
}

DrawTarget* ActiveTarget()
{
    return Active;
}

void ActivateTarget(DrawTarget* target)
{
    DrawTarget* previous = Active;
    Active = target;
    BlendMode = kBlendMask;
    ScaleX = 1.0f;
    ScaleY = 1.0f;
    View.reset();
    Smoothing = true;
    target->Clear(Colour{});
    if (previous && previous != target)
        previous->Replaced();
}

void DeactivateTarget(const DrawTarget* target)
{
    if (Active == target)
        Active = nullptr;
}

void PresentFrame(int sync)
{
    if (Active)
        Active->Present(sync);
}

void ClearFrame()
{
    if (!Active)
        return;
    Active->Clear(Colour{});
}

void SetBlendMode(int mode)
{
    // Modes this display has no use for blend like mode 3.
    BlendMode = (mode == kBlendSolid || mode == kBlendMask) ? mode : kBlendAlpha;
}

void SetDrawScale(float scaleX, float scaleY)
{
    if (Sink) {
        Sink->SetDrawScale(scaleX, scaleY);
        return;
    }
    ScaleX = scaleX;
    ScaleY = scaleY;
}

void SetDisplayView(const DisplayView& view)
{
    if (!(view.Zoom > 0.0) || !std::isfinite(view.Zoom) || !std::isfinite(view.OriginX) ||
        !std::isfinite(view.OriginY)) {
        View.reset();
        return;
    }
    View = view;
}

void ClearDisplayView()
{
    View.reset();
}

void SetDrawSmoothing(bool linear)
{
    Smoothing = linear;
}

DrawSink* SetDrawSink(DrawSink* sink)
{
    DrawSink* previous = Sink;
    Sink = sink;
    return previous;
}

namespace {

// The rectangle's edges on the display in whole pixels, each snapped down,
// through the view while one is set; false when nothing of it shows.
bool RectangleOnDisplay(float x, float y, float width, float height, PixelRect& out)
{
    if (!Active || !(width > 0 && height > 0) || !std::isfinite(x + width) || !std::isfinite(y + height))
        return false;
    double left = x, top = y, right = static_cast<double>(x) + width, bottom = static_cast<double>(y) + height;
    if (View) {
        left = (left - View->OriginX) * View->Zoom - View->ShiftX;
        right = (right - View->OriginX) * View->Zoom - View->ShiftX;
        top = (top - View->OriginY) * View->Zoom - View->ShiftY;
        bottom = (bottom - View->OriginY) * View->Zoom - View->ShiftY;
    }
    // Bounded before converting, each edge off the display kept off it (an
    // outline's side there must not land on the display's edge); the target
    // cuts the rest.
    const auto cut = [](double edge, int limit) {
        return std::clamp(std::floor(edge), -1.0, static_cast<double>(limit) + 1.0);
    };
    const double l = cut(left, Active->Width), r = cut(right, Active->Width);
    const double t = cut(top, Active->Height), b = cut(bottom, Active->Height);
    if (!(r > l && b > t) || r <= 0 || b <= 0 || l >= Active->Width || t >= Active->Height)
        return false;
    out = PixelRect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)};
    return true;
}

}  // namespace

void FillRectangle(float x, float y, float width, float height, Colour colour)
{
    PixelRect rect;
    if (RectangleOnDisplay(x, y, width, height, rect))
        Active->FillRects({&rect, 1}, colour);
}

void DrawRectangle(float x, float y, float width, float height, Colour colour)
{
    PixelRect area;
    if (!RectangleOnDisplay(x, y, width, height, area))
        return;
    // Top and bottom rows across the whole width, the sides between them.
    const PixelRect sides[4] = {{area.X, area.Y, area.Width, 1},
                                {area.X, area.Y + area.Height - 1, area.Width, 1},
                                {area.X, area.Y + 1, 1, area.Height - 2},
                                {area.X + area.Width - 1, area.Y + 1, 1, area.Height - 2}};
    std::size_t count = area.Height > 1 ? 2 : 1;
    if (area.Height > 2)
        count = area.Width > 1 ? 4 : 3;
    Active->FillRects({sides, count}, colour);
}

void DrawImageFrame(const Image* image, float x, float y, int frame)
{
    if (Sink) {
        Sink->DrawImageFrame(image, x, y, frame);
        return;
    }
    if (!Active || !image || !ImageHasFrame(*image, frame))
        return;

    // The quad in target pixels: frame size x scale from (x, y), reaching
    // left of (above) the position when the scale is negative.
    double width = static_cast<double>(image->FrameWidth) * std::fabs(ScaleX);
    double height = static_cast<double>(image->FrameHeight) * std::fabs(ScaleY);
    double left = ScaleX < 0 ? x - width : x;
    double top = ScaleY < 0 ? y - height : y;
    if (!(width > 0 && height > 0) || !std::isfinite(left + width) || !std::isfinite(top + height))
        return;  // a scale of 0 covers nothing; NaN and infinities neither
    if (View) {
        // Both edges snapped, then shifted by whole pixels: a band of a
        // picture gets the same pixels as the whole picture would.
        const double right = std::floor((left + width - View->OriginX) * View->Zoom) - View->ShiftX;
        const double bottom = std::floor((top + height - View->OriginY) * View->Zoom) - View->ShiftY;
        left = std::floor((left - View->OriginX) * View->Zoom) - View->ShiftX;
        top = std::floor((top - View->OriginY) * View->Zoom) - View->ShiftY;
        width = right - left;
        height = bottom - top;
        if (!(width > 0 && height > 0))
            return;  // zoomed out to less than a pixel
    }
    if (left >= Active->Width || left + width <= 0 || top >= Active->Height || top + height <= 0)
        return;  // wholly off the target

    const bool flipX = ScaleX < 0;
    const bool flipY = ScaleY < 0;
    const Span across = ClipSpan(left, width, image->FrameWidth, flipX, Active->Width);
    const Span down = ClipSpan(top, height, image->FrameHeight, flipY, Active->Height);
    if (across.Count <= 0 || down.Count <= 0 || across.Length > kMaxQuadSide || down.Length > kMaxQuadSide)
        return;
    Active->DrawQuad(QuadDraw{image, frame, PixelRect{across.First, down.First, across.Count, down.Count}, across.Start,
                              down.Start, across.Length, down.Length, flipX, flipY, BlendMode, Smoothing});
}

}  // namespace kzm
