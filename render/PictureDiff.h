// Two pictures of one size compared row by row: how many pixels differ,
// where (gathered into a few boxes), and a picture of the second with the
// changed pixels marked and the rest dimmed, for a reviewer's eye.
//
// Rows come in one at a time, top first, so pictures of any size compare in
// the memory of a row and the boxes: boxes close to each other are merged,
// and never more than kMaxOpenBoxes are kept, however scattered the changes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kzm {

// A rectangle of picture pixels: left and top inclusive, right and bottom not.
struct PixelBox {
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The boxes reported at the most; more are merged, the pair that grows least first.
constexpr std::size_t kMaxReportedBoxes = 16;
// Boxes kept while rows arrive, before they are merged down.
constexpr std::size_t kMaxOpenBoxes = 256;

class PictureDiff {
public:
    // width: pixels in a row. Changes closer than gap pixels (in either
    // direction) end in one box.
    PictureDiff(int width, int gap);

    // The next row of each picture (width x 4 bytes of RGBA), and where the
    // marked row goes (the same size): changed pixels red over the second
    // picture's, unchanged ones the second's, dimmed.
    void AddRow(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                std::span<std::uint8_t> marked);

    std::int64_t ChangedPixels() const { return Changed; }
    std::int64_t Rows() const { return Row; }
    // The changed areas, at most kMaxReportedBoxes, top to bottom.
    std::vector<PixelBox> Boxes() const;

private:
    void AddRun(std::int64_t left, std::int64_t right);
    void CloseBoxesAbove(std::int64_t row);

    int Width;
    int Gap;
    std::int64_t Row = 0;
    std::int64_t Changed = 0;
    std::vector<PixelBox> Open;    // may still grow with the rows to come
    std::vector<PixelBox> Closed;  // done
};

// Merges boxes that lie within gap of each other until none do, then the
// pair whose union is the smallest until at most most are left.
std::vector<PixelBox> MergeBoxes(std::vector<PixelBox> boxes, std::int64_t gap, std::size_t most);

}  // namespace kzm
