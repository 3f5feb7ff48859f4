// The reader's seed maps, and what a read of a map gives written out as
// text, through TKZMReader::Read and through the streaming parser: the
// reader's fuzz target and a unit test hold the two equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/KzmParser.h"

namespace kzm::fuzz {

using Bytes = std::vector<std::uint8_t>;

// The reader's seed corpus: a small map, cut, in sections, and the hostile
// announcements, each with its name.
std::vector<std::pair<std::string, Bytes>> ReaderSeeds();

// Phantom records are bounded the same way at any allowance; a small one
// keeps each fuzz execution short. At 1 MiB a fuzzed length could make every
// execution build strings of 350,000 characters and thousands of zero tiles,
// and the runs crawled at about 400 a second.
inline constexpr KzmLimits kFuzzLimits{.PhantomAllowance = std::int64_t{1} << 16};

// Every field of the read result, its level's records and the lines printed,
// one value per line.
std::string ReadAsText(const std::string& path, const KzmLimits& limits = {});
// The same from ParseKzm through a window of windowBytes, with a consumer
// that keeps copies of what it is handed.
std::string ParseAsText(const std::string& path, std::size_t windowBytes, const KzmLimits& limits = {});

}  // namespace kzm::fuzz
