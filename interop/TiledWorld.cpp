/*
 * Reads a world file into its list of placements, in the order Tiled draws them. The listed maps
 * are resolved against the world's path and placed at their whole-number x and y. Each pattern is
 * then compiled by RE2 under a memory bound, and a pattern Tiled would skip becomes a line in
 * Notes. Only if some pattern is usable is the world's folder listed and sorted, and each usable
 * pattern in turn places its matches after the listed maps. Every bound in TiledWorld.h is checked
 * as its count grows, and passing one throws TiledError.
 */
#include "interop/TiledWorld.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include <re2/re2.h>

#include "interop/TiledJson.h"
#include "interop/TiledMap.h"
#include "interop/TiledRead.h"

namespace kzm::interop {

namespace {

using Json = nlohmann::json;

// A member as Tiled reads a whole number from a world: a number that is a
// whole 32-bit value, or otherwise the fallback.
int WholeNumber(const Json& object, const char* name, int fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number())
        return fallback;
    const double value = found->get<double>();
    // NaN fails both comparisons, and an infinity fails one, so either gives the fallback, as does
    // 2.5 (its floor is 2). 3.0 gives 3, and -1e10 gives the fallback.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) ||
        value != std::floor(value))
        return fallback;
    return static_cast<int>(value);
}

// A captured number as Tiled reads it: blanks around an optional sign and
// decimal digits, within 32 bits; anything else is 0.
std::int64_t CapturedNumber(std::string_view text)
{
    // The cast keeps a byte above 127 from reaching isspace as a negative value.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // An empty text or a lone sign reads as 0: " - " gives 0.
    if (text.empty())
        return 0;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        // Accumulation stops once the digits pass one more than the int maximum, so the int64
        // never overflows. That one extra value lets "-2147483648" reach the int minimum, while
        // "2147483648" without the sign fails the check below and reads as 0.
        if (value > std::int64_t{std::numeric_limits<int>::max()} + 1)
            return 0;
    }
    value = negative ? -value : value;
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? value : 0;
}

std::int64_t Placed(const std::string& world, const std::string& map, std::int64_t position)
{
    // A position is a captured number times a multiplier plus an offset, each within 32 bits, so
    // it fits in int64 before this check refuses it.
    if (position < -kMaxWorldReach || position > kMaxWorldReach)
        throw TiledError(world + ": " + map + " is placed " + std::to_string(position) +
                         " pixels from the world's origin, further than " + std::to_string(kMaxWorldReach));
    return position;
}

struct Pattern {
    // RE2 cannot be copied, so holding it by pointer lets a Pattern move into the list of usable
    // ones.
    std::unique_ptr<RE2> Expression;
    int MultiplierX = 1, MultiplierY = 1, OffsetX = 0, OffsetY = 0;
};

// The pattern's expression and numbers, or none and why when Tiled skips
// it; TiledError past the bounds.
std::optional<Pattern> ReadPattern(const TiledWorld& world, const Json& object, std::size_t index, std::string& skipped)
{
    // A missing or non-string "regexp" leaves the text empty. The empty expression compiles with
    // no capturing groups, so it is skipped below with a note.
    std::string text;
    if (object.is_object())
        if (const auto found = object.find("regexp"); found != object.end() && found->is_string())
            text = found->get<std::string>();
    const std::string name = "pattern " + std::to_string(index + 1);
    // The length is checked before compiling, so an overlong text never reaches RE2.
    if (text.size() > kMaxPatternLength)
        throw TiledError(world.File + ": " + name + " is " + std::to_string(text.size()) +
                         " bytes long, longer than the " + std::to_string(kMaxPatternLength) + " a pattern may be");
    Pattern pattern;
    RE2::Options options;
    options.set_max_mem(kMaxPatternMemory);
    options.set_log_errors(false);
    pattern.Expression = std::make_unique<RE2>(text, options);
    const RE2& expression = *pattern.Expression;
    const std::string quoted = name + " (\"" + text + "\")";
    // Only running out of memory refuses the world; any other compile error is handled below as
    // Tiled handles it, by skipping the pattern.
    if (expression.error_code() == RE2::ErrorPatternTooLarge)
        throw TiledError(world.File + ": " + quoted + " is too complex to match within " +
                         std::to_string(kMaxPatternMemory >> 10) + " KiB");
    // The numbers are read even for a pattern about to be skipped. The checks that follow run in
    // order, so a bad expression is reported before a wrong group count, and that before a zero
    // multiplier.
    pattern.MultiplierX = WholeNumber(object, "multiplierX", 1);
    pattern.MultiplierY = WholeNumber(object, "multiplierY", 1);
    pattern.OffsetX = WholeNumber(object, "offsetX", 0);
    pattern.OffsetY = WholeNumber(object, "offsetY", 0);
    if (!expression.ok())
        skipped = "not an expression RE2 reads (" + expression.error() + ")";
    else if (expression.NumberOfCapturingGroups() != 2)
        skipped = "it has " + std::to_string(expression.NumberOfCapturingGroups()) +
                  " capturing groups, not the two numbers a map is placed by";
    else if (pattern.MultiplierX == 0 || pattern.MultiplierY == 0)
        skipped = "a multiplier is 0";
    // The caller passes an empty string for each pattern, so a non-empty one here always means
    // this pattern was skipped.
    if (!skipped.empty()) {
        skipped = quoted + " left out: " + skipped;
        return std::nullopt;
    }
    return pattern;
}

// Every file of names the pattern matches (anywhere in the name, as Tiled
// looks), placed at its captured numbers.
void PlaceMatches(const Pattern& pattern, const std::vector<std::string>& names, TiledWorld& world)
{
    // Slot 0 takes the whole match; slots 1 and 2 take the two numbers.
    re2::StringPiece groups[3];
    for (const std::string& name : names) {
        // Unanchored, "(\d+)_(\d+)" matches "map3_4.tmx" and captures 3 and 4. With multiplierX
        // 640 and offsetX 0, that map lands at X 1920.
        if (!pattern.Expression->Match(name, 0, name.size(), RE2::UNANCHORED, groups, 3))
            continue;
        // The check comes before adding, and Maps already holds the listed maps, so the bound
        // counts both. The match that would be number 1025 throws.
        if (world.Maps.size() >= static_cast<std::size_t>(kMaxWorldMaps))
            throw TiledError(world.File + ": its patterns place more than the " + std::to_string(kMaxWorldMaps) +
                             " maps a world may place");
        // A group that took part in no match has size 0, and so reads as 0.
        const auto number = [&groups](int group) {
            return CapturedNumber(std::string_view(groups[group].data(), groups[group].size()));
        };
        TiledWorld::Placement placement;
        // A matched name is resolved against the world's file, as a listed one is.
        placement.Path = ResolvePath(world.File, name);
        placement.X = Placed(world.File, name, number(1) * pattern.MultiplierX + pattern.OffsetX);
        placement.Y = Placed(world.File, name, number(2) * pattern.MultiplierY + pattern.OffsetY);
        world.Maps.push_back(std::move(placement));
    }
}

// The files of the folder a pattern may match, by name ignoring case as
// Tiled lists them; hidden files are not listed.
std::vector<std::string> FolderFiles(const std::string& world)
{
    // A world named without a folder lists the current one.
    std::filesystem::path folder = std::filesystem::path(world).parent_path();
    if (folder.empty())
        folder = ".";
    std::vector<std::string> names;
    std::error_code error;
    int looked = 0;
    // The error_code forms do not throw. The loop stops at the first failure, which is reported
    // after it.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // Every entry counts, hidden or not a file included, so the bound covers all that is
        // looked at.
        if (++looked > kMaxWorldFolderFiles)
            throw TiledError(world + ": its folder holds more than " + std::to_string(kMaxWorldFolderFiles) +
                             " entries, more than a world's patterns are matched against");
        std::string name = entry->path().filename().string();
        std::error_code kind;
        // A failed type check returns false and leaves the entry out; its own error code keeps it
        // from ending the listing.
        if (name.empty() || name.front() == '.' || !entry->is_regular_file(kind))
            continue;
        names.push_back(std::move(name));
    }
    if (error)
        throw TiledError("cannot list the folder of world " + world + ": " + error.message());
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    // Names are compared in lower case, with exact bytes as the tie-break, so "A.tmx" comes before
    // "a.tmx" and the order never depends on the listing.
    std::sort(names.begin(), names.end(), [&lower](const std::string& a, const std::string& b) {
        const std::string x = lower(a), y = lower(b);
        return x != y ? x < y : a < b;
    });
    return names;
}

}  // namespace

bool HasWorldExtension(const std::string& path)
{
    return HasExtension(path, ".world");
}

TiledWorld ReadTiledWorld(const std::string& path)
{
    TiledWorld world;
    world.File = path;
    const Json json = ParseTiledJson(path, ReadTextFile(path, "world"));
    const Json none = Json::array();
    // A missing or non-array member yields the empty array none, which lives until return, so the
    // reference stays valid.
    const auto list = [&](const char* name) -> const Json& {
        const auto found = json.find(name);
        return found != json.end() && found->is_array() ? *found : none;
    };
    const Json& maps = list("maps");
    const Json& patterns = list("patterns");
    // Both counts are checked before any entry is read.
    if (maps.size() > static_cast<std::size_t>(kMaxWorldMaps))
        throw TiledError(path + ": " + std::to_string(maps.size()) + " maps, more than the " +
                         std::to_string(kMaxWorldMaps) + " a world may place");
    if (patterns.size() > static_cast<std::size_t>(kMaxWorldPatterns))
        throw TiledError(path + ": " + std::to_string(patterns.size()) + " patterns, more than the " +
                         std::to_string(kMaxWorldPatterns) + " a world may have");
    for (const Json& entry : maps) {
        // An entry without a string "fileName" keeps an empty name and is placed all the same.
        std::string file;
        if (entry.is_object())
            if (const auto found = entry.find("fileName"); found != entry.end() && found->is_string())
                file = found->get<std::string>();
        TiledWorld::Placement placement;
        placement.Path = ResolvePath(path, file);
        // A missing or non-whole x or y places the map at 0 on that axis.
        placement.X = Placed(path, file, WholeNumber(entry, "x", 0));
        placement.Y = Placed(path, file, WholeNumber(entry, "y", 0));
        world.Maps.push_back(std::move(placement));
    }

    std::vector<Pattern> usable;
    for (std::size_t index = 0; index < patterns.size(); ++index) {
        std::string skipped;
        if (std::optional<Pattern> pattern = ReadPattern(world, patterns[index], index, skipped))
            usable.push_back(std::move(*pattern));
        else
            world.Notes.push_back(std::move(skipped));
    }
    // With no usable pattern the folder is never listed, so it cannot fail the read.
    if (usable.empty())
        return world;
    const std::vector<std::string> names = FolderFiles(path);
    // Matches are grouped by pattern, in pattern order. A file two patterns match is placed twice.
    for (const Pattern& pattern : usable)
        PlaceMatches(pattern, names, world);
    return world;
}

}  // namespace kzm::interop
