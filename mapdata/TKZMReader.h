// Reads a .kzm map file into a level: the parser of mapdata/KzmParser.h
// over one copy of the whole file, and a record built for each record it
// hands on. The rules below are the parser's.
//
// Read never raises: every failure inside it is caught, recorded as Errored
// 1 and announced with the line "It errored". Data that ends early is no
// failure: missing bytes read as zeros and announced records are created
// with zero values.
//
// A map file may come from anyone, and a few bytes can announce billions of
// records that the format says to create from zeros. So a read bounds what it
// builds out of nothing: records and characters that lie past the end of the
// data are charged to a fixed allowance before anything is allocated, and an
// announcement that would overdraw it fails the read. A record counts as held
// only while the data that remains when it starts can hold it, so a long
// string cannot make later records look held. What the file really holds is
// bounded by the file's size, which is bounded too. A negative
// string length fails the read as well.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/String.h"
#include "mapdata/KzmParser.h"
#include "mapdata/TRespReadKZM.h"

namespace kzm {

class TKZMReader : public Object {
public:
    // The bounds of every parse of a map, PhantomAllowance as Read keeps it
    // (mapdata/KzmParser.h).
    static constexpr std::int64_t MaxFileBytes = KzmLimits::MaxFileBytes;
    static constexpr std::int64_t PhantomAllowance = KzmLimits{}.PhantomAllowance;
    static constexpr std::int64_t TileCost = KzmLimits::TileCost;
    static constexpr std::int64_t TilesetCost = KzmLimits::TilesetCost;
    static constexpr std::int64_t CharacterCost = KzmLimits::CharacterCost;

    // The parser over one copy of the whole file, and the records built from
    // what it hands on. path is kept unchanged as the level's SourcePath.
    [[nodiscard]] static Ref<TRespReadKZM> Read(const String& path);

    TKZMReader() = delete;
};

// Read under limits of the caller's own: tests and fuzz targets lower the
// allowance so that a map announcing many phantom records stays cheap. Read
// is this with the default limits.
[[nodiscard]] Ref<TRespReadKZM> ReadKzmWithLimits(const String& path, const KzmLimits& limits);

// Read's result with the parse's outcome beside it, for a caller that judges
// the file further than the result says: where its sections end (its
// additions begin there) and whether its data ended early. The result is
// exactly Read's, lines included.
struct KzmRead {
    Ref<TRespReadKZM> Result;
    KzmOutcome Outcome;
};
[[nodiscard]] KzmRead ReadKzmWithOutcome(const String& path, const KzmLimits& limits = {});

}  // namespace kzm
