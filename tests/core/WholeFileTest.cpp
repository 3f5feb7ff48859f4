/*
 * ReadWholeFile is checked both ways. A file no larger than its bound comes back whole, as bytes
 * by default or as a std::string when asked, and an empty file read with a bound of 0 still counts
 * as read. Every path that yields nothing leaves Data empty and names the reason in Problem.
 */
#include "core/WholeFile.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

TEST(WholeFile, ReadsAFileUpToItsBound)
{
    test::TempDir dir;
    const std::string path = dir.Write("data.bin", {1, 2, 3, 4});
    const WholeFile bytes = ReadWholeFile(path, 4);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.Data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    const WholeFile text = ReadWholeFile<std::string>(path, 4);
    EXPECT_EQ(text.Data, std::string("\1\2\3\4"));
    EXPECT_TRUE(ReadWholeFile(dir.Write("empty.bin", {}), 0));
}

TEST(WholeFile, SaysWhyThereIsNothing)
{
    test::TempDir dir;
    const std::string file = dir.Write("data.bin", {1, 2, 3, 4});
    std::filesystem::create_directory(dir.File("folder"));
    const struct {
        std::string Path;
        FileProblem Problem;
    } cases[] = {
        {dir.File("missing.bin"), FileProblem::Missing},
        {dir.File("no/such/folder.bin"), FileProblem::Missing},
        {dir.File("folder"), FileProblem::Folder},
        {"/dev/null", FileProblem::NotAFile},
        {file, FileProblem::TooLarge},  // one byte over the bound below
    };
    for (const auto& c : cases) {
        // The bound 3 is one under the four bytes written, so the data file is the only case too
        // large.
        const WholeFile read = ReadWholeFile(c.Path, 3);
        EXPECT_EQ(read.Problem, c.Problem) << c.Path;
        EXPECT_TRUE(read.Data.empty()) << c.Path;
    }
}

}  // namespace
}  // namespace kzm
