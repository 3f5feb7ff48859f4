// EncodePngBytes: a picture held whole, as one PNG.
//
// Every choice below is the one libpng's writer makes with its defaults, the
// writer this encoder replaced: the adaptive filter of each row, zlib's
// default level with the filtered strategy, a window no larger than the
// picture needs, and IDAT chunks of 8 KiB. So pictures written now are the
// very bytes written before, and a file written twice never differs.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "image/Image.h"
#include "image/internal/PngChunks.h"
#include "image/internal/PngCodec.h"

namespace kzm {

namespace {

enum FilterType : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// A byte's distance from 0, reading it as signed: what the choice of a
// filter adds up.
std::size_t Cost(std::uint8_t value)
{
    return static_cast<std::size_t>(std::abs(static_cast<std::int8_t>(value)));
}

int PaethPredictor(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters each row with the filter whose bytes cost the least, the earlier
// filter on a tie. A picture one row high leaves out the filters that look
// at the row above, one pixel wide those that look to the left; a picture of
// one pixel is not filtered at all.
class RowFilter {
public:
    RowFilter(std::size_t rowBytes, std::size_t pixelBytes, int width, int height)
        : RowBytes(rowBytes),
          PixelBytes(pixelBytes),
          UseSub(width > 1),
          UseUp(height > 1),
          UseAverageAndPaeth(width > 1 && height > 1),
          Above(rowBytes, 0),
          Best(rowBytes + 1),
          Trial(rowBytes + 1)
    {}

    // Whether any filter but none can be chosen (zlib is then told so).
    bool Filters() const { return UseSub || UseUp; }

    // The row filtered, its filter type first; good until the next call.
    // The row becomes the one above the next.
    std::span<const std::uint8_t> Filter(const std::uint8_t* row)
    {
        Best[0] = kNone;
        std::memcpy(Best.data() + 1, row, RowBytes);
        if (Filters()) {
            std::size_t least = 0;
            for (std::size_t i = 0; i < RowBytes; ++i)
                least += Cost(row[i]);
            if (UseSub)
                Try<kSub>(row, least);
            if (UseUp)
                Try<kUp>(row, least);
            if (UseAverageAndPaeth) {
                Try<kAverage>(row, least);
                Try<kPaeth>(row, least);
            }
        }
        std::memcpy(Above.data(), row, RowBytes);
        return Best;
    }

private:
    // Filters the row into Trial, and keeps it as Best when it costs less.
    // A filter stops as soon as it costs as much: it cannot be chosen then.
    template <FilterType kType>
    void Try(const std::uint8_t* row, std::size_t& least)
    {
        Trial[0] = kType;
        std::uint8_t* out = Trial.data() + 1;
        const std::uint8_t* above = Above.data();
        std::size_t cost = 0;
        // The first pixel has nothing to its left: a and c read as 0.
        for (std::size_t i = 0; i < PixelBytes; ++i) {
            out[i] = static_cast<std::uint8_t>(row[i] - Predict<kType>(0, above[i], 0));
            cost += Cost(out[i]);
        }
        for (std::size_t i = PixelBytes; i < RowBytes; ++i) {
            out[i] = static_cast<std::uint8_t>(row[i] -
                                               Predict<kType>(row[i - PixelBytes], above[i], above[i - PixelBytes]));
            cost += Cost(out[i]);
            if (cost >= least)
                return;
        }
        if (cost < least) {
            least = cost;
            std::swap(Best, Trial);
        }
    }

    // What the filter predicts from a (the byte to the left), b (the byte
    // above) and c (the byte above and to the left).
    template <FilterType kType>
    static int Predict(int a, int b, int c)
    {
        if constexpr (kType == kSub)
            return a;
        else if constexpr (kType == kUp)
            return b;
        else if constexpr (kType == kAverage)
            return (a + b) / 2;
        else
            return PaethPredictor(a, b, c);
    }

    std::size_t RowBytes;
    std::size_t PixelBytes;
    bool UseSub, UseUp, UseAverageAndPaeth;
    std::vector<std::uint8_t> Above;  // zeros above the first row
    std::vector<std::uint8_t> Best;
    std::vector<std::uint8_t> Trial;
};

// The filtered rows as one zlib stream in IDAT chunks of kChunkBytes.
class IdatWriter {
public:
    static constexpr std::size_t kChunkBytes = 8192;

    // rawBytes: the filtered rows' size in all; a stream of a small picture
    // gets a window just large enough, and says so in its header.
    IdatWriter(PngChunkWriter& png, std::uint64_t rawBytes, bool filtered) : Png(png), RawBytes(rawBytes)
    {
        int windowBits = 15;
        if (rawBytes <= 16384)
            for (std::uint64_t half = 1u << (windowBits - 1); rawBytes + 262 <= half; half >>= 1)
                --windowBits;
        Ready = deflateInit2(&Stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8,
                             filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~IdatWriter()
    {
        if (Ready)
            deflateEnd(&Stream);
    }
    IdatWriter(const IdatWriter&) = delete;
    IdatWriter& operator=(const IdatWriter&) = delete;

    [[nodiscard]] bool Add(std::span<const std::uint8_t> bytes) { return Ready && Deflate(bytes, Z_NO_FLUSH); }
    [[nodiscard]] bool Finish() { return Ready && Deflate({}, Z_FINISH); }

private:
    bool Deflate(std::span<const std::uint8_t> bytes, int flush)
    {
        Stream.next_in = const_cast<Bytef*>(bytes.data());
        Stream.avail_in = static_cast<uInt>(bytes.size());
        for (;;) {
            Stream.next_out = Buffer.data() + Used;
            Stream.avail_out = static_cast<uInt>(kChunkBytes - Used);
            const int status = deflate(&Stream, flush);
            if (status != Z_OK && status != Z_STREAM_END)
                return false;
            Used = kChunkBytes - Stream.avail_out;
            if (Used == kChunkBytes && !WriteChunk())
                return false;
            if (flush == Z_NO_FLUSH ? Stream.avail_in == 0 : status == Z_STREAM_END)
                return flush == Z_NO_FLUSH || Used == 0 || WriteChunk();
        }
    }

    bool WriteChunk()
    {
        if (First)
            NarrowWindowInHeader();
        First = false;
        const bool written = Png.Chunk("IDAT", std::span(Buffer).first(Used));
        Used = 0;
        return written;
    }

    // zlib's header names the window it was given; a picture smaller still
    // (by less than the 262 bytes zlib looks ahead) may name a smaller one,
    // which is all a reader needs.
    void NarrowWindowInHeader()
    {
        if (RawBytes > 16384 || (Buffer[0] & 0x0F) != 8 || (Buffer[0] & 0xF0) > 0x70)
            return;
        unsigned info = Buffer[0] >> 4;
        unsigned half = 1u << (info + 7);
        if (RawBytes > half)
            return;
        do {
            half >>= 1;
            --info;
        } while (info > 0 && RawBytes <= half);
        Buffer[0] = static_cast<std::uint8_t>((Buffer[0] & 0x0F) | info << 4);
        unsigned flags = Buffer[1] & 0xE0u;
        flags += 0x1F - ((static_cast<unsigned>(Buffer[0]) << 8) + flags) % 0x1F;
        Buffer[1] = static_cast<std::uint8_t>(flags);
    }

    PngChunkWriter& Png;
    std::uint64_t RawBytes;
    z_stream Stream{};
    bool Ready = false;
    bool First = true;
    std::array<std::uint8_t, kChunkBytes> Buffer{};
    std::size_t Used = 0;
};

// The filtered rows' size, as far as the window depends on it: rows of 32 KiB
// or more, or 32,768 rows or more, make a picture large whatever the product.
std::uint64_t RawBytes(std::size_t rowBytes, int height)
{
    if (rowBytes < 32768 && height < 32768)
        return static_cast<std::uint64_t>(rowBytes + 1) * static_cast<std::uint64_t>(height);
    return 0xFFFFFFFFu;
}

}  // namespace

std::vector<std::uint8_t> EncodePngBytes(int width, int height, int channels, std::span<const std::uint8_t> pixels)
{
    try {
        if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
            (channels != 3 && channels != 4))
            return {};
        const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
        if (pixels.size() < rowBytes * static_cast<std::size_t>(height))
            return {};
        std::vector<std::uint8_t> out;
        PngChunkWriter png([&out](std::span<const std::uint8_t> bytes) {
            out.insert(out.end(), bytes.begin(), bytes.end());
            return true;
        });
        if (!png.Begin(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), channels == 4))
            return {};
        RowFilter filter(rowBytes, static_cast<std::size_t>(channels), width, height);
        IdatWriter idat(png, RawBytes(rowBytes, height), filter.Filters());
        for (int y = 0; y < height; ++y)
            if (!idat.Add(filter.Filter(pixels.data() + static_cast<std::size_t>(y) * rowBytes)))
                return {};
        if (!idat.Finish() || !png.End())
            return {};
        return out;
    } catch (...) {
        return {};
    }
}

}  // namespace kzm
