// Tiled's JSON files parsed, with a failure said as the TMX reader says one:
// the file, the line and column, the reason. For the readers in this folder
// alone: nlohmann-json stays private to it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kzm::interop {

// The text's top-level object; TiledError naming path for malformed JSON,
// JSON the parser cannot hold, or a top level that is not an object.
nlohmann::json ParseTiledJson(const std::string& path, const std::string& text);

}  // namespace kzm::interop
