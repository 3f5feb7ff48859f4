/*
 * Reads a .kzm map by running the parser over the file with a consumer that turns each dimensions,
 * tileset and tile record it hands on into the level. Read calls ReadKzmWithLimits with default
 * limits, which keeps only the result of ReadKzmWithOutcome. On error only FailureText and Errored
 * 1 are set; otherwise the header and version flags and the level are copied into the result.
 */
#include "mapdata/TKZMReader.h"

#include "mapdata/KzmParser.h"
#include "mapdata/RecordPool.h"

namespace kzm {

namespace {

// Builds the level's records from what the parser hands on: every tile a
// record of its own, from the pool, appended in file order.
class LevelBuilder final : public KzmConsumer {
public:
    explicit LevelBuilder(TRKLevel& level) : Level(level) {}

    void Dimensions(Ref<TRKMapDimensions> dimensions) override { Level.SetDimensions(std::move(dimensions)); }
    void Tileset(Ref<TRKTileset> tileset) override { Level.AddTileset(std::move(tileset)); }
    void TileList(std::int32_t count) override
    {
        // A count of zero or less reserves nothing; tiles still arrive one by one.
        if (count > 0)
            Level.Tiles->Reserve(static_cast<std::size_t>(count));
    }
    // Pending holds a single tile, so each BeginTile must be matched by EndTile before the next
    // one, or the earlier tile is replaced without being appended.
    TRKTile& BeginTile() override
    {
        Pending = Pool.Make<TRKTile>();
        return *Pending;
    }
    void EndTile() override { Level.AddTile(std::move(Pending)); }

private:
    TRKLevel& Level;
    RecordPool Pool;
    Ref<TRKTile> Pending;
};

}  // namespace

Ref<TRespReadKZM> TKZMReader::Read(const String& path)
{
    return ReadKzmWithLimits(path, KzmLimits{});
}

Ref<TRespReadKZM> ReadKzmWithLimits(const String& path, const KzmLimits& limits)
{
    return ReadKzmWithOutcome(path, limits).Result;
}

KzmRead ReadKzmWithOutcome(const String& path, const KzmLimits& limits)
{
    auto result = std::make_shared<TRespReadKZM>();
    auto level = std::make_shared<TRKLevel>();
    KzmOutcome outcome;
    {
        LevelBuilder builder(*level);
        outcome = ParseKzm(path, builder, kWholeFile, limits);
    }
    // A failed parse drops the partly built level, so the result carries no level and no header or
    // version values.
    if (outcome.Errored) {
        result->FailureText = outcome.FailureText;
        result->SetErrored(1);
        return {result, std::move(outcome)};
    }
    result->SetHeaderFound(outcome.HeaderFound);
    result->SetVersionMatched(outcome.VersionMatched);
    result->SetVersion(outcome.Version);
    result->SetLevel(level);
    result->SetErrored(0);
    return {result, std::move(outcome)};
}

}  // namespace kzm
