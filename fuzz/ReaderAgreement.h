// The reader's seed maps, and what a read of a map gives written out as
// text, through TKZMReader::Read and through the streaming parser: the
// reader's fuzz target and a unit test hold the two equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kzm::fuzz {

using Bytes = std::vector<std::uint8_t>;

// The reader's seed corpus: a small map, cut, in sections, and the hostile
// announcements, each with its name.
std::vector<std::pair<std::string, Bytes>> ReaderSeeds();

// Every field of the read result, its level's records and the lines printed,
// one value per line.
std::string ReadAsText(const std::string& path);
// The same from ParseKzm through a window of windowBytes, with a consumer
// that keeps copies of what it is handed.
std::string ParseAsText(const std::string& path, std::size_t windowBytes);

}  // namespace kzm::fuzz
