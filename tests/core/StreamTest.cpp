/*
 * Tests the stream layer. Bank streams over an in-memory byte bank read little-endian values, read
 * zeros past the end, hold seeks within the data and grow the bank when a write runs past its end.
 * File streams copy a whole file with buffers of several sizes, fail when the destination takes no
 * bytes, give null for a missing file and accept backslash separators.
 */
#include "core/Stream.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

// Copies the bytes into a new bank, so each stream reads only its own data.
Ref<BankStream> BankOf(std::vector<std::uint8_t> bytes)
{
    auto bank = std::make_shared<MemoryBank>();
    bank->Bytes.assign(bytes.begin(), bytes.end());
    return OpenBankStream(bank);
}

TEST(BankStream, ReadsLittleEndianValues)
{
    auto stream = BankOf({0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(ReadInt32(*stream), 0x12345678);
    EXPECT_EQ(ReadFloat32(*stream), 1.0f);
    EXPECT_EQ(ReadInt32(static_cast<Stream&>(*stream)), -1);  // the generic path agrees
    EXPECT_TRUE(AtEndOfStream(*stream));
}

TEST(BankStream, MissingBytesReadAsZeros)
{
    struct Case {
        std::vector<std::uint8_t> Bytes;
        std::int32_t Expected;
    };
    // Missing high bytes count as zero: {0x01, 0x02, 0x03} reads as 0x00030201.
    const Case cases[] = {
        {{}, 0},
        {{0xAB}, 0xAB},
        {{0x01, 0x02, 0x03}, 0x030201},
    };
    for (const Case& c : cases) {
        auto stream = BankOf(c.Bytes);
        EXPECT_EQ(ReadInt32(*stream), c.Expected);
        EXPECT_EQ(ReadInt32(*stream), 0);  // and again, at the end, without failing
        EXPECT_TRUE(AtEndOfStream(*stream));
    }
}

TEST(BankStream, StringsPastTheEndArePaddedWithNulCharacters)
{
    // 0xE9 comes back as U+00E9, so each byte becomes the code unit of the same value. The two
    // characters short of 4 become NUL, and counts of zero or below give an empty string.
    auto stream = BankOf({'K', 0xE9});
    EXPECT_EQ(ReadByteString(*stream, 4), (String{u'K', u'\u00E9', u'\0', u'\0'}));
    EXPECT_EQ(ReadByteString(*stream, 0), String());
    EXPECT_EQ(ReadByteString(*stream, -3), String());
}

TEST(BankStream, SeekIsHeldWithinTheData)
{
    auto stream = BankOf({1, 2, 3});
    // 99 is past the 3 bytes and is held to 3, and -5 is held to 0.
    SeekTo(*stream, 99);
    EXPECT_EQ(stream->Position(), 3);
    SeekTo(*stream, -5);
    EXPECT_EQ(stream->Position(), 0);
}

TEST(BankStream, WritingAtTheEndGrowsTheBank)
{
    auto bank = std::make_shared<MemoryBank>();
    auto stream = OpenBankStream(bank);
    EXPECT_EQ(stream->WriteBytes("abc", 3), 3u);
    // Writing "XYZ" at position 1 overwrites "bc" and appends one byte past the end, which gives
    // "aXYZ".
    SeekTo(*stream, 1);
    EXPECT_EQ(stream->WriteBytes("XYZ", 3), 3u);
    EXPECT_EQ(std::string(bank->Bytes.begin(), bank->Bytes.end()), "aXYZ");
}

TEST(FileStream, CopiesAWholeFileIntoABankWithAnyBufferSize)
{
    test::TempDir dir;
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path = dir.Write("data.bin", bytes);
    // Buffers of 1 and 7 bytes take many passes, with 7 ending on a short pass since 1000 = 142*7
    // + 6. A buffer of 1000 matches the file exactly, and 4096 is larger than it.
    for (std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{4096}}) {
        auto file = OpenFileForReading(FromUtf8(path));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(StreamLength(*file), 1000);
        auto bank = std::make_shared<MemoryBank>();
        auto stream = OpenBankStream(bank);
        CopyStreamBytes(*file, *stream, buffer);
        CloseStreamHandle(*file);
        EXPECT_EQ(std::vector<std::uint8_t>(bank->Bytes.begin(), bank->Bytes.end()), bytes) << "buffer " << buffer;
    }
}

// A file opened for reading takes no bytes: a copy into it must not pass for
// one that went through.
TEST(FileStream, ACopyIntoAStreamThatTakesNothingFails)
{
    test::TempDir dir;
    auto file = OpenFileForReading(FromUtf8(dir.Write("data.bin", {1, 2, 3})));
    ASSERT_NE(file, nullptr);
    // The source holds two bytes, so a destination that accepts none must make the copy throw.
    EXPECT_THROW(CopyStreamBytes(*BankOf({4, 5}), *file, 16), std::runtime_error);
}

TEST(FileStream, MissingFileGivesNoStreamAndBackslashesAreSlashes)
{
    test::TempDir dir;
    EXPECT_EQ(OpenFileForReading(FromUtf8(dir.File("missing"))), nullptr);
    dir.Write("here.bin", {1});
    // The path is joined with a backslash, and opening it must still find the file.
    String windowsStyle = FromUtf8(dir.Path() + "\\here.bin");
    EXPECT_NE(OpenFileForReading(windowsStyle), nullptr);
}

}  // namespace
}  // namespace kzm
