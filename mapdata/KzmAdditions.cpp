#include "mapdata/KzmAdditions.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "core/Print.h"
#include "core/Stream.h"
#include "mapdata/KzmParser.h"

namespace kzm {

namespace {

constexpr char kAnimationTag[4] = {'A', 'N', 'I', 'M'};

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

std::vector<std::uint8_t> AnimationChunk(const TileAnimations& animations)
{
    std::vector<std::uint8_t> out;
    PutInt32(out, static_cast<std::int32_t>(animations.All().size()));
    for (const TileAnimation& animation : animations.All()) {
        PutInt32(out, animation.TilesetId);
        PutInt32(out, animation.Frame);
        PutInt32(out, static_cast<std::int32_t>(animation.Frames.size()));
        for (const AnimationFrame& frame : animation.Frames) {
            PutInt32(out, frame.Frame);
            PutInt32(out, frame.DurationMs);
        }
    }
    return out;
}

// Reads the bytes of one block, refusing with the reason whatever breaks the
// layout or its bounds.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

    std::size_t Left() const { return Bytes.size() - At; }
    std::int32_t Int32(const char* what)
    {
        Need(4, what);
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= std::uint32_t{Bytes[At + i]} << (8 * i);
        At += 4;
        return static_cast<std::int32_t>(bits);
    }
    std::span<const std::uint8_t> Take(std::size_t count, const char* what)
    {
        Need(count, what);
        const auto taken = Bytes.subspan(At, count);
        At += count;
        return taken;
    }
    // A count of things of at least unit bytes each, within [0, most].
    std::int32_t Count(const char* what, std::int32_t most, std::size_t unit)
    {
        const std::int32_t count = Int32(what);
        if (count < 0 || count > most || static_cast<std::size_t>(count) > Left() / unit)
            throw std::runtime_error(std::string(what) + " " + std::to_string(count) +
                                     " is more than the additions hold or than " + std::to_string(most));
        return count;
    }

private:
    void Need(std::size_t count, const char* what) const
    {
        if (count > Left())
            throw std::runtime_error(std::string("the additions end inside ") + what);
    }
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
};

void ReadAnimations(Cursor chunk, TileAnimations& animations)
{
    const std::int32_t count = chunk.Count("an animation count", kMaxAnimations, 16);
    for (std::int32_t i = 0; i < count; ++i) {
        TileAnimation animation;
        animation.TilesetId = chunk.Int32("an animation's tileset Id");
        animation.Frame = chunk.Int32("an animation's frame");
        const std::int32_t frames = chunk.Count("a frame count", kMaxAnimationFrames, 8);
        if (frames == 0)
            throw std::runtime_error("an animation of no frames");
        animation.Frames.resize(static_cast<std::size_t>(frames));
        for (AnimationFrame& frame : animation.Frames) {
            frame.Frame = chunk.Int32("an animation frame");
            frame.DurationMs = chunk.Int32("a frame's duration");
            if (frame.DurationMs < 0)
                throw std::runtime_error("a frame's duration of " + std::to_string(frame.DurationMs) + " ms");
        }
        animations.Add(std::move(animation));
    }
    if (chunk.Left() != 0)
        throw std::runtime_error("the animations are followed by " + std::to_string(chunk.Left()) + " stray bytes");
}

}  // namespace

std::vector<std::uint8_t> EncodeKzmAdditions(const KzmAdditions& additions)
{
    std::vector<std::uint8_t> out;
    if (additions.Empty())
        return out;
    out.assign(std::begin(kKzmAdditionsMagic), std::end(kKzmAdditionsMagic));
    PutInt32(out, kKzmAdditionsVersion);
    const std::vector<std::uint8_t> animations = AnimationChunk(*additions.Animations);
    out.insert(out.end(), std::begin(kAnimationTag), std::end(kAnimationTag));
    PutInt32(out, static_cast<std::int32_t>(animations.size()));
    out.insert(out.end(), animations.begin(), animations.end());
    return out;
}

std::int64_t EncodedKzmAdditionsSize(const KzmAdditions& additions)
{
    if (additions.Empty())
        return 0;
    // Magic, version, the chunk's tag and length, its count of animations.
    std::int64_t size = sizeof kKzmAdditionsMagic + 4 + 4 + 4 + 4;
    for (const TileAnimation& animation : additions.Animations->All())
        size += 12 + 8 * static_cast<std::int64_t>(animation.Frames.size());
    return size;
}

std::optional<AdditionsRead> DecodeKzmAdditions(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < sizeof kKzmAdditionsMagic ||
        std::memcmp(bytes.data(), kKzmAdditionsMagic, sizeof kKzmAdditionsMagic) != 0)
        return std::nullopt;
    AdditionsRead read;
    try {
        if (static_cast<std::int64_t>(bytes.size()) > kMaxAdditionsBytes)
            throw std::runtime_error("larger than " + std::to_string(kMaxAdditionsBytes >> 20) + " MiB");
        Cursor block(bytes.subspan(sizeof kKzmAdditionsMagic));
        if (const std::int32_t version = block.Int32("the version"); version != kKzmAdditionsVersion)
            throw std::runtime_error("of version " + std::to_string(version) + ", which this reader does not know");
        while (block.Left() > 0) {
            const std::span<const std::uint8_t> tag = block.Take(4, "a chunk's tag");
            const std::int32_t length = block.Count("a chunk length", std::numeric_limits<std::int32_t>::max(), 1);
            const std::span<const std::uint8_t> chunk = block.Take(static_cast<std::size_t>(length), "a chunk");
            if (std::equal(tag.begin(), tag.end(), std::begin(kAnimationTag)))
                ReadAnimations(Cursor(chunk), *read.Additions.Animations);
        }
    } catch (const std::runtime_error& error) {
        return AdditionsRead{{}, std::string("the map's additions are refused: ") + error.what()};
    }
    return read;
}

std::optional<AdditionsRead> ReadKzmAdditions(const std::filesystem::path& path, std::int64_t sectionsEnd)
{
    std::error_code error;
    const auto length = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    std::ifstream file(path, std::ios::binary);
    if (error || !file)
        return AdditionsRead{{}, "the map's additions cannot be read: the file cannot be opened again"};
    if (sectionsEnd < 0 || sectionsEnd >= length)
        return std::nullopt;
    // One byte past the bound is enough to refuse a block that large.
    const std::int64_t size = std::min(length - sectionsEnd, kMaxAdditionsBytes + 1);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(sectionsEnd);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return DecodeKzmAdditions(bytes);
}

std::optional<AdditionsRead> ReadKzmAdditions(const String& path)
{
    KzmOutcome outcome;
    {
        const PrintLineCapture quiet(PrintLineCapture::Drop);
        KzmLevelHeader header;
        outcome = ParseKzm(path, header);
    }
    if (outcome.Errored)
        return AdditionsRead{{}, "the map's additions cannot be read: " + ToUtf8(outcome.FailureText)};
    return ReadKzmAdditions(path, outcome.SectionsEnd);
}

}  // namespace kzm
