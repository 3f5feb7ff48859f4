#include "interop/TiledJson.h"

#include "interop/TiledMap.h"
#include "interop/TiledRead.h"

namespace kzm::interop {

nlohmann::json ParseTiledJson(const std::string& path, const std::string& text)
{
    using Json = nlohmann::json;
    try {
        Json json = Json::parse(text);
        if (!json.is_object())
            throw TiledError(path + ": not a Tiled JSON file (the top level is not an object)");
        return json;
    } catch (const Json::parse_error& error) {
        // The byte is one past the offending character.
        const std::size_t at = error.byte > 0 ? error.byte - 1 : 0;
        std::string reason = error.what();
        if (const auto colon = reason.rfind(": "); colon != std::string::npos)
            reason = reason.substr(colon + 2);
        throw TiledError(path + ": malformed JSON at " + LineColumn(text, at) + ": " + reason);
    } catch (const Json::exception& error) {
        // Well-formed text the parser still cannot hold, such as a number
        // past a double's range: no position comes with it.
        std::string reason = error.what();
        if (const auto bracket = reason.find("] "); bracket != std::string::npos)
            reason = reason.substr(bracket + 2);
        throw TiledError(path + ": unreadable JSON: " + reason);
    }
}

}  // namespace kzm::interop
