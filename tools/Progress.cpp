#include "tools/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Terminal.h"

namespace kzm::tool {

namespace {

// Nothing is shown before this much time has passed, and then only when the
// whole is expected to take more than kWorthShowing.
constexpr double kFirstLook = 0.3;
constexpr double kWorthShowing = 1.0;
// Redrawn at most this often.
constexpr double kRedraw = 0.1;

std::string Rate(double perSecond)
{
    char text[32];
    if (perSecond >= 1e6)
        std::snprintf(text, sizeof text, "%.1f M", perSecond / 1e6);
    else if (perSecond >= 1e4)
        std::snprintf(text, sizeof text, "%.0f k", perSecond / 1e3);
    else
        std::snprintf(text, sizeof text, "%.0f ", perSecond);
    return text;
}

std::string Duration(double seconds)
{
    const auto whole = static_cast<long>(std::ceil(seconds));
    if (whole < 60)
        return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

}  // namespace

Progress::Progress(std::string what, std::string unit, bool quiet)
    : Enabled(!quiet && StandardErrorIsTerminal()), What(std::move(what)), Unit(std::move(unit))
{}

Progress::~Progress()
{
    Erase();
}

void Progress::Stage(std::string name, std::int64_t total, double until, std::string unit)
{
    if (!unit.empty())
        Unit = std::move(unit);
    From = Staged ? Until : 0.0;
    Until = std::max(From, until);
    Staged = true;
    StageName = std::move(name);
    StageTotal = total;
    StageStart = Clock::now();
}

void Progress::Update(std::int64_t done)
{
    if (!Enabled || StageTotal <= 0)
        return;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - Start).count();
    if (seconds < kFirstLook || std::chrono::duration<double>(now - LastDrawn).count() < kRedraw)
        return;
    const double stageShare = std::clamp(static_cast<double>(done) / static_cast<double>(StageTotal), 0.0, 1.0);
    const double share = From + (Until - From) * stageShare;
    if (Shown.empty() && (share <= 0 || seconds / share < kWorthShowing))
        return;
    LastDrawn = now;
    const double stageSeconds = std::chrono::duration<double>(now - StageStart).count();
    std::string line =
        What + ": " + (StageName.empty() ? "" : StageName + " ") + std::to_string(static_cast<int>(share * 100)) + "%";
    if (stageSeconds > 0 && done > 0)
        line += ", " + Rate(static_cast<double>(done) / stageSeconds) + Unit + "/s";
    if (share > 0)
        line += ", " + Duration(seconds / share - seconds) + " left";
    // One line, never wrapped: a wrapped line cannot be redrawn in place.
    line.resize(std::min<std::size_t>(line.size(), static_cast<std::size_t>(std::max(1, TerminalColumns() - 1))));
    if (Shown.empty())
        EraseLineOnInterrupt(true);
    Shown = line;
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
}

void Progress::Erase()
{
    if (Shown.empty())
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    Shown.clear();
    EraseLineOnInterrupt(false);
}

}  // namespace kzm::tool
