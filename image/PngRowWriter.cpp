#include "image/PngRowWriter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <zlib.h>

#include "core/ReplacingFile.h"
#include "core/Threads.h"
#include "image/Image.h"

namespace kzm {

namespace {

// Deflate level: 1 to 9. Large pictures are mostly flat colour and repeats
// of the same tiles, which the fast levels already pack well; the slow ones
// cost several times the time for a few per cent.
constexpr int kCompressionLevel = 3;
// The zlib header of a stream at that level: deflate, 32 KiB window, "fast"
// compression, and the check bits that make it a multiple of 31.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x5E};
// Rows go out unfiltered (filter byte 0): a map's picture repeats the same
// tile pixels along its rows, which deflate finds as they are; filtered, the
// repeats blur into differences. Measured on tile-map pictures, unfiltered
// rows pack smaller (12 MB instead of 19 for a 4096 x 4096 picture of a
// million random tiles) and skip the filter search.
constexpr std::uint8_t kNoFilter = 0;

// The rows are deflated in segments of about this many bytes as independent
// streams that end byte-aligned without a final block and join into one, so
// that the picture compresses on every core. Each segment starts without the
// previous one's window, which costs well under one per cent on these
// pictures.
constexpr std::size_t kSegmentBytes = std::size_t{1} << 20;
// Rows handed over and not yet written out, at most: enough for a band of a
// whole-map picture to compress while the next band is drawn.
constexpr std::size_t kMaxPendingBytes = std::size_t{40} << 20;

struct Segment {
    std::vector<std::uint8_t> Deflated;
    uLong Adler = 1;
    std::size_t RawBytes = 0;
};

// One segment's rows as a raw deflate stream: ended by a sync flush (byte
// aligned, no final block) so that the next segment's stream can follow, or
// finished when it is the last.
Segment Deflate(const std::vector<std::uint8_t>& raw, bool last)
{
    Segment segment;
    segment.RawBytes = raw.size();
    segment.Adler = adler32(1, raw.data(), static_cast<uInt>(raw.size()));
    z_stream stream{};
    if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct End {
        z_stream& Stream;
        ~End() { deflateEnd(&Stream); }
    } end{stream};
    segment.Deflated.resize(deflateBound(&stream, static_cast<uLong>(raw.size())) + 64);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    for (;;) {
        const std::size_t used = stream.total_out;
        stream.next_out = segment.Deflated.data() + used;
        stream.avail_out = static_cast<uInt>(segment.Deflated.size() - used);
        const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (status == Z_STREAM_ERROR)
            throw std::runtime_error("deflate failed");
        const bool done = last ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0;
        if (done)
            break;
        segment.Deflated.resize(segment.Deflated.size() * 2);
    }
    segment.Deflated.resize(stream.total_out);
    return segment;
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                               static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

}  // namespace

struct PngRowWriter::Session {
    std::unique_ptr<ReplacingFile> Out;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t RowsWritten = 0;
    bool Alpha = false;
    bool Failed = false;
    bool Done = false;  // the file is complete and in place
    std::string Error;
    std::size_t SegmentRows = 1;
    std::vector<std::uint8_t> Rows;  // the segment being filled, filter bytes included
    // Segments in file order, compressed or not yet; their raw bytes.
    std::deque<std::future<Segment>> Compressing;
    std::size_t PendingBytes = 0;
    uLong Adler = 1;  // of every row written out so far
    bool FirstData = true;

    // Segments not yet started, oldest first, for the workers and for the
    // writer's own thread while it waits: one worker fewer than the cores,
    // so that the caller drawing the next rows keeps a core of its own, and
    // every core compresses while it waits.
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::packaged_task<Segment()>> Waiting;
    bool Stopping = false;
    std::vector<std::thread> Workers;

    ~Session()
    {
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Stopping = true;
        }
        Wake.notify_all();
        // A worker finishes the segment it holds; those not started are
        // dropped with their futures.
        for (std::thread& worker : Workers)
            worker.join();
    }

    // Without workers, the rows wait only until a few segments are ready to
    // be compressed here.
    std::size_t MaxPendingBytes() const { return Workers.empty() ? 4 * kSegmentBytes : kMaxPendingBytes; }

    void StartWorkers()
    {
        if (!kHaveThreads || !Workers.empty())
            return;
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned count = cores > 1 ? cores - 1 : 1;
        try {
            for (unsigned i = 0; i < count; ++i)
                Workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer workers, or none: the writer's thread compresses the rest.
        }
    }

    void Work()
    {
        for (;;) {
            std::packaged_task<Segment()> task;
            {
                std::unique_lock<std::mutex> hold(Lock);
                Wake.wait(hold, [this] { return Stopping || !Waiting.empty(); });
                if (Stopping)
                    return;
                task = std::move(Waiting.front());
                Waiting.pop_front();
            }
            task();
        }
    }

    // Compresses the oldest segment not yet started on this thread; false
    // when none waits.
    bool HelpOnce()
    {
        std::packaged_task<Segment()> task;
        {
            const std::lock_guard<std::mutex> hold(Lock);
            if (Waiting.empty())
                return false;
            task = std::move(Waiting.front());
            Waiting.pop_front();
        }
        task();
        return true;
    }

    void Fail(const std::string& why)
    {
        if (!Failed)
            Error = why;
        Failed = true;
    }

    // One chunk: length, type, data, and the CRC of type and data.
    bool Chunk(const char* type, const std::uint8_t* data, std::size_t size)
    {
        std::vector<std::uint8_t> head;
        PutBigEndian(head, static_cast<std::uint32_t>(size));
        head.insert(head.end(), type, type + 4);
        uLong crc = crc32(0, head.data() + 4, 4);
        if (size > 0)
            crc = crc32(crc, data, static_cast<uInt>(size));
        std::vector<std::uint8_t> tail;
        PutBigEndian(tail, static_cast<std::uint32_t>(crc));
        std::FILE* file = Out->Handle();
        return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
               (size == 0 || std::fwrite(data, 1, size, file) == size) &&
               std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
    }

    // Hands the rows gathered so far to the workers.
    void Submit(bool last)
    {
        auto rows = std::make_shared<const std::vector<std::uint8_t>>(std::move(Rows));
        Rows = {};
        PendingBytes += rows->size();
        std::packaged_task<Segment()> task([rows, last] { return Deflate(*rows, last); });
        Compressing.push_back(task.get_future());
        StartWorkers();
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Waiting.push_back(std::move(task));
        }
        Wake.notify_one();
    }

    // Writes the oldest segment as an IDAT chunk once compressed, the zlib
    // header before the first and the combined checksum after the last.
    bool WriteOldest(bool last)
    {
        std::future<Segment>& oldest = Compressing.front();
        while (oldest.wait_for(std::chrono::seconds(0)) != std::future_status::ready && HelpOnce()) {
        }
        Segment segment = oldest.get();
        Compressing.pop_front();
        PendingBytes -= segment.RawBytes;
        std::vector<std::uint8_t> data;
        data.reserve(segment.Deflated.size() + 6);
        if (FirstData)
            data.insert(data.end(), kZlibHeader, kZlibHeader + 2);
        FirstData = false;
        data.insert(data.end(), segment.Deflated.begin(), segment.Deflated.end());
        Adler = adler32_combine(Adler, segment.Adler, static_cast<z_off_t>(segment.RawBytes));
        if (last)
            PutBigEndian(data, static_cast<std::uint32_t>(Adler));
        return Chunk("IDAT", data.data(), data.size());
    }
};

PngRowWriter::PngRowWriter(const String& path, int width, int height, bool alpha) : State(std::make_unique<Session>())
{
    Session& s = *State;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        s.Fail("a PNG of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is out of range");
        return;
    }
    try {
        s.Out = std::make_unique<ReplacingFile>(std::filesystem::path(ToUtf8(ForwardSlashes(path))));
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
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, s.Width);
    PutBigEndian(header, s.Height);
    // 8 bits a sample, RGBA or RGB, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(alpha ? 6 : 2), 0, 0, 0});
    if (std::fwrite(kSignature, 1, sizeof kSignature, s.Out->Handle()) != sizeof kSignature ||
        !s.Chunk("IHDR", header.data(), header.size()))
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
    if (!s.Chunk("IEND", nullptr, 0)) {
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
