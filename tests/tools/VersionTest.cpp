// kzm --version and the version in kzm --help: the project's one number.
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/RunTool.h"

namespace kzm {
namespace {

TEST(KzmVersion, IsTheProjectsVersion)
{
    const test::ToolRun version = test::RunKzm("--version");
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "kzm " KZM_VERSION "\n");
    const test::ToolRun help = test::RunKzm("--help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("kzm " KZM_VERSION ":"), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("diff"), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace kzm
