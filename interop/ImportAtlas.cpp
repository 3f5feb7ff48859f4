/*
 * Chooses one frame size for every drawn picture, cuts the pictures into atlas frames and spreads
 * those frames over tileset pictures. The steps run in order: ChooseFrameSize, then PlanCuts,
 * which sets each cut's Columns and Rows and counts tiles, then CutIntoAtlas, which needs those
 * counts to fill each cut's Frames, then PlaceOnPictures on the atlas's frame count.
 * AtlasPages::FrameIn later finds a frame on a given tileset, as its home or as a copy.
 */
#include "interop/ImportAtlas.h"

#include <algorithm>
#include <map>

namespace kzm::interop {

FrameSize ChooseFrameSize(const std::vector<PictureKey>& pictures, const std::vector<std::int64_t>& uses,
                          FrameSize fallback)
{
    // Uses are summed per drawn size; the std::map walks sizes in ascending (width, height) order,
    // which settles ties of equal count and equal area in favour of the first.
    std::map<std::pair<int, int>, std::int64_t> sizes;
    for (std::size_t index = 0; index < pictures.size(); ++index)
        sizes[{pictures[index].DrawnWidth(), pictures[index].DrawnHeight()}] += uses[index];
    FrameSize frame = fallback;
    std::int64_t best = 0;
    for (const auto& [size, count] : sizes)
        if (count > best ||
            (count == best && std::int64_t{size.first} * size.second > std::int64_t{frame.Width} * frame.Height)) {
            frame = {size.first, size.second};
            best = count;
        }
    return frame;
}

std::int64_t PlanCuts(const std::vector<PictureKey>& pictures, const std::vector<std::int64_t>& uses, FrameSize frame,
                      std::int64_t maxTiles, std::vector<ImportedTiles::Cut>& cuts, const TiledError& tooMany)
{
    std::int64_t tiles = 0;
    cuts.resize(pictures.size());
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        ImportedTiles::Cut& cut = cuts[index];
        // Ceiling division pads the last column: a picture 40 wide with frames 16 wide gives (40 +
        // 15) / 16 = 3 columns.
        cut.Columns = (pictures[index].DrawnWidth() + frame.Width - 1) / frame.Width;
        cut.Rows = (pictures[index].DrawnHeight() + frame.Height - 1) / frame.Height;
        tiles += uses[index] * cut.Columns * cut.Rows;
        // The running total is checked after each picture, so the throw comes before any pixel is
        // cut.
        if (tiles > maxTiles)
            throw tooMany;
    }
    return tiles;
}

void CutIntoAtlas(const std::vector<PictureKey>& pictures, FrameSize frame, std::vector<ImportedTiles::Cut>& cuts,
                  Atlas& atlas)
{
    // One cell buffer serves every frame; it is zeroed each time so the padding past a picture's
    // right and bottom edges is all zero bytes.
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(frame.Width) * frame.Height * 4);
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        const Pixels picture = Materialize(pictures[index]);
        ImportedTiles::Cut& cut = cuts[index];
        for (int row = 0; row < cut.Rows; ++row)
            for (int column = 0; column < cut.Columns; ++column) {
                std::fill(cell.begin(), cell.end(), 0);
                const int left = column * frame.Width, top = row * frame.Height;
                // Edge frames copy only what is left of the picture: 40 wide, column 2, left 32,
                // width 8.
                const int width = std::min(frame.Width, picture.Width - left);
                const int height = std::min(frame.Height, picture.Height - top);
                for (int y = 0; y < height; ++y)
                    std::copy_n(picture.Rgba.begin() +
                                    ((static_cast<std::ptrdiff_t>(top) + y) * picture.Width + left) * 4,
                                width * 4, cell.begin() + static_cast<std::ptrdiff_t>(y) * frame.Width * 4);
                // Animation >= 0 marks an animated still, whose frame must keep an index of its
                // own.
                cut.Frames.push_back(pictures[index].Animation >= 0 ? atlas.AddOwn(cell) : atlas.Add(cell));
            }
    }
}

std::int32_t AtlasPages::FrameIn(std::int32_t tileset, int frame) const
{
    const ImportedTiles::FrameHome& home = Homes[static_cast<std::size_t>(frame)];
    // A tileset other than the frame's home reads the copy it holds; at() throws std::out_of_range
    // if it holds none.
    return home.Tileset == tileset ? home.Frame : Copies[static_cast<std::size_t>(tileset)].at(frame);
}

AtlasPages PlaceOnPictures(int frameCount, int capacity, const std::vector<std::vector<int>>& groups)
{
    AtlasPages pages;
    // Tileset -1 marks a frame not yet placed.
    pages.Homes.assign(static_cast<std::size_t>(frameCount), {-1, 0});
    std::unordered_map<int, const std::vector<int>*> groupOf;  // by its still's frame
    for (const std::vector<int>& group : groups) {
        if (static_cast<std::int64_t>(group.size()) > capacity)
            throw TiledError("an animation of " + std::to_string(group.size() - 1) +
                             " frames does not fit one atlas of " + std::to_string(capacity) + " frames");
        // Groups are looked up by their still's frame; emplace keeps the first group given for a
        // frame.
        groupOf.emplace(group.front(), &group);
    }
    const auto startPicture = [&pages] {
        pages.Frames.emplace_back();
        pages.Copies.emplace_back();
    };
    // Puts the frame on the last picture unless it is there already.
    const auto put = [&pages](int frame) {
        const auto tileset = static_cast<std::int32_t>(pages.Frames.size() - 1);
        std::vector<int>& frames = pages.Frames.back();
        ImportedTiles::FrameHome& home = pages.Homes[static_cast<std::size_t>(frame)];
        // A frame already here, as home or copy, is not added twice; one homed on an earlier
        // picture becomes a copy on this one.
        if (home.Tileset == tileset || pages.Copies.back().contains(frame))
            return;
        const auto at = static_cast<std::int32_t>(frames.size());
        frames.push_back(frame);
        if (home.Tileset < 0)
            home = {tileset, at};
        else
            pages.Copies.back().emplace(frame, at);
    };
    startPicture();
    for (int frame = 0; frame < frameCount; ++frame) {
        // The walk is in frame order, but a group places frames ahead of it; those are skipped
        // when reached.
        if (pages.Homes[static_cast<std::size_t>(frame)].Tileset >= 0)
            continue;  // went with an animation before
        const auto found = groupOf.find(frame);
        if (found == groupOf.end()) {
            // A plain frame opens a new picture only when the last one is full.
            if (static_cast<int>(pages.Frames.back().size()) >= capacity)
                startPicture();
            put(frame);
            continue;
        }
        // The whole group on one picture: a new one when this one has too
        // little room left for the frames it does not hold yet.
        const std::vector<int>& group = *found->second;
        const auto tileset = static_cast<std::int32_t>(pages.Frames.size() - 1);
        // Members already on this picture need no room; members on earlier pictures do, as they
        // will be copied in.
        const auto missing = std::count_if(group.begin(), group.end(), [&](int member) {
            return pages.Homes[static_cast<std::size_t>(member)].Tileset != tileset &&
                   !pages.Copies.back().contains(member);
        });
        // With capacity 10, 8 frames held and 3 members missing, 11 > 10 opens a new picture;
        // members homed on the old one are then copied onto it.
        if (static_cast<std::int64_t>(pages.Frames.back().size()) + missing > capacity)
            startPicture();
        for (int member : group)
            put(member);
    }
    return pages;
}

}  // namespace kzm::interop
