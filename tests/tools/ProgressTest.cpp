// The progress line of long work: on a terminal it updates in place and is
// erased at the end, on success and on Ctrl+C alike; elsewhere it is absent.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"
#include "tests/tools/RunTool.h"

namespace kzm {
namespace {

const std::string kErase = "\r\033[K";

class Progress : public testing::Test {
protected:
    Progress() { EXPECT_EQ(test::RunKzm("sample '" + Dir.Path() + "'").Status, 0); }

    // Runs kzm under a pseudo-terminal (script(1)) and returns all it wrote
    // there; before names a command put in front of kzm (timeout...).
    std::string OnTerminal(const std::string& arguments, const std::string& before = "")
    {
        const std::string log = Dir.File("terminal.log");
        const std::string command = "script -qec \"" + before + " " + std::string(KZM_BIN_DIR) + "/kzm " + arguments +
                                    "\" /dev/null >'" + log + "' 2>&1";
        [[maybe_unused]] const int status = std::system(command.c_str());
        std::ifstream in(log, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A whole-map picture of the sample world that takes a few seconds.
    std::string LongRender(const std::string& options = "") const
    {
        return "render --whole '" + Dir.File("NewWorld.kzm") + "' -o '" + Dir.File("big.png") + "' --scale 6 " +
               options;
    }
    test::TempDir Dir;
};

// What follows the last erase: nothing may be left of a line.
std::string AfterLastErase(const std::string& text)
{
    const std::size_t at = text.rfind(kErase);
    return at == std::string::npos ? text : text.substr(at + kErase.size());
}

TEST_F(Progress, OnATerminalTheLineUpdatesInPlaceAndIsErasedAtTheEnd)
{
    const std::string shown = OnTerminal(LongRender());
    EXPECT_NE(shown.find("\rkzm render: drawing "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left\033[K"), std::string::npos) << shown;
    EXPECT_EQ(AfterLastErase(shown), "");
}

TEST_F(Progress, QuietOrNotATerminalShowsNothing)
{
    EXPECT_EQ(OnTerminal(LongRender("--quiet")).find("kzm render: drawing"), std::string::npos);
    // Standard error to a file holds the system's line alone, as it always has.
    const test::ToolRun run = test::RunKzm(LongRender());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "Initialized KZM header\r\n");
}

TEST_F(Progress, CtrlCLeavesNoHalfLine)
{
    const std::string shown = OnTerminal(LongRender(), "timeout -s INT 1.5");
    EXPECT_NE(shown.find("\rkzm render: drawing "), std::string::npos) << shown;
    EXPECT_EQ(AfterLastErase(shown), "") << shown;
}

}  // namespace
}  // namespace kzm
