#include "render/PictureDiff.h"

#include <algorithm>
#include <limits>

namespace kzm {

namespace {

bool Near(const PixelBox& a, const PixelBox& b, std::int64_t gap)
{
    return a.Left <= b.Right + gap && b.Left <= a.Right + gap && a.Top <= b.Bottom + gap && b.Top <= a.Bottom + gap;
}

PixelBox Union(const PixelBox& a, const PixelBox& b)
{
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

std::int64_t Area(const PixelBox& box)
{
    return (box.Right - box.Left) * (box.Bottom - box.Top);
}

// Merges every pair within gap until none is left: a box that grows may
// reach one it did not before.
void MergeNear(std::vector<PixelBox>& boxes, std::int64_t gap)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                if (Near(boxes[i], boxes[j], gap)) {
                    boxes[i] = Union(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    --j;
                }
    }
}

// Merges the pair whose union adds the least area, until at most most are left.
void MergeDown(std::vector<PixelBox>& boxes, std::size_t most)
{
    while (boxes.size() > std::max<std::size_t>(most, 1)) {
        std::size_t bestI = 0, bestJ = 1;
        std::int64_t bestGrowth = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const std::int64_t growth = Area(Union(boxes[i], boxes[j])) - Area(boxes[i]) - Area(boxes[j]);
                if (growth < bestGrowth)
                    bestGrowth = growth, bestI = i, bestJ = j;
            }
        boxes[bestI] = Union(boxes[bestI], boxes[bestJ]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
}

}  // namespace

std::vector<PixelBox> MergeBoxes(std::vector<PixelBox> boxes, std::int64_t gap, std::size_t most)
{
    MergeNear(boxes, gap);
    MergeDown(boxes, most);
    std::sort(boxes.begin(), boxes.end(),
              [](const PixelBox& a, const PixelBox& b) { return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left; });
    return boxes;
}

PictureDiff::PictureDiff(int width, int gap) : Width(width), Gap(std::max(gap, 0)) {}

void PictureDiff::AddRow(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                         std::span<std::uint8_t> marked)
{
    std::int64_t runStart = -1;
    for (int x = 0; x < Width; ++x) {
        const std::uint8_t* a = first.data() + static_cast<std::size_t>(x) * 4;
        const std::uint8_t* b = second.data() + static_cast<std::size_t>(x) * 4;
        std::uint8_t* out = marked.data() + static_cast<std::size_t>(x) * 4;
        const bool changed = a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3];
        if (changed) {
            ++Changed;
            // Red over the second picture, opaque, so that a change to
            // nothing shows as well as a change to something.
            out[0] = static_cast<std::uint8_t>(255 - (255 - b[0]) * b[3] / 255 / 3);
            out[1] = static_cast<std::uint8_t>(b[1] * b[3] / 255 / 3);
            out[2] = static_cast<std::uint8_t>(b[2] * b[3] / 255 / 3);
            out[3] = 255;
            if (runStart < 0)
                runStart = x;
        } else {
            out[0] = static_cast<std::uint8_t>(b[0] / 3);
            out[1] = static_cast<std::uint8_t>(b[1] / 3);
            out[2] = static_cast<std::uint8_t>(b[2] / 3);
            out[3] = b[3];
            if (runStart >= 0) {
                AddRun(runStart, x);
                runStart = -1;
            }
        }
    }
    if (runStart >= 0)
        AddRun(runStart, Width);
    ++Row;
    CloseBoxesAbove(Row);
}

void PictureDiff::AddRun(std::int64_t left, std::int64_t right)
{
    const PixelBox run{left, Row, right, Row + 1};
    // The box the run before grew is the likeliest, and last.
    for (auto box = Open.rbegin(); box != Open.rend(); ++box)
        if (Near(*box, run, Gap)) {
            *box = Union(*box, run);
            return;
        }
    Open.push_back(run);
    if (Open.size() > kMaxOpenBoxes)
        MergeDown(Open, kMaxOpenBoxes / 2);
}

void PictureDiff::CloseBoxesAbove(std::int64_t row)
{
    // A box no run of the rows to come can reach is done.
    const auto done =
        std::stable_partition(Open.begin(), Open.end(), [&](const PixelBox& box) { return box.Bottom + Gap >= row; });
    Closed.insert(Closed.end(), done, Open.end());
    Open.erase(done, Open.end());
    if (Closed.size() > kMaxOpenBoxes) {
        MergeNear(Closed, Gap);
        MergeDown(Closed, kMaxOpenBoxes / 2);
    }
}

std::vector<PixelBox> PictureDiff::Boxes() const
{
    std::vector<PixelBox> all = Closed;
    all.insert(all.end(), Open.begin(), Open.end());
    return MergeBoxes(std::move(all), Gap, kMaxReportedBoxes);
}

}  // namespace kzm
