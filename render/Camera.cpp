#include "render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Display.h"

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

}  // namespace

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
