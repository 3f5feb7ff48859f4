#include "tools/PyramidFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "core/ReplacingFile.h"
#include "core/String.h"
#include "image/PngRowWriter.h"
#include "tools/PyramidPage.h"

namespace kzm::tool {

namespace {

constexpr const char* kLeafletFiles[] = {"leaflet.js", "leaflet.css"};
// The page's mark, by which a folder is known to hold a pyramid of ours.
constexpr const char* kGenerator = "<meta name=\"generator\" content=\"kzm render --tiles\">";

std::string Slurp(const std::filesystem::path& path, bool& read)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    read = static_cast<bool>(in) || in.eof();
    return text;
}

// Text for an HTML page: the five characters that could close or open markup.
std::string HtmlText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::filesystem::path LeafletFolder()
{
    const char* folder = std::getenv("KZM_LEAFLET_DIR");
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path("/usr/share/javascript/leaflet");
}

std::filesystem::path MissingLeaflet()
{
    for (const char* name : kLeafletFiles)
        if (!std::filesystem::is_regular_file(LeafletFolder() / name))
            return LeafletFolder() / name;
    return {};
}

bool TileFiles::Write(const PyramidTile& tile)
{
    const std::filesystem::path column = Folder / std::to_string(tile.Zoom) / std::to_string(tile.X);
    std::error_code ignored;  // a folder that cannot be made fails the writer below
    std::filesystem::create_directories(column, ignored);
    PngRowWriter writer(column / (std::to_string(tile.Y) + ".png"), kPyramidTileSide, kPyramidTileSide, true);
    const std::span<const std::uint8_t> rgba(tile.Rgba);
    const std::size_t rowBytes = std::size_t{kPyramidTileSide} * 4;
    // A failed row fails the writer, and Finish says so.
    bool written = writer.IsOpen();
    for (std::size_t row = 0; row < kPyramidTileSide && written; ++row)
        written = writer.WriteRow(rgba.subspan(row * rowBytes, rowBytes));
    if (!writer.Finish()) {
        const std::lock_guard<std::mutex> hold(Lock);
        if (FirstError.empty())
            FirstError = writer.Error();
        return false;
    }
    ++Written;
    return true;
}

void RemoveOldLevels(const std::filesystem::path& folder)
{
    bool read = false;
    if (Slurp(folder / "index.html", read).find(kGenerator) == std::string::npos)
        return;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(failure) && name.find_first_not_of("0123456789") == std::string::npos)
            std::filesystem::remove_all(entry.path(), failure);
    }
}

bool WritePage(const std::filesystem::path& folder, const PyramidPage& page)
{
    std::string html = kPyramidPage;
    const std::pair<std::string, std::string> fills[] = {{"{{TITLE}}", HtmlText(page.Title)},
                                                         {"{{WIDTH}}", std::to_string(page.Width)},
                                                         {"{{HEIGHT}}", std::to_string(page.Height)},
                                                         {"{{DEEPEST}}", std::to_string(page.DeepestZoom)}};
    for (const auto& [mark, value] : fills)
        for (std::size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at + value.size()))
            html.replace(at, mark.size(), value);
    std::vector<std::pair<std::string, std::string>> files{{"index.html", std::move(html)}};
    for (const char* name : kLeafletFiles) {
        bool read = false;
        files.emplace_back(name, Slurp(LeafletFolder() / name, read));
        if (!read) {
            std::cerr << "kzm render: cannot read " << (LeafletFolder() / name).string() << '\n';
            return false;
        }
    }
    for (const auto& [name, text] : files) {
        ReplacingFile out(folder / name);
        std::string error = "cannot write " + (folder / name).string();
        if (!out.Handle() || std::fwrite(text.data(), 1, text.size(), out.Handle()) != text.size() ||
            !out.Commit(error)) {
            std::cerr << "kzm render: " << error << '\n';
            return false;
        }
    }
    return true;
}

}  // namespace kzm::tool
