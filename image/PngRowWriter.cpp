#include "image/PngRowWriter.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/ReplacingFile.h"
#include "core/WorkerPool.h"
#include "image/Image.h"
#include "image/internal/PngChunks.h"
#include "image/internal/SegmentedDeflate.h"

namespace kzm {

namespace {

// Rows go out unfiltered (filter byte 0): a map's picture repeats the same
// tile pixels along its rows, which deflate finds as they are; filtered, the
// repeats blur into differences. Measured on tile-map pictures, unfiltered
// rows pack smaller (12 MB instead of 19 for a 4096 x 4096 picture of a
// million random tiles) and skip the filter search.
constexpr std::uint8_t kNoFilter = 0;

// Rows are gathered into segments of about this many bytes, each deflated
// on its own (image/internal/SegmentedDeflate.h) by the workers.
constexpr std::size_t kSegmentBytes = std::size_t{1} << 20;
// Rows handed over and not yet written out, at most: enough for a band of a
// whole-map picture to compress while the next band is drawn.
constexpr std::size_t kMaxPendingBytes = std::size_t{40} << 20;

}  // namespace

// The rows of one picture on their way: gathered into segments, deflated by
// the workers, joined into one zlib stream and written as IDAT chunks, in
// file order.
struct PngRowWriter::Session {
    std::unique_ptr<ReplacingFile> Out;
    PngChunkWriter Png{[this](std::span<const std::uint8_t> bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), Out->Handle()) == bytes.size();
    }};
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t RowsWritten = 0;
    bool Alpha = false;
    bool Failed = false;
    bool Done = false;  // the file is complete and in place
    std::string Error;
    std::size_t SegmentRows = 1;
    std::vector<std::uint8_t> Rows;  // the segment being filled, filter bytes included
    // Segments in file order, deflated or not yet; their raw bytes.
    std::deque<std::future<DeflatedSegment>> Compressing;
    std::size_t PendingBytes = 0;
    ZlibJoin Join;
    // One worker fewer than the cores, so that the caller drawing the next
    // rows keeps a core of its own, and helps while it waits. Declared last:
    // its workers stop before the rest goes.
    WorkerPool Workers{WorkerPool::CoresBesideCaller()};

    // Without worker threads the segments are deflated as they are handed
    // over, and wait only until a few are ready to be written.
    std::size_t MaxPendingBytes() const { return Workers.ThreadCount() == 0 ? 4 * kSegmentBytes : kMaxPendingBytes; }

    void Fail(const std::string& why)
    {
        if (!Failed)
            Error = why;
        Failed = true;
    }

    // Hands the rows gathered so far to the workers.
    void Submit(bool last)
    {
        auto rows = std::make_shared<const std::vector<std::uint8_t>>(std::move(Rows));
        Rows = {};
        PendingBytes += rows->size();
        Compressing.push_back(Workers.Submit([rows, last] { return DeflateSegment(*rows, last); }));
    }

    // Writes the oldest segment as an IDAT chunk once it is deflated, which
    // this thread helps with meanwhile.
    bool WriteOldest(bool last)
    {
        std::future<DeflatedSegment>& oldest = Compressing.front();
        Workers.WaitHelping(oldest);
        DeflatedSegment segment = oldest.get();
        Compressing.pop_front();
        PendingBytes -= segment.RawBytes;
        return Png.Chunk("IDAT", Join.Next(segment, last));
    }
};

PngRowWriter::PngRowWriter(const std::filesystem::path& path, int width, int height, bool alpha)
    : State(std::make_unique<Session>())
{
    Session& s = *State;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        s.Fail("a PNG of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is out of range");
        return;
    }
    try {
        s.Out = std::make_unique<ReplacingFile>(path);
        s.Width = static_cast<std::uint32_t>(width);
        s.Height = static_cast<std::uint32_t>(height);
        s.Alpha = alpha;
        const std::size_t stride = 1 + static_cast<std::size_t>(width) * (alpha ? 4 : 3);
        s.SegmentRows = std::max<std::size_t>(1, kSegmentBytes / stride);
    } catch (...) {
        s.Fail("out of memory");
        return;
    }
    if (!s.Out->Handle()) {
        s.Fail("cannot create a file in the folder of " + s.Out->Target().string());
        return;
    }
    if (!s.Png.Begin(s.Width, s.Height, alpha))
        s.Fail("cannot write " + s.Out->Temporary().string());
}

PngRowWriter::~PngRowWriter() = default;

bool PngRowWriter::IsOpen() const
{
    return !State->Failed && !State->Done;
}

const std::string& PngRowWriter::Error() const
{
    return State->Error;
}

bool PngRowWriter::WriteRow(std::span<const std::uint8_t> rgba)
{
    Session& s = *State;
    if (s.Failed || s.Done)
        return false;
    if (s.RowsWritten >= s.Height) {
        s.Fail("more rows than the picture's height");
        return false;
    }
    if (rgba.size() < static_cast<std::size_t>(s.Width) * 4) {
        s.Fail("a row shorter than the picture's width");
        return false;
    }
    try {
        if (s.Rows.empty())
            s.Rows.reserve(s.SegmentRows * (1 + static_cast<std::size_t>(s.Width) * (s.Alpha ? 4 : 3)));
        s.Rows.push_back(kNoFilter);
        if (s.Alpha) {
            s.Rows.insert(s.Rows.end(), rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(s.Width) * 4);
        } else {
            for (std::size_t x = 0; x < s.Width; ++x)
                s.Rows.insert(s.Rows.end(), rgba.begin() + static_cast<std::ptrdiff_t>(x * 4),
                              rgba.begin() + static_cast<std::ptrdiff_t>(x * 4 + 3));
        }
        ++s.RowsWritten;
        const bool last = s.RowsWritten == s.Height;
        if (last || s.RowsWritten % s.SegmentRows == 0) {
            s.Submit(last);
            while (!s.Compressing.empty() && (last || s.PendingBytes > s.MaxPendingBytes()))
                if (!s.WriteOldest(last && s.Compressing.size() == 1)) {
                    s.Fail("cannot write " + s.Out->Temporary().string() + " (is the disk full?)");
                    return false;
                }
        }
    } catch (const std::exception&) {
        s.Fail("out of memory");
        return false;
    }
    return true;
}

bool PngRowWriter::Finish()
{
    Session& s = *State;
    if (s.Failed || s.Done)
        return false;
    if (s.RowsWritten != s.Height) {
        s.Fail("rows missing");
        return false;
    }
    if (!s.Png.End()) {
        s.Fail("cannot write " + s.Out->Temporary().string());
        return false;
    }
    std::string error;
    if (!s.Out->Commit(error)) {
        s.Fail(error);
        return false;
    }
    s.Done = true;
    return true;
}

}  // namespace kzm
