// kzm sample DIR: writes the sample map "NewWorld.kzm" and its tileset
// "resource0.png" into DIR, both made by our own code.
#include <iostream>
#include <memory>
#include <string>

#include "sample/SampleFiles.h"
#include "tools/Command.h"

namespace kzm::tool {

Subcommand AddSampleCommand(CLI::App& app)
{
    auto* command = app.add_subcommand("sample", "Write the sample map NewWorld.kzm and its tileset resource0.png");
    auto folder = std::make_shared<std::string>();
    command->add_option("DIR", *folder, "the folder to write them to (made if missing)")->required();
    return {command, [folder] { return WriteSampleFiles(*folder, std::cout, std::cerr, "kzm sample: ") ? 0 : 1; }};
}

}  // namespace kzm::tool
