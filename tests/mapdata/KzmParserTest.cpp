// The streaming parser against the reader: the same records, flags, failure
// and printed lines for every map, through windows that cut every field.
#include "mapdata/KzmParser.h"

#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/Print.h"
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

// EndedEarly: the data ends inside a section that matched, whatever was cut;
// bytes after the sections that begin no matching header end nothing early.
TEST(KzmParser, SaysWhenTheDataEndsInsideASection)
{
    TRKMapDimensions d;
    const Bytes whole = KzmByteWriter().Header().Dimensions(d).Int32(0).Int32(1).Raw(std::string(64, '\x01')).Bytes;
    auto with = [&](std::string_view more) {
        Bytes bytes = whole;
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    };
    const struct {
        const char* Name;
        Bytes Map;
        bool EndedEarly;
    } cases[] = {
        {"whole", whole, false},
        {"cut-in-the-tile", Bytes(whole.begin(), whole.end() - 1), true},
        {"cut-in-the-name-length", Bytes(whole.begin(), whole.begin() + 14), true},
        {"cut-in-the-version", Bytes(whole.begin(), whole.begin() + 9), true},
        {"phantom-tiles", KzmByteWriter().Header().Dimensions(d).Int32(0).Int32(3).Bytes, true},
        {"signature-alone-after", with("KZM"), true},
        {"two-bytes-after", with("KZ"), false},
        {"other-bytes-after", with("\x89KZA and more"), false},
        {"other-version-after",
         with(std::string("KZM\x05\0\0\0"
                          "2.0.0",
                          12)),
         false},
        {"no-header", Bytes{'a', 'b'}, false},
        {"empty", Bytes{}, false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.Write(std::string(c.Name) + ".kzm", c.Map);
        PrintLineCapture quiet(PrintLineCapture::Drop);
        const KzmRead read = ReadKzmWithOutcome(FromUtf8(path));
        EXPECT_EQ(read.Outcome.EndedEarly, c.EndedEarly) << c.Name;
        EXPECT_EQ(read.Result->Errored, 0) << c.Name;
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
