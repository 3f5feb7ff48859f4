// A camera that follows a point and keeps the display within the map.
#include "render/Camera.h"

#include <gtest/gtest.h>

namespace kzm {
namespace {

TEST(CameraFollow, CentresThePointAndStaysWithinTheMap)
{
    // A 1000 x 600 map seen by a 200 x 100 display.
    const ViewRect map{0, 0, 1000, 600};
    const struct {
        const char* Name;
        double X, Y, Zoom;
        double OriginX, OriginY;
    } rows[] = {
        {"inside: centred", 500, 300, 1, 400, 250},
        {"near the top-left corner", 30, 10, 1, 0, 0},
        {"past the bottom-right corner", 5000, 900, 1, 800, 500},
        {"zoomed in twice: half as much seen", 990, 300, 2, 900, 275},
        {"zoomed out: the map narrower than the display is centred", 0, 300, 0.1, -500, -200},
    };
    for (const auto& row : rows) {
        Camera camera;
        camera.Zoom = row.Zoom;
        camera.Follow(row.X, row.Y, 200, 100, map);
        EXPECT_DOUBLE_EQ(camera.OriginX, row.OriginX) << row.Name;
        EXPECT_DOUBLE_EQ(camera.OriginY, row.OriginY) << row.Name;
        EXPECT_EQ(camera.Zoom, row.Zoom) << row.Name;
    }
}

// A map that does not start at 0, 0 (tiles at negative positions) keeps
// its own edges.
TEST(CameraFollow, KeepsToBoundsAnywhere)
{
    Camera camera;
    camera.Follow(-1000, 1000, 100, 100, ViewRect{-300, 50, 200, 400});
    EXPECT_DOUBLE_EQ(camera.OriginX, -300);
    EXPECT_DOUBLE_EQ(camera.OriginY, 300);
}

}  // namespace
}  // namespace kzm
