#include "image/internal/SegmentedDeflate.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include <zlib.h>

#include "core/ByteOrder.h"

namespace kzm {

namespace {

// Deflate level: 1 to 9. Large pictures are mostly flat colour and repeats
// of the same tiles, which the fast levels already pack well; the slow ones
// cost several times the time for a few per cent.
constexpr int kCompressionLevel = 3;
// The zlib header of a stream at that level: deflate, 32 KiB window, "fast"
// compression, and the check bits that make it a multiple of 31.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x5E};

}  // namespace

DeflatedSegment DeflateSegment(std::span<const std::uint8_t> raw, bool last)
{
    DeflatedSegment segment;
    segment.RawBytes = raw.size();
    segment.Adler = static_cast<std::uint32_t>(adler32(1, raw.data(), static_cast<uInt>(raw.size())));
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

std::vector<std::uint8_t> ZlibJoin::Next(const DeflatedSegment& segment, bool last)
{
    const std::size_t head = First ? sizeof kZlibHeader : 0;
    std::vector<std::uint8_t> bytes(head + segment.Deflated.size() + (last ? 4 : 0));
    std::copy_n(kZlibHeader, head, bytes.begin());
    std::copy(segment.Deflated.begin(), segment.Deflated.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
    First = false;
    Adler = static_cast<std::uint32_t>(adler32_combine(Adler, segment.Adler, static_cast<z_off_t>(segment.RawBytes)));
    if (last)
        StoreBig32(bytes.data() + bytes.size() - 4, Adler);
    return bytes;
}

}  // namespace kzm
