/*
 * Draws one test-bed frame by setting alpha blending before the world map draws.
 */
#include "testbed/TestBedView.h"

#include "draw/Display.h"
#include "render/TWorldMap.h"

namespace kzm {

void DrawTestBedFrame(TWorldMap& world)
{
    SetBlendMode(kBlendAlpha);
    world.Draw();
}

}  // namespace kzm
