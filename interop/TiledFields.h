// The seam between Tiled's two syntaxes and the one set of rules that reads
// them: an element's named fields (an XML element's attributes, a JSON
// object's members), and what a field's value means as a number, a flag or
// text.
//
// Both syntaxes read a field the same way, as Tiled 1.8 does where it gives
// the value a meaning: text is read as a decimal number (XML attributes are
// all text, and a JSON string holding a number is that number), a JSON
// boolean is the number 1 or 0, and a flag is true when its number is not
// zero. What Tiled would silently replace by a default (text that is no
// number, a JSON array where a number belongs) is refused here, with the same
// words from either syntax after its own "where".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interop/TiledMap.h"

namespace kzm::interop {

// One field as the syntax holds it.
struct FieldValue {
    enum class Kind {
        Absent,  // no such field (a JSON null too)
        Number,  // a JSON number, or a JSON boolean as 1 or 0
        Text,    // an XML attribute, a JSON string
        Other,   // a JSON array or object
    };
    Kind Type = Kind::Absent;
    double Number = 0;
    std::string Text;
};

// One element of a Tiled file: a map, tileset, tile, layer, object... The
// XML and JSON readers each implement it over their own nodes; the rules
// (interop/TiledRules.h) read every element through it.
class TiledFields {
public:
    virtual ~TiledFields() = default;
    // Where the element is, for messages: "m.tmx (line 3, column 2, <layer>)",
    // "m.tmj: layer \"ground\"". Made only when asked.
    virtual std::string Where() const = 0;
    // The file that holds the element: the paths it names are relative to it.
    virtual const std::string& Path() const = 0;
    virtual FieldValue Get(const char* name) const = 0;
    // Whether the element carries a mark such as an object's "point" or
    // "ellipse": an XML child element, a JSON member other than false.
    virtual bool Has(const char* name) const = 0;
    // The element's custom properties, each value as text with its type.
    virtual Properties Props() const = 0;
    // The corners of the polygon or polyline the element carries as mark
    // ("polygon", "polyline"), relative to its position; TiledError past
    // kMaxGamePoints or for a corner that is no pair of numbers.
    virtual std::vector<MapPoint> Points(const char* mark) const = 0;
    // What a text object says: its text element's words; empty for an
    // element that carries none.
    virtual std::string Words() const = 0;
};

// Adds a corner to a shape's, or TiledError past kMaxGamePoints corners.
void AddPoint(std::vector<MapPoint>& points, double x, double y, const TiledFields& fields);

// A number field, fallback when absent; TiledError when the field holds no
// finite decimal number.
double Number(const TiledFields& fields, const char* name, double fallback);
// The same for one value of a list that fields holds (a JSON data array).
double Number(const FieldValue& value, const TiledFields& fields, const char* name);
// A whole number within [low, high], or TiledError naming the field.
int Int(const TiledFields& fields, const char* name, int fallback, int low, int high);
// True when the field's number is not zero, as Tiled reads visible,
// infinite, repeatx and the like.
bool Flag(const TiledFields& fields, const char* name, bool fallback);
// A text field, fallback when absent; TiledError for a JSON number, array or
// object.
std::string Text(const TiledFields& fields, const char* name, const std::string& fallback = "");
// value as a whole number within [low, high], or TiledError naming field.
int CheckedInt(double value, int low, int high, const std::string& field, const std::string& where);
// "#RRGGBB", "#AARRGGBB", with or without '#': 0xAARRGGBB (alpha 255 when
// absent), or TiledError.
std::uint32_t ParseColour(const std::string& text, const std::string& where);
// A colour field ("#RRGGBB", "#AARRGGBB", with or without '#') as
// 0xAARRGGBB, none when absent or empty.
std::optional<std::uint32_t> Colour(const TiledFields& fields, const char* name);

}  // namespace kzm::interop
