// 16- and 32-bit values in bytes, whatever the machine's own order: the map
// format and most picture formats store their numbers least significant byte
// first, PNG most significant first. Every load and store of such a value
// goes through here.
//
// Nothing is checked: the caller has the bytes at hand (a whole record, or
// a copy padded with zeros where the data ends).
#pragma once

#include <cstdint>
#include <cstring>

namespace kzm {

constexpr std::uint16_t LoadLittle16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Compilers see through the shifts to one load on a little-endian machine.
constexpr std::uint32_t LoadLittle32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

constexpr void StoreLittle32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr void StoreBig32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The same bits as another type of their size: what std::bit_cast does,
// which the browser build's standard library lacks.
template <class To, class From>
To BitCast(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The int32 and float32 of the map format: two's complement and IEEE 754
// single, both little-endian.
constexpr std::int32_t LoadLittleInt32(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>(LoadLittle32(bytes));
}

inline float LoadLittleFloat32(const std::uint8_t* bytes)
{
    return BitCast<float>(LoadLittle32(bytes));
}

}  // namespace kzm
