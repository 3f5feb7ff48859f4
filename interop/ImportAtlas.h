// The atlas of an import: one frame size for every picture the map draws,
// and each picture cut into frames of that size, every distinct frame once;
// when one picture cannot hold them all, the pictures they go on.
#pragma once

#include <cstdint>
#include <unordered_map>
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

// Which picture (tileset) each atlas frame goes on, and where on it. The
// frames go in order, picture after picture, at most capacity frames each.
// An animated still's frame and its animation's frames always share a
// picture, as the engine finds an animation's frames in its still's
// tileset: a frame another picture already holds is copied in.
struct AtlasPages {
    std::vector<ImportedTiles::FrameHome> Homes;  // by atlas frame: where its tiles find it
    std::vector<std::vector<int>> Frames;         // by tileset: the atlas frames its picture holds, in order
    std::vector<std::unordered_map<int, std::int32_t>> Copies;  // by tileset: frames copied in, and where

    // Where tileset holds atlas frame frame: its home or its copy there.
    std::int32_t FrameIn(std::int32_t tileset, int frame) const;
};

// groups: the atlas frames that must share a picture, an animated still's
// first. One picture in order when every frame fits it; TiledError for a
// group larger than a picture holds.
AtlasPages PlaceOnPictures(int frameCount, int capacity, const std::vector<std::vector<int>>& groups);

}  // namespace kzm::interop
