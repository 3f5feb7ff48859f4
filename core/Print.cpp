/*
 * Sends each printed line to the calling thread's innermost PrintLineDivert or, when there is
 * none, to one process-wide stream (standard output by default) as text followed by "\r\n" and a
 * flush. Diversions and captures each put back what they replaced when destroyed, so they must end
 * in reverse order.
 */
#include "core/Print.h"

#include <utility>

namespace kzm {

namespace {
std::FILE* LineStream = nullptr;  // null: standard output
// The innermost diversion of this thread's lines; null when they go to the stream.
thread_local PrintLineDivert* Diversion = nullptr;
}  // namespace

std::FILE* SetPrintLineStream(std::FILE* stream)
{
    // Reports stdout rather than null, so restoring the answer later sends lines to the same
    // place.
    std::FILE* previous = LineStream ? LineStream : stdout;
    LineStream = stream;
    return previous;
}

void PrintLine(LineLevel level, std::string_view utf8)
{
    // A diversion outranks any capture stream; one with an empty receiver swallows lines.
    if (Diversion) {
        try {
            if (Diversion->Receiver)
                Diversion->Receiver(level, utf8);
        } catch (...) {
            // The line is lost; the caller, perhaps handling a failure of its own, goes on.
        }
        return;
    }
    std::FILE* out = LineStream ? LineStream : stdout;
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fputs("\r\n", out);
    std::fflush(out);
}

void PrintLine(std::string_view utf8)
{
    PrintLine(LineLevel::Info, utf8);
}

void PrintLine(const String& text)
{
    PrintLine(LineLevel::Info, ToUtf8(text));
}

void PrintLine(LineLevel level, const String& text)
{
    PrintLine(level, ToUtf8(text));
}

PrintLineDivert::PrintLineDivert(Sink sink) : Receiver(std::move(sink)), Previous(Diversion)
{
    Diversion = this;
}

PrintLineDivert::~PrintLineDivert()
{
    Diversion = Previous;
}

// If the file cannot be opened, the stream set is null, which sends lines to standard output.
PrintLineCapture::PrintLineCapture(Mode mode)
    : File(mode == Keep ? std::tmpfile() : std::fopen("/dev/null", "w+")), Previous(SetPrintLineStream(File))
{}

PrintLineCapture::~PrintLineCapture()
{
    SetPrintLineStream(Previous);
    if (File)
        std::fclose(File);
}

std::string PrintLineCapture::Raw() const
{
    std::string text;
    if (!File)
        return text;
    std::fflush(File);
    std::rewind(File);
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, File)) > 0)
        text.append(buffer, got);
    // Back to the end, so that later lines append after the ones already written.
    std::fseek(File, 0, SEEK_END);
    return text;
}

std::vector<std::string> PrintLineCapture::Lines() const
{
    std::vector<std::string> lines;
    const std::string text = Raw();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // A trailing "\r\n" ends the loop with no empty last line: "a\r\nb\r\n" gives a and b.
        start = end + 2;
    }
    return lines;
}

std::int64_t PrintLineCapture::Size() const
{
    return File ? static_cast<std::int64_t>(std::ftell(File)) : 0;
}

}  // namespace kzm
