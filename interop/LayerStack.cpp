#include "interop/LayerStack.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kzm::interop {

LayerStack::LayerStack(int columns, int rows, int cellWidth, int cellHeight, std::int64_t& cellBudget)
    : Columns(columns),
      Rows(rows),
      CellWidth(cellWidth),
      CellHeight(cellHeight),
      CellBudget(cellBudget),
      Top(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), -1)
{}

int LayerStack::NewLayer(bool tiles)
{
    const int index = static_cast<int>(Layers_.size());
    StackedLayer layer;
    layer.Tiles = tiles;
    if (tiles) {
        if (static_cast<std::int64_t>(Top.size()) > CellBudget)
            throw TiledError("the export would need more than " + std::to_string(kMaxMapCells) +
                             " tile layer cells (more tiles share a cell than a Tiled map can stack)");
        CellBudget -= static_cast<std::int64_t>(Top.size());
        layer.Gids.assign(Top.size(), 0);
        TileLayers.push_back(index);
    } else {
        ObjectLayers.push_back(index);
    }
    Layers_.push_back(std::move(layer));
    return index;
}

void LayerStack::AddTile(int column, int row, std::uint32_t gid)
{
    int& top =
        Top[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) + static_cast<std::size_t>(column)];
    const auto above = std::upper_bound(TileLayers.begin(), TileLayers.end(), top);
    const int index = above != TileLayers.end() ? *above : NewLayer(true);
    Layers_[static_cast<std::size_t>(index)].Gids[&top - Top.data()] = gid;
    top = index;
}

void LayerStack::AddObject(TiledObject object, double left, double top, double right, double bottom)
{
    // The cells the box reaches into (touching an edge is not covering), kept
    // within the grid; the part outside counts as one shared region.
    const auto first = [](double from, int side, int count) {
        return static_cast<int>(std::clamp(std::floor(from / side), 0.0, static_cast<double>(count)));
    };
    const auto last = [](double to, int side, int count) {
        return static_cast<int>(std::clamp(std::ceil(to / side), 0.0, static_cast<double>(count)));
    };
    const int column0 = first(left, CellWidth, Columns), column1 = last(right, CellWidth, Columns);
    const int row0 = first(top, CellHeight, Rows), row1 = last(bottom, CellHeight, Rows);
    const bool outside = !(left >= 0 && top >= 0 && right <= static_cast<double>(Columns) * CellWidth &&
                           bottom <= static_cast<double>(Rows) * CellHeight);
    int below = outside ? OutsideTop : -1;
    for (int row = row0; row < row1; ++row)
        for (int column = column0; column < column1; ++column)
            below = std::max(below, Top[static_cast<std::size_t>(row) * Columns + column]);
    // An object layer at `below` itself draws this object after its own.
    const auto at = std::lower_bound(ObjectLayers.begin(), ObjectLayers.end(), below);
    const int index = at != ObjectLayers.end() ? *at : NewLayer(false);
    Layers_[static_cast<std::size_t>(index)].Objects.push_back(std::move(object));
    for (int row = row0; row < row1; ++row)
        std::fill_n(Top.begin() + static_cast<std::ptrdiff_t>(row) * Columns + column0, column1 - column0, index);
    if (outside)
        OutsideTop = std::max(OutsideTop, index);
}

}  // namespace kzm::interop
