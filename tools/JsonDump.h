// The read result of a map as one JSON document, written as it is walked.
//
// A million-tile map gives some 250 MB of JSON: the document is never held
// whole, only a buffer of it. The bytes are those of nlohmann-json's compact
// dump of the same values (keys in the order below), so its parsers and its
// number format apply.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "mapdata/TRespReadKZM.h"

namespace kzm::tool {

// {"errored", "header_found", "version_matched", "version", "level"} and a
// line end; "level" is null when the read left none, else the dimensions
// with "tilesets" and "tiles" in list order (elements of other classes are
// passed over). Floats are the shortest decimal that reads back to the same
// single-precision value; NaN and the infinities are the strings "nan",
// "inf" and "-inf". False when writing to out failed.
[[nodiscard]] bool WriteReadResultJson(std::FILE* out, TRespReadKZM& result);

class JsonOut;

// The same document written piece by piece, for a map streamed from its
// file: Start, then NoLevel or LevelHead, each Tile and LevelEnd, then Finish.
class ReadResultJson {
public:
    explicit ReadResultJson(std::FILE* out);
    ~ReadResultJson();
    ReadResultJson(const ReadResultJson&) = delete;
    ReadResultJson& operator=(const ReadResultJson&) = delete;

    void Start(bool errored, std::uint8_t headerFound, std::uint8_t versionMatched, const String& version);
    void NoLevel();
    // The dimensions and the tilesets; the tiles follow.
    void LevelHead(TRKLevel& level);
    void Tile(const TRKTile& tile);
    void LevelEnd();
    // False when writing to out failed.
    [[nodiscard]] bool Finish();

private:
    std::unique_ptr<JsonOut> Out;
    bool FirstTile = true;
};

}  // namespace kzm::tool
