#include "tools/Options.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "interop/Atlas.h"
#include "mapdata/TRKTileset.h"
#include "testbed/TestBedFiles.h"

namespace kzm::tool {

std::vector<std::int32_t> ParseIntegers(const std::string& option, const std::string& text, std::size_t count,
                                        const std::string& shape)
{
    std::vector<std::int32_t> values;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (values.size() < count) {
        std::int32_t value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc{})
            break;
        values.push_back(value);
        at = next;
        if (values.size() < count) {
            if (at == end || *at != ',')
                break;
            ++at;
        }
    }
    if (values.size() != count || at != end)
        throw CLI::ValidationError(option, "expected " + shape + ", got '" + text + "'");
    return values;
}

void AddIntegersOption(CLI::App& command, const std::string& name, std::vector<std::int32_t>& values,
                       const std::string& shape, const std::string& help)
{
    command
        .add_option_function<std::string>(
            name,
            [&values, name, shape](const std::string& text) {
                values = ParseIntegers(name, text, values.size(), shape);
            },
            help)
        ->type_name(shape);
}

void AddImageOption(CLI::App& command, std::vector<ImageOption>& images)
{
    command
        .add_option_function<std::vector<std::string>>(
            "--image",
            [&images](const std::vector<std::string>& values) {
                for (const std::string& value : values) {
                    const auto equals = value.find('=');
                    ImageOption image;
                    std::size_t used = 0;
                    try {
                        image.Id = std::stoi(value.substr(0, equals), &used);
                    } catch (const std::exception&) {
                        used = std::string::npos;
                    }
                    if (equals == std::string::npos || used != equals || equals + 1 == value.size())
                        throw CLI::ValidationError("--image", "expected ID=PNG, got '" + value + "'");
                    image.Path = value.substr(equals + 1);
                    images.push_back(image);
                }
            },
            "attach PNG to the first tileset whose Id is ID (repeatable)")
        ->type_name("ID=PNG")
        ->allow_extra_args(false)
        ->take_all();
}

void AddQuietFlag(CLI::App& command, bool& quiet)
{
    command.add_flag("-q,--quiet", quiet, "show no progress line, even on a terminal");
}

std::vector<ImageOption> ImagesBesideMap(const std::string& map, const std::vector<ImageOption>& images)
{
    std::filesystem::path folder = std::filesystem::path(map).parent_path();
    if (folder.empty())
        folder = ".";
    std::vector<ImageOption> found;
    for (std::int32_t id = kTestBedTilesetId; id < kTestBedTilesetId + interop::kMaxAtlases; ++id) {
        if (std::any_of(images.begin(), images.end(), [id](const ImageOption& image) { return image.Id == id; }))
            continue;
        const std::filesystem::path picture = folder / TilesetImageFile(id);
        std::error_code error;
        if (std::filesystem::is_regular_file(picture, error))
            found.push_back({id, picture.string()});
        else if (id > kTestBedTilesetId)
            break;  // an import numbers its pictures on without a gap
    }
    return found;
}

void ReportFailure(const std::string& command, const std::string& map, TRespReadKZM& result)
{
    if (result.GetErrored())
        std::cerr << command << ": " << CannotReadText(map, ToUtf8(result.FailureText)) << '\n';
}

void ReportFailure(const std::string& command, const std::string& map, const KzmOutcome& outcome)
{
    if (outcome.Errored)
        std::cerr << command << ": " << CannotReadText(map, ToUtf8(outcome.FailureText)) << '\n';
}

bool ReportFailedImages(const std::string& command, const std::vector<ImageOption>& failed)
{
    for (const ImageOption& image : failed)
        std::cerr << command << ": " << NoImageText(image) << '\n';
    return !failed.empty();
}

void AttachImagesBesideMap(TRKLevel& level, const std::string& map, const std::vector<ImageOption>& images)
{
    static_cast<void>(AttachImages(level, ImagesBesideMap(map, images)));
}

}  // namespace kzm::tool
