// LayerStack: tiles sharing a cell stack in tile layers as deep as the cell
// holds, objects go between them only where they cover them, and nothing
// lands under something it must cover.
#include "interop/LayerStack.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kzm::interop {
namespace {

// A grid of 3 x 1 cells of 10 pixels. A step is a tile in a cell, or an
// object from Left to Right (pixels; -1 to 11 tall, or within the rows).
struct Step {
    int Cell = -1;  // a tile; -1 for an object
    double Left = 0, Right = 0;
};
struct Case {
    std::string Name;
    std::vector<Step> Steps;
    std::vector<int> Landed;  // the layer each step lands in
    std::string Kinds;        // T for a tile layer, O for an object layer, bottom first
};

Step Tile(int cell)
{
    return {cell};
}
Step Object(double left, double right)
{
    return {-1, left, right};
}

class LayerStackCases : public ::testing::TestWithParam<Case> {};

TEST_P(LayerStackCases, EachTileLandsInTheLowestLayerThatKeepsItsOrder)
{
    const Case& c = GetParam();
    std::int64_t budget = kMaxMapCells;
    LayerStack stack(3, 1, 10, 10, budget);
    std::vector<int> landed;
    for (std::size_t i = 0; i < c.Steps.size(); ++i) {
        const Step& step = c.Steps[i];
        TiledObject object;
        object.Gid = static_cast<std::uint32_t>(i + 1);
        if (step.Cell >= 0)
            stack.AddTile(step.Cell, 0, object.Gid);
        else
            stack.AddObject(object, step.Left, 0, step.Right, 10);
        // Find where it went by its gid.
        for (std::size_t l = 0; l < stack.Layers().size(); ++l) {
            const StackedLayer& layer = stack.Layers()[l];
            for (const std::uint32_t gid : layer.Gids)
                if (gid == object.Gid)
                    landed.push_back(static_cast<int>(l));
            for (const TiledObject& o : layer.Objects)
                if (o.Gid == object.Gid)
                    landed.push_back(static_cast<int>(l));
        }
    }
    std::string kinds;
    for (const StackedLayer& layer : stack.Layers())
        kinds += layer.Tiles ? 'T' : 'O';
    EXPECT_EQ(landed, c.Landed);
    EXPECT_EQ(kinds, c.Kinds);
    // Objects keep their order within a layer.
    for (const StackedLayer& layer : stack.Layers())
        for (std::size_t i = 1; i < layer.Objects.size(); ++i)
            EXPECT_LT(layer.Objects[i - 1].Gid, layer.Objects[i].Gid);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LayerStackCases,
    ::testing::Values(
        Case{"DifferentCellsShareALayer", {Tile(0), Tile(1), Tile(2)}, {0, 0, 0}, "T"},
        Case{"OneCellStacks", {Tile(0), Tile(0), Tile(1), Tile(0), Tile(2)}, {0, 1, 0, 2, 0}, "TTT"},
        Case{"AnObjectBetweenTilesOfItsCell", {Tile(0), Object(0, 10), Tile(0), Tile(1)}, {0, 1, 2, 0}, "TOT"},
        // Far from the tiles, an object goes to the lowest object layer.
        Case{"AnObjectElsewhereGoesLow",
             {Tile(0), Object(0, 10), Tile(0), Tile(0), Object(20, 30)},
             {0, 1, 2, 3, 1},
             "TOTT"},
        // Touching a cell's edge is not covering it; half a pixel in is.
        Case{"TouchingIsNotCovering", {Tile(2), Object(10, 20), Tile(0)}, {0, 1, 0}, "TO"},
        Case{"HalfAPixelInCovers", {Tile(2), Object(9.5, 20), Tile(0)}, {0, 1, 2}, "TOT"},
        // Objects overlapping outside the grid keep their order there too.
        Case{"OutsideTheGrid", {Object(0, 10), Tile(0), Object(-20, 5), Object(-20, -10)}, {0, 1, 2, 2}, "OTO"}),
    [](const auto& info) { return info.param.Name; });

TEST(LayerStack, StackingPastTheCellBudgetIsAClearError)
{
    std::int64_t budget = 5;  // one layer of 3 cells, not two
    LayerStack stack(3, 1, 10, 10, budget);
    stack.AddTile(0, 0, 1);
    stack.AddTile(1, 0, 1);
    EXPECT_THROW(stack.AddTile(0, 0, 1), TiledError);
}

}  // namespace
}  // namespace kzm::interop
