/*
 * Makes the large benchmark map and measures the process's memory. WriteBigMap streams the file
 * through the map writer in chunks. BigMapFile writes each tile count once per process into a
 * scratch folder that is made on first use and removed at exit. EngineOnBigMap reads that file
 * back, checks its tile count and sets an engine up on it. The memory readers parse Linux's
 * /proc/self files and answer 0 when the line they want is absent.
 */
#include "bench/BenchMaps.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/Print.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/KzmWriter.h"
#include "mapdata/TKZMReader.h"
#include "render/EngineSetUp.h"
#include "render/ScrollOffsets.h"
#include "testbed/TestBedFiles.h"
#include "testbed/TestBedView.h"

namespace kzm::bench {

namespace {

// A folder of our own under the system's temporary folder, removed when the
// program ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device random;
        std::ostringstream name;
        name << "kzm-bench-" << std::hex << random() << random();
        Path = std::filesystem::temp_directory_path() / name.str();
        std::filesystem::create_directories(Path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};

ScratchFolder& Scratch()
{
    // Made only on first use, so a run that never asks for a scratch file creates no folder; as a
    // function-local static it is destroyed, and the folder removed, at normal exit.
    static ScratchFolder folder;
    return folder;
}

}  // namespace

// Section by section of the byte writer, a few thousand tiles at a time, so
// that making the file leaves no large heap behind it.
Ref<TileAnimations> BigMapAnimations()
{
    auto animations = std::make_shared<TileAnimations>();
    // One entry per frame from 0 to 63, with the modulo wrapping late frames back to the start:
    // frame 63 shows 63, 0 and 6 in turn.
    for (std::int32_t frame = 0; frame < 64; ++frame)
        animations->Add({0, frame, {{frame, 100}, {(frame + 1) % 64, 150}, {(frame + 7) % 64, 200}}});
    return animations;
}

void WriteBigMap(const std::string& path, int tiles, int columns, bool animated)
{
    // Cells round up, so a partial last cell still counts: 1,000,000 tiles make 250,000 cells, 500
    // columns and 500 rows, a map 16,000 pixels square; 10 tiles make 3 cells, 2 columns and 2
    // rows.
    const int cells = (tiles + kBigMapLayers - 1) / kBigMapLayers;
    if (columns <= 0)
        columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells)))));

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Writes what the writer holds and empties it, so the writer never keeps more than one chunk
    // of the file.
    auto flush = [&out](KzmByteWriter& writer) {
        out.write(reinterpret_cast<const char*>(writer.Bytes.data()),
                  static_cast<std::streamsize>(writer.Bytes.size()));
        writer.Bytes.clear();
    };

    KzmByteWriter writer;
    TRKMapDimensions dimensions;
    dimensions.Name = u"Bench";
    dimensions.Columns = columns;
    dimensions.Rows = (cells + columns - 1) / columns;
    dimensions.TileWidth = dimensions.TileHeight = kTileSize;
    dimensions.LayerCount = kBigMapLayers;
    TRKTileset tileset;
    tileset.ImagePath = FromUtf8(kTestBedImageFile);
    tileset.Id = 0;
    tileset.FrameWidth = tileset.FrameHeight = kTileSize;
    // The 1 comes before the single tileset and tiles comes before the tile records, so it must
    // equal the number of tiles the loop below writes.
    writer.Header().Dimensions(dimensions).Int32(1).Tileset(tileset).Int32(tiles);
    flush(writer);

    TRKTile tile;
    tile.Width = tile.Height = kTileSize;
    tile.ScaleX = tile.ScaleY = 1.0f;
    for (int i = 0; i < tiles; ++i) {
        const int cell = i / kBigMapLayers;
        tile.X = (cell % columns) * kTileSize;
        tile.Y = (cell / columns) * kTileSize;
        // Adding the cell index rotates the layers: cell 1 holds tiles 4 to 7 on layers 1, 2, 3
        // and 0, so tile 5 sits at (32, 0) on layer 2 with frame 3.
        tile.Layer = (i + cell) % kBigMapLayers;
        tile.Frame = (cell + tile.Layer) % 64;
        tile.PropC = i;
        writer.Tile(tile);
        if (writer.Bytes.size() >= 256 * 1024)
            flush(writer);
    }
    flush(writer);
    if (animated) {
        KzmAdditions additions;
        additions.Animations = BigMapAnimations();
        const std::vector<std::uint8_t> bytes = EncodeKzmAdditions(additions);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A stream that failed to open stays failed through every write, so a path that cannot be
    // opened also ends here.
    if (!out.flush())
        throw std::runtime_error("cannot write the benchmark map " + path);
}

const std::string& BigMapFile(int tiles)
{
    // Keyed by tile count; references into a std::map stay valid as later counts are added, so the
    // returned path outlives the call.
    static std::map<int, std::string> made;
    auto found = made.find(tiles);
    if (found != made.end())
        return found->second;
    const std::string path = (Scratch().Path / ("map-" + std::to_string(tiles) + ".kzm")).string();
    // Written before it is recorded, so a write that throws caches nothing and a later call tries
    // again.
    WriteBigMap(path, tiles);
    return made.emplace(tiles, path).first->second;
}

std::string ScratchFile(const std::string& name)
{
    return (Scratch().Path / name).string();
}

std::int64_t FileBytes(const std::string& path)
{
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

Ref<Image> FramesOnlyImage()
{
    auto image = std::make_shared<Image>();
    image->Width = image->Height = 8 * kTileSize;
    image->FrameWidth = image->FrameHeight = kTileSize;
    image->FrameCount = 64;
    return image;
}

Ref<TMapEngine> EngineOnBigMap(int tiles)
{
    const PrintLineCapture quiet(PrintLineCapture::Drop);
    const Ref<TRespReadKZM> result = TKZMReader::Read(FromUtf8(BigMapFile(tiles)));
    const Ref<TRKLevel> level = result->GetLevel();
    if (result->GetErrored() || !level || level->TileCount() != tiles)
        throw std::runtime_error("the benchmark map did not read back");
    auto engine = std::make_shared<TMapEngine>();
    SetUpEngine(*engine, *level, kTestBedView);
    engine->SetScrollX(kStartScrollX);
    engine->SetScrollY(kStartScrollY);
    for (const auto& entry : level->GetTilesets()->Entries())
        if (auto* tileset = As<TRKTileset>(entry))
            tileset->Image = FramesOnlyImage();
    return engine;
}

std::int64_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    // Writing 5 to clear_refs asks Linux to reset the peak resident size to the current one.
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::int64_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            std::int64_t kibibytes = 0;
            // A line that does not parse leaves 0, which callers read as unknown.
            fields >> kibibytes;
            return kibibytes * 1024;
        }
    }
    return 0;
}

}  // namespace kzm::bench
