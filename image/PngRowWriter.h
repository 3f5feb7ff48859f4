// Writes a PNG file one row at a time, for pictures too large to hold whole.
//
// Memory stays bounded whatever the picture's height: rows are gathered
// into segments of about 1 MiB, deflated by worker threads (one fewer than
// the cores) while the next rows come, and by the writer's own thread while
// it waits for them, so a large picture compresses on every core; at most
// a few tens of MiB of rows wait to be written. The file
// appears only when it is complete: rows go to a temporary file beside the
// target, which Finish renames into place. A writer that fails, or that is
// destroyed before Finish, removes its temporary file and leaves whatever
// was at the target untouched. Failures are reported as false, never thrown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "core/String.h"

namespace kzm {

class PngRowWriter {
public:
    // An 8-bit RGBA PNG (alpha true) or RGB PNG (alpha false) of width x
    // height pixels, 1 to kMaxImageSide each. Check IsOpen: a size out of
    // range or a folder that cannot be written leaves the writer failed.
    PngRowWriter(const std::filesystem::path& path, int width, int height, bool alpha);
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    // True until something has failed or the file is finished.
    bool IsOpen() const;
    // The next row, top first, as 8-bit RGBA: width x 4 bytes (an RGB file
    // drops the alpha bytes). False when the row is short, every row has
    // been written, or writing fails; the writer is failed from then on.
    [[nodiscard]] bool WriteRow(std::span<const std::uint8_t> rgba);
    // After the last row: ends the file and renames it to the target. False
    // when rows are missing or anything failed; no file is left behind then.
    [[nodiscard]] bool Finish();
    // Why the writer failed, in a few words; empty while it has not.
    const std::string& Error() const;

private:
    struct Session;
    std::unique_ptr<Session> State;
};

}  // namespace kzm
