// The atlas of an import: one frame size for every picture the map draws,
// and each picture cut into frames of that size, every distinct frame once.
#pragma once

#include <cstdint>
#include <vector>

#include "interop/Atlas.h"
#include "interop/ImportPictures.h"
#include "interop/TiledImport.h"

namespace kzm::interop {

struct FrameSize {
    int Width = 0, Height = 0;
};

// The size most placements draw (uses[i] placements of pictures[i]), the
// larger on a tie; fallback when nothing is drawn.
FrameSize ChooseFrameSize(const std::vector<PictureKey>& pictures, const std::vector<std::int64_t>& uses,
                          FrameSize fallback);

// How each picture is cut (padded at its right and bottom): into
// cuts[i].Columns x cuts[i].Rows frames. Returns the tiles all placements
// make, throwing tooMany past maxTiles before anything is cut.
std::int64_t PlanCuts(const std::vector<PictureKey>& pictures, const std::vector<std::int64_t>& uses, FrameSize frame,
                      std::int64_t maxTiles, std::vector<ImportedTiles::Cut>& cuts, const TiledError& tooMany);

// Each picture's frames into the atlas, their indices into cuts[i].Frames;
// an animated tile's still gets frames of its own (Atlas::AddOwn).
void CutIntoAtlas(const std::vector<PictureKey>& pictures, FrameSize frame, std::vector<ImportedTiles::Cut>& cuts,
                  Atlas& atlas);

}  // namespace kzm::interop
