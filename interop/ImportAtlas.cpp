#include "interop/ImportAtlas.h"

#include <algorithm>
#include <map>

namespace kzm::interop {

FrameSize ChooseFrameSize(const std::vector<PictureKey>& pictures, const std::vector<std::int64_t>& uses,
                          FrameSize fallback)
{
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
        cut.Columns = (pictures[index].DrawnWidth() + frame.Width - 1) / frame.Width;
        cut.Rows = (pictures[index].DrawnHeight() + frame.Height - 1) / frame.Height;
        tiles += uses[index] * cut.Columns * cut.Rows;
        if (tiles > maxTiles)
            throw tooMany;
    }
    return tiles;
}

void CutIntoAtlas(const std::vector<PictureKey>& pictures, FrameSize frame, std::vector<ImportedTiles::Cut>& cuts,
                  Atlas& atlas)
{
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(frame.Width) * frame.Height * 4);
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        const Pixels picture = Materialize(pictures[index]);
        ImportedTiles::Cut& cut = cuts[index];
        for (int row = 0; row < cut.Rows; ++row)
            for (int column = 0; column < cut.Columns; ++column) {
                std::fill(cell.begin(), cell.end(), 0);
                const int left = column * frame.Width, top = row * frame.Height;
                const int width = std::min(frame.Width, picture.Width - left);
                const int height = std::min(frame.Height, picture.Height - top);
                for (int y = 0; y < height; ++y)
                    std::copy_n(picture.Rgba.begin() +
                                    ((static_cast<std::ptrdiff_t>(top) + y) * picture.Width + left) * 4,
                                width * 4, cell.begin() + static_cast<std::ptrdiff_t>(y) * frame.Width * 4);
                cut.Frames.push_back(pictures[index].Animation >= 0 ? atlas.AddOwn(cell) : atlas.Add(cell));
            }
    }
}

}  // namespace kzm::interop
