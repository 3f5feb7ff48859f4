// The Tiled layers that one .kzm layer becomes, filled one tile at a time in
// the engine's draw order.
//
// Tiled draws its layers one after another, and within a tile layer one tile
// a cell. Grid tiles in different cells never cover each other, so only the
// tiles that share a cell need separate tile layers: a tile lands in the
// lowest tile layer above everything drawn before it in its cell, and a map
// needs as many tile layers as its deepest cell holds tiles. A tile object
// lands in the lowest object layer that draws after every tile it covers
// (objects in one layer keep their order), and a tile after it covering the
// same cells lands above it. The result draws every overlapping pair in the
// order the engine draws it, whatever order the tiles come in, so a stream of
// tiles can be stacked without holding more than the layers themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "interop/TiledMap.h"

namespace kzm::interop {

struct StackedLayer {
    bool Tiles = true;
    std::vector<std::uint32_t> Gids;   // tile layers: columns x rows, row after row
    std::vector<TiledObject> Objects;  // object layers, in draw order
};

class LayerStack {
public:
    // cellBudget: the tile layer cells every stack of one export may still
    // allocate together; a stack that would need more throws TiledError.
    LayerStack(int columns, int rows, int cellWidth, int cellHeight, std::int64_t& cellBudget);

    // A tile exactly on the cell at (column, row), which must be in the grid.
    void AddTile(int column, int row, std::uint32_t gid);
    // A tile object covering the map pixels from (left, top) to (right, bottom).
    void AddObject(TiledObject object, double left, double top, double right, double bottom);

    // The layers, bottom first.
    std::vector<StackedLayer>& Layers() { return Layers_; }

private:
    int Columns, Rows, CellWidth, CellHeight;
    std::int64_t& CellBudget;
    std::vector<StackedLayer> Layers_;
    std::vector<int> TileLayers, ObjectLayers;  // indices into Layers_, ascending
    std::vector<int> Top;                       // per cell: the highest layer drawing over it, -1 for none
    int OutsideTop = -1;                        // the highest layer of an object reaching outside the grid

    int NewLayer(bool tiles);
};

}  // namespace kzm::interop
