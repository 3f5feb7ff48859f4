// The sample world on disk: "NewWorld.kzm" and its tileset "resource0.png",
// as the test bed looks for them.
#pragma once

#include <filesystem>
#include <ostream>

namespace kzm::tool {

// Writes both files into folder, making it when missing, and one line about
// each to out. On failure, a line naming what could not be made goes to err
// (behind prefix) and the answer is false.
bool WriteSampleFiles(const std::filesystem::path& folder, std::ostream& out, std::ostream& err, const char* prefix);

}  // namespace kzm::tool
