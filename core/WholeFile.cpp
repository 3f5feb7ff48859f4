/*
 * Reads a file whole after three checks. WhatIsThere first classifies the name without opening it.
 * The opened handle is then measured against maxBytes, and only after that is memory sized and
 * filled in one fread. Each failure leaves Data empty and sets a FileProblem, which
 * FileProblemText turns into the words a reader puts after the file's name.
 */
#include "core/WholeFile.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace kzm {

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string FileProblemText(FileProblem problem, std::int64_t maxBytes)
{
    switch (problem) {
    case FileProblem::None:
        return "";
    case FileProblem::Missing:
        return "no such file";
    case FileProblem::Folder:
        return "a folder, not a file";
    case FileProblem::NotAFile:
        return "not a regular file";
    case FileProblem::TooLarge:
        // Whole MiB, rounded down: a maxBytes of 134217728 reads "larger than 128 MiB".
        return "larger than " + std::to_string(maxBytes >> 20) + " MiB";
    case FileProblem::Unreadable:
        break;
    }
    // Unreadable, and any value outside the enumeration, fall through to this text.
    return "it cannot be opened or read to its end";
}

FileProblem WhatIsThere(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overload does not throw; a symbolic link is judged by what it points to. A
    // failure yields type none, or not_found when the name is absent.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    switch (status.type()) {
    case std::filesystem::file_type::regular:
        return FileProblem::None;
    case std::filesystem::file_type::not_found:
        return FileProblem::Missing;
    case std::filesystem::file_type::directory:
        return FileProblem::Folder;
    case std::filesystem::file_type::none:
        return FileProblem::Unreadable;  // the attributes themselves could not be had
    default:
        return FileProblem::NotAFile;
    }
}

template <class Bytes>
WholeFile<Bytes> ReadWholeFile(const std::filesystem::path& path, std::int64_t maxBytes)
{
    WholeFile<Bytes> file;
    file.Problem = WhatIsThere(path);
    if (file.Problem != FileProblem::None)
        return file;
    const std::unique_ptr<std::FILE, CloseFile> handle(std::fopen(path.c_str(), "rb"));
    // The size of what was opened, not of what the name held a moment before.
    const long size = handle && std::fseek(handle.get(), 0, SEEK_END) == 0 ? std::ftell(handle.get()) : -1;
    // The seek back to the start is needed because fread below reads from the current position.
    if (size < 0 || std::fseek(handle.get(), 0, SEEK_SET) != 0) {
        file.Problem = FileProblem::Unreadable;
        return file;
    }
    // Checked before the resize, so an oversized file allocates nothing.
    if (size > maxBytes) {
        file.Problem = FileProblem::TooLarge;
        return file;
    }
    file.Data.resize(static_cast<std::size_t>(size));
    // A file that shrank while it was read is not read to its end.
    if (std::fread(file.Data.data(), 1, file.Data.size(), handle.get()) != file.Data.size()) {
        // Data is emptied on a short read, so it stays empty unless Problem is None.
        file.Data = Bytes();
        file.Problem = FileProblem::Unreadable;
    }
    return file;
}

// Explicit instantiations matching the header's extern declarations; no other byte type is
// instantiated.
template WholeFile<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path&, std::int64_t);
template WholeFile<std::string> ReadWholeFile(const std::filesystem::path&, std::int64_t);

}  // namespace kzm
