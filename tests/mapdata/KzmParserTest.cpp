// The streaming parser against the reader: the same records, flags, failure
// and printed lines for every map, through windows that cut every field.
#include "mapdata/KzmParser.h"

#include <random>

#include <gtest/gtest.h>

#include "fuzz/ReaderAgreement.h"
#include "mapdata/KzmWriter.h"
#include "mapdata/TKZMReader.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

using fuzz::Bytes;

// 64 is the smallest window; 67 and 100 put the window's edge inside
// records, strings and counts at every offset as the parse moves on.
constexpr std::size_t kWindows[] = {kMinKzmWindowBytes, 67, 100, kKzmWindowBytes};

void ExpectAgreement(test::TempDir& dir, const std::string& name, const Bytes& bytes, const KzmLimits& limits = {})
{
    const std::string path = dir.Write(name + ".kzm", bytes);
    const std::string read = fuzz::ReadAsText(path, limits);
    for (std::size_t window : kWindows)
        ASSERT_EQ(fuzz::ParseAsText(path, window, limits), read) << name << " through a window of " << window;
}

// Maps with the shapes that decide a read: sections, trailing bytes, a
// mismatched second version, counts past the data.
std::vector<std::pair<std::string, Bytes>> Maps()
{
    std::vector<std::pair<std::string, Bytes>> maps = fuzz::ReaderSeeds();
    TRKMapDimensions d;
    d.Name = u"M\u00e9";
    d.Columns = 3;
    KzmByteWriter two;
    two.Header().Dimensions(d).Int32(0).Int32(1).Raw(std::string(64, '\x07')).Header(u"2.0.0").Int32(5);
    maps.emplace_back("second-version", two.Bytes);
    KzmByteWriter partial;
    partial.Header().Dimensions(d).Int32(1).Text(u"a.png").Int32(4).Int32(8).Int32(8).Int32(3);
    partial.Raw(std::string(100, '\x01'));
    maps.emplace_back("tiles-cut-in-a-record", partial.Bytes);
    maps.emplace_back("negative-version-length", KzmByteWriter().Raw("KZM").Int32(-2).Bytes);
    maps.emplace_back("empty", Bytes{});
    return maps;
}

TEST(KzmParser, AgreesWithTheReaderOnEveryShapeOfMap)
{
    test::TempDir dir;
    for (const auto& [name, bytes] : Maps())
        ExpectAgreement(dir, name, bytes);
}

// Bytes flipped, cut and repeated at random over every map above: whatever
// the result, both give the same.
TEST(KzmParser, AgreesWithTheReaderOnMutatedMaps)
{
    // A mutated count may announce a million zero tiles; the small allowance
    // of the fuzz target keeps each map small, and the rules are the same.
    test::TempDir dir;
    std::mt19937 random(19);
    const auto maps = Maps();
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = maps[random() % maps.size()].second;
        if (bytes.size() > 40000)
            continue;  // the long path: its mutations are the seeds' own
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes && !bytes.empty(); ++c) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0:
                bytes[at] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                bytes.resize(at);
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<long>(at), bytes.begin(),
                             bytes.begin() + static_cast<long>(std::min<std::size_t>(at, 80)));
            }
        }
        ExpectAgreement(dir, "mutated-" + std::to_string(round), bytes, fuzz::kFuzzLimits);
    }
}

TEST(KzmParser, AMissingFileFailsLikeTheReader)
{
    test::TempDir dir;
    const std::string path = dir.File("absent.kzm");
    EXPECT_EQ(fuzz::ParseAsText(path, kMinKzmWindowBytes), fuzz::ReadAsText(path));
}

}  // namespace
}  // namespace kzm
