// Two pictures compared row by row: the count, the boxes and the marks.
#include "render/PictureDiff.h"

#include <vector>

#include <gtest/gtest.h>

namespace kzm {
namespace {

// Rows of a width x height picture where the pixels listed differ.
struct Pair {
    int Width, Height;
    std::vector<std::uint8_t> First, Second;
    Pair(int width, int height)
        : Width(width), Height(height), First(static_cast<std::size_t>(width) * height * 4, 10), Second(First)
    {}
    void Change(int x, int y) { Second[(static_cast<std::size_t>(y) * Width + x) * 4 + 1] = 200; }
    PictureDiff Compare(int gap, std::vector<std::uint8_t>* marked = nullptr) const
    {
        PictureDiff diff(Width, gap);
        const auto rowBytes = static_cast<std::size_t>(Width) * 4;
        std::vector<std::uint8_t> row(rowBytes);
        for (int y = 0; y < Height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * rowBytes;
            diff.AddRow(std::span(First).subspan(at, rowBytes), std::span(Second).subspan(at, rowBytes), row);
            if (marked)
                marked->insert(marked->end(), row.begin(), row.end());
        }
        return diff;
    }
};

TEST(PictureDiff, CountsChangedPixelsAndBoxesThemByDistance)
{
    Pair pair(100, 60);
    for (int x = 10; x < 14; ++x)
        pair.Change(x, 5);
    pair.Change(16, 7);  // within the gap of the first: one box
    pair.Change(80, 50);
    const PictureDiff diff = pair.Compare(4);
    EXPECT_EQ(diff.ChangedPixels(), 6);
    const std::vector<PixelBox> boxes = diff.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Left, 10);
    EXPECT_EQ(boxes[0].Top, 5);
    EXPECT_EQ(boxes[0].Right, 17);
    EXPECT_EQ(boxes[0].Bottom, 8);
    EXPECT_EQ(boxes[1].Left, 80);
    EXPECT_EQ(boxes[1].Bottom, 51);
}

TEST(PictureDiff, ScatteredChangesMergeIntoAFewBoxes)
{
    Pair pair(400, 400);
    for (int y = 0; y < 400; y += 9)
        for (int x = (y / 9) % 9; x < 400; x += 9)
            pair.Change(x, y);
    const PictureDiff diff = pair.Compare(1);
    const std::vector<PixelBox> boxes = diff.Boxes();
    EXPECT_LE(boxes.size(), kMaxReportedBoxes);
    // Every change lies in a box.
    for (int y = 0; y < 400; y += 9)
        for (int x = (y / 9) % 9; x < 400; x += 9) {
            bool inside = false;
            for (const PixelBox& box : boxes)
                inside = inside || (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom);
            EXPECT_TRUE(inside) << x << ", " << y;
        }
}

TEST(PictureDiff, MarksChangesAndDimsTheRest)
{
    Pair pair(2, 1);
    pair.Change(1, 0);
    std::vector<std::uint8_t> marked;
    const PictureDiff diff = pair.Compare(1, &marked);
    EXPECT_EQ(diff.ChangedPixels(), 1);
    EXPECT_EQ(marked[0], 10 / 3);  // unchanged: dimmed
    EXPECT_GT(marked[4], 200);     // changed: red over it
    EXPECT_LT(marked[5], marked[4]);
    EXPECT_EQ(marked[7], 255);
}

TEST(PictureDiff, EqualPicturesHaveNoBox)
{
    const PictureDiff diff = Pair(30, 30).Compare(2);
    EXPECT_EQ(diff.ChangedPixels(), 0);
    EXPECT_TRUE(diff.Boxes().empty());
    EXPECT_EQ(diff.Rows(), 30);
}

}  // namespace
}  // namespace kzm
