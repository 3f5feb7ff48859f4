// A whole file read into memory, under a bound on its size: picture files,
// Tiled's maps and tilesets. (A map file goes through the streams of
// core/Stream.h instead, as the test bed's reader is specified to.)
//
// Only a regular file is read: a folder, a pipe or a device is refused by
// what it is before anything is opened, so a read never waits on a pipe or
// runs on through an endless device. The size is checked before anything is
// allocated. A failure is reported as the reason, for the caller to word;
// memory running out throws std::bad_alloc, which says nothing about the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kzm {

enum class FileProblem {
    None,
    Missing,     // nothing by that name (or a folder on the way is missing)
    Folder,      // a folder by that name
    NotAFile,    // something else by that name: a pipe, a device, a socket
    TooLarge,    // more bytes than the bound
    Unreadable,  // there, but it cannot be opened or read to its end
};

template <class Bytes>
struct WholeFile {
    Bytes Data;  // the file's bytes; empty unless Problem is None
    FileProblem Problem = FileProblem::None;

    explicit operator bool() const { return Problem == FileProblem::None; }
};

// What is at path, judged by what it is, before anything is opened: None for
// a regular file, else Missing, Folder, NotAFile, or Unreadable when even
// that cannot be told. For a file read by other means (a map, through the
// streams) that must be refused as ReadWholeFile refuses one.
FileProblem WhatIsThere(const std::filesystem::path& path);

// What is wrong with a file, as every reader of one says it after its name:
// "no such file", "a folder, not a file", "larger than 128 MiB" (maxBytes,
// the bound it was read under)... Empty for None.
std::string FileProblemText(FileProblem problem, std::int64_t maxBytes);

// The file's bytes as a std::vector<std::uint8_t> or as a std::string (text
// parsed in place); files of more than maxBytes are refused.
template <class Bytes = std::vector<std::uint8_t>>
[[nodiscard]] WholeFile<Bytes> ReadWholeFile(const std::filesystem::path& path, std::int64_t maxBytes);

extern template WholeFile<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path&, std::int64_t);
extern template WholeFile<std::string> ReadWholeFile(const std::filesystem::path&, std::int64_t);

}  // namespace kzm
