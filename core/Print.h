// The system's diagnostic lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"

namespace kzm {

// Writes the text and a line end (carriage return, line feed) to the line
// stream, standard output unless redirected, and flushes it.
void PrintLine(const String& text);
void PrintLine(std::string_view utf8);

// What a line reports. The line stream shows no level (the lines are the
// system's own, word for word); a diversion below receives it.
enum class LineLevel { Info, Error };
// PrintLine with a level; the two above are Info.
void PrintLine(LineLevel level, const String& text);
void PrintLine(LineLevel level, std::string_view utf8);

// Where PrintLine writes. The `kzm` tool sends the system's lines to standard
// error so that its own output stays clean. Returns the previous stream.
std::FILE* SetPrintLineStream(std::FILE* stream);

// Takes PrintLine's lines while it lives, then gives PrintLine back its
// previous stream. Kept, the lines go to a temporary file and can be read
// back (tests check them); dropped, they go nowhere (benchmarks and fuzz
// targets, which would drown in them). Guards nest.
class PrintLineCapture {
public:
    enum Mode { Keep, Drop };
    explicit PrintLineCapture(Mode mode = Keep);
    ~PrintLineCapture();
    PrintLineCapture(const PrintLineCapture&) = delete;
    PrintLineCapture& operator=(const PrintLineCapture&) = delete;

    // The lines written so far, without their CR LF ends.
    std::vector<std::string> Lines() const;
    // Everything written so far, line ends included.
    std::string Raw() const;
    // How many bytes were written so far, without reading them back: for
    // millions of lines.
    std::int64_t Size() const;

private:
    std::FILE* File;  // null when it could not be made: the lines then go to standard output
    std::FILE* Previous;
};

// Hands the lines this thread prints to a function while it lives, in place
// of the line stream: each line's level and its text, without the line end.
// An empty function drops them. Other threads keep printing where they did,
// so a game loading on one thread leaves the lines of another alone.
// Diversions nest, the innermost receiving; a PrintLineCapture made inside a
// diversion sees nothing of this thread's lines. A function that throws loses
// that line and nothing else: PrintLine never raises, as the guarded
// operations that print from their failure handlers need.
class PrintLineDivert {
public:
    using Sink = std::function<void(LineLevel level, std::string_view utf8)>;
    explicit PrintLineDivert(Sink sink);
    ~PrintLineDivert();
    PrintLineDivert(const PrintLineDivert&) = delete;
    PrintLineDivert& operator=(const PrintLineDivert&) = delete;

private:
    friend void PrintLine(LineLevel level, std::string_view utf8);
    Sink Receiver;
    PrintLineDivert* Previous;
};

}  // namespace kzm
