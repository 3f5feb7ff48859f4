#include "render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "draw/Display.h"

namespace kzm {

namespace {

std::int32_t ToInt32(double value)
{
    return static_cast<std::int32_t>(
        std::clamp<double>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The scroll that takes a viewport edge back out; the edge at the lowest
// position wraps onto itself, as the engine's 32-bit sums do.
std::int32_t Negated(std::int32_t edge)
{
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(edge));
}

// The origin on one axis that puts centre in the middle of a display seeing
// seen map pixels, kept within first to last (excluded).
double FollowAxis(double centre, double seen, double first, double last)
{
    if (seen >= last - first)
        return first - (seen - (last - first)) / 2.0;
    return std::clamp(centre - seen / 2.0, first, last - seen);
}

}  // namespace

void Camera::Follow(double x, double y, int width, int height, const ViewRect& bounds)
{
    OriginX = FollowAxis(x, width / Zoom, bounds.Left, bounds.Right);
    OriginY = FollowAxis(y, height / Zoom, bounds.Top, bounds.Bottom);
}

ViewRect AreaSeen(const Camera& camera, int width, int height)
{
    return ViewRect{ToInt32(std::floor(camera.OriginX)), ToInt32(std::floor(camera.OriginY)),
                    ToInt32(std::ceil(camera.OriginX + width / camera.Zoom)),
                    ToInt32(std::ceil(camera.OriginY + height / camera.Zoom))};
}

void AimAt(TMapEngine& engine, const ViewRect& area, const Camera& camera, int shiftY)
{
    engine.SetViewport(area.Left, area.Top, area.Right, area.Bottom);
    engine.SetScrollX(Negated(area.Left));
    engine.SetScrollY(Negated(area.Top));
    SetDisplayView(DisplayView{camera.Zoom, camera.OriginX, camera.OriginY, 0, shiftY});
}

}  // namespace kzm
