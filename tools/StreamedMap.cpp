#include "tools/StreamedMap.h"

#include "core/Print.h"

namespace kzm::tool {

namespace {

class Visiting final : public KzmLevelHeader {
public:
    Visiting(TileVisit visit, std::function<void(TRKLevel&)> tilesetsDone)
        : Visit(std::move(visit)), Done(std::move(tilesetsDone))
    {}
    void TilesetsDone() override
    {
        Finished = true;
        if (Done)
            Done(*Level);
    }
    void Tile(const TRKTile& tile) override
    {
        if (Visit)
            Visit(tile);
    }

    TileVisit Visit;
    std::function<void(TRKLevel&)> Done;
    bool Finished = false;
};

bool SameOutcome(const KzmOutcome& a, const KzmOutcome& b)
{
    return a.Errored == b.Errored && a.HeaderFound == b.HeaderFound && a.VersionMatched == b.VersionMatched &&
           a.Version == b.Version;
}

}  // namespace

StreamedMap::StreamedMap(std::string path, const TileVisit& visit, const std::function<void(TRKLevel&)>& tilesetsDone)
    : MapPath(std::move(path))
{
    Visiting consumer(visit, tilesetsDone);
    Result = ParseKzm(FromUtf8(MapPath), consumer);
    HeaderLevel = consumer.Level;
    if (!consumer.Finished && tilesetsDone)
        tilesetsDone(*HeaderLevel);
}

bool StreamedMap::Walk(const TileVisit& visit) const
{
    const PrintLineCapture quiet(PrintLineCapture::Drop);
    Visiting consumer(visit, {});
    return SameOutcome(ParseKzm(FromUtf8(MapPath), consumer), Result);
}

}  // namespace kzm::tool
