// The Tiled importer on arbitrary TMX or TMJ text (a first '<' makes it XML):
// every input ends in a map or a TiledError, never a crash, a hang or memory
// beyond the importer's bounds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Print.h"
#include "fuzz/FuzzSupport.h"
#include "image/Image.h"
#include "interop/TiledImport.h"
#include "interop/TiledMap.h"
#include "mapdata/KzmAdditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kzm::PrintLineCapture quiet(kzm::PrintLineCapture::Drop);
    std::size_t first = 0;
    while (first < size && (data[first] == ' ' || data[first] == '\n' || data[first] == '\r' || data[first] == '\t'))
        ++first;
    const bool xml = first < size && data[first] == '<';
    const std::string path = kzm::fuzz::ScratchFile(data, size, xml ? ".tmx" : ".tmj");
    // A tileset picture beside the map, named as the seeds name it, so that
    // inputs reach the atlas and not only the missing-image error.
    static const bool picture = [&] {
        std::vector<std::uint8_t> rgba(64 * 32 * 4);
        for (std::size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
        const auto folder = std::filesystem::path(path).parent_path();
        return kzm::SavePng(kzm::FromUtf8((folder / "tiles.png").string()), 64, 32, rgba, true);
    }();
    if (!picture)
        std::abort();  // without it every input would stop at the missing picture
    try {
        const kzm::interop::TiledMap map = kzm::interop::ReadTiledMap(path);
        const kzm::interop::ImportResult result = kzm::interop::ImportTiledMap(map);
        if (!result.Level || result.Atlases.empty())
            __builtin_trap();  // an import either fails or gives a level and its atlases
        for (const kzm::interop::AtlasPicture& atlas : result.Atlases)
            if (atlas.Rgba.size() != static_cast<std::size_t>(atlas.Width) * static_cast<std::size_t>(atlas.Height) * 4)
                __builtin_trap();  // each atlas whole
        std::int64_t tiles = 0;
        result.Tiles.ForEach([&tiles](const kzm::TRKTile&) { ++tiles; });
        if (tiles != result.Tiles.Count)
            __builtin_trap();  // the tiles made are the tiles counted
        // The animations stay within the atlas and within what the map's
        // additions carry: the reader takes back every one.
        for (const kzm::TileAnimation& animation : result.Animations->All()) {
            if (animation.TilesetId < 0 || static_cast<std::size_t>(animation.TilesetId) >= result.Atlases.size())
                __builtin_trap();
            const kzm::interop::AtlasPicture& atlas = result.Atlases[static_cast<std::size_t>(animation.TilesetId)];
            const std::int64_t frames =
                std::int64_t{atlas.Width / result.Tiles.FrameWidth} * (atlas.Height / result.Tiles.FrameHeight);
            const auto inside = [frames](std::int32_t frame) { return frame >= 0 && frame < frames; };
            if (!inside(animation.Frame) || animation.Frames.empty())
                __builtin_trap();
            for (const kzm::AnimationFrame& frame : animation.Frames)
                if (!inside(frame.Frame) || frame.DurationMs < 0)
                    __builtin_trap();
        }
        const auto again = kzm::DecodeKzmAdditions(kzm::EncodeKzmAdditions({result.Animations}));
        if (!result.Animations->Empty() &&
            (!again || !again->Failure.empty() ||
             again->Additions.Animations->All().size() != result.Animations->All().size()))
            __builtin_trap();
    } catch (const kzm::interop::TiledError&) {
    }
    return 0;
}
