/*
 * Reads a Tiled element's fields through the TiledFields interface as checked numbers, whole
 * numbers, flags, text and colours. Each reader throws TiledError, prefixed with the element's
 * Where(), for a value that does not fit. Int and Flag build on the fallback form of Number, which
 * builds on the value form; Colour builds on Text and ParseColour.
 */
#include "interop/TiledFields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "mapdata/KzmAdditions.h"

namespace kzm::interop {

namespace {

// The decimal number text holds, whole (no trailing characters), or none.
std::optional<double> ParseNumber(const std::string& text)
{
    // strtod skips leading spaces but must consume the rest, so "12px" is refused. The empty check
    // matters because strtod of "" consumes nothing and stops at the terminator, which would read
    // as 0.
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        return std::nullopt;
    return number;
}

bool IsWholeWithin(double value, int low, int high)
{
    // isfinite comes first, so infinities and NaN never reach the comparisons; 3.0 passes, 3.5
    // does not.
    return std::isfinite(value) && value == std::floor(value) && value >= low && value <= high;
}

}  // namespace

void AddPoint(std::vector<MapPoint>& points, double x, double y, const TiledFields& fields)
{
    // The check comes before the push, so a shape holds at most kMaxGamePoints corners and the
    // next one throws.
    if (points.size() >= static_cast<std::size_t>(kMaxGamePoints))
        throw TiledError(fields.Where() + ": a shape of more than " + std::to_string(kMaxGamePoints) + " points");
    points.push_back({x, y});
}

double Number(const FieldValue& value, const TiledFields& fields, const char* name)
{
    std::optional<double> number;
    if (value.Type == FieldValue::Kind::Number)
        number = value.Number;
    else if (value.Type == FieldValue::Kind::Text)
        number = ParseNumber(value.Text);
    // Absent and Other kinds leave number empty and throw, as does text that strtod reads as
    // infinity or NaN.
    if (!number || !std::isfinite(*number))
        throw TiledError(fields.Where() + ": " + name +
                         (value.Type == FieldValue::Kind::Text ? " \"" + value.Text + "\"" : std::string()) +
                         " is not a number");
    return *number;
}

double Number(const TiledFields& fields, const char* name, double fallback)
{
    const FieldValue value = fields.Get(name);
    // The fallback comes back as given, unchecked.
    return value.Type == FieldValue::Kind::Absent ? fallback : Number(value, fields, name);
}

int CheckedInt(double value, int low, int high, const std::string& field, const std::string& where)
{
    if (!IsWholeWithin(value, low, high))
        throw TiledError(where + ": " + field + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return static_cast<int>(value);
}

int Int(const TiledFields& fields, const char* name, int fallback, int low, int high)
{
    // Where the field is is worked out only for a message.
    const double value = Number(fields, name, fallback);
    // Text "7" within 0 to 10 gives 7; "7.5" or "11" go on to CheckedInt, which throws.
    return IsWholeWithin(value, low, high) ? static_cast<int>(value)
                                           : CheckedInt(value, low, high, name, fields.Where());
}

bool Flag(const TiledFields& fields, const char* name, bool fallback)
{
    // The fallback goes in as 1 or 0; "0.0" reads false, "-2" true.
    return Number(fields, name, fallback ? 1 : 0) != 0;
}

std::string Text(const TiledFields& fields, const char* name, const std::string& fallback)
{
    FieldValue value = fields.Get(name);
    if (value.Type == FieldValue::Kind::Absent)
        return fallback;
    if (value.Type != FieldValue::Kind::Text)
        throw TiledError(fields.Where() + ": \"" + name + "\" is not a string");
    return std::move(value.Text);
}

std::uint32_t ParseColour(const std::string& text, const std::string& where)
{
    std::string digits = text;
    if (!digits.empty() && digits[0] == '#')
        digits.erase(0, 1);
    // Only 6 or 8 hex digits pass, so stoul below cannot fail and fits 32 bits.
    const bool ok = (digits.size() == 6 || digits.size() == 8) && std::all_of(digits.begin(), digits.end(), [](char c) {
                        return std::isxdigit(static_cast<unsigned char>(c));
                    });
    if (!ok)
        throw TiledError(where + ": \"" + text + "\" is not a colour (#RRGGBB or #AARRGGBB)");
    std::uint32_t value = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
    // Six digits carry no alpha: "#336699" becomes 0xFF336699, fully opaque.
    if (digits.size() == 6)
        value |= 0xFF000000u;
    return value;
}

std::optional<std::uint32_t> Colour(const TiledFields& fields, const char* name)
{
    const std::string text = Text(fields, name);
    // An empty string, whether given or the absent fallback, counts as no colour.
    if (text.empty())
        return std::nullopt;
    return ParseColour(text, fields.Where());
}

}  // namespace kzm::interop
