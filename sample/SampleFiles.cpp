#include "sample/SampleFiles.h"

#include <system_error>

#include "image/Image.h"
#include "mapdata/KzmWriter.h"
#include "sample/SampleArt.h"
#include "sample/SampleWorld.h"
#include "testbed/TestBedFiles.h"

namespace kzm::tool {

bool WriteSampleFiles(const std::filesystem::path& folder, std::ostream& out, std::ostream& err, const char* prefix)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        err << prefix << "cannot create " << folder.string() << ": " << error.message() << '\n';
        return false;
    }

    const Ref<TRKLevel> level = BuildSampleWorld();
    const std::filesystem::path map = folder / kTestBedMapFile;
    if (!WriteKzmFile(map.string(), *level)) {
        err << prefix << "cannot write " << map.string() << '\n';
        return false;
    }

    const Canvas tileset = DrawSampleTileset();
    const std::filesystem::path image = folder / kTestBedImageFile;
    // RGB, no alpha channel: black is the transparent colour.
    if (!SavePng(FromUtf8(image.string()), tileset.Width(), tileset.Height(), tileset.Rgba(), false)) {
        err << prefix << "cannot write " << image.string() << '\n';
        return false;
    }

    out << map.string() << ": " << level->GetDimensions()->GetColumns() << " x " << level->GetDimensions()->GetRows()
        << " cells, " << level->GetLayerCount() << " layers, " << level->TileCount() << " tiles\n"
        << image.string() << ": " << SampleFrameCount << " frames of " << kSampleFrameSize << " x " << kSampleFrameSize
        << '\n';
    return true;
}

}  // namespace kzm::tool
