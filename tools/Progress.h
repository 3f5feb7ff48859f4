// One line on standard error, updated in place while long work runs: what is
// being done, the share done, the rate and the time left.
//
// Shown only where a person watches: when standard error is a terminal, the
// command was not told --quiet, and the work is expected to take more than
// about a second. Scripts and CI, whose standard error is a file or a pipe,
// see nothing of it. The line is erased when the work ends, whether it
// succeeded or failed (the progress is destroyed), and on Ctrl+C.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kzm::tool {

class Progress {
public:
    // what names the work ("kzm render"); unit what the rate counts ("rows").
    Progress(std::string what, std::string unit, bool quiet);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A new stage of the work ("writing"), counted from 0 to total of its
    // units (unit, when given, from now on); its share of the whole runs
    // from the share before to until.
    void Stage(std::string name, std::int64_t total, double until = 1.0, std::string unit = {});
    // The current stage's total, once it is known.
    void SetTotal(std::int64_t total) { StageTotal = total; }
    // How much of the current stage is done.
    void Update(std::int64_t done);
    // The line as it would be drawn now, for tests: empty until shown.
    const std::string& Line() const { return Shown; }

private:
    using Clock = std::chrono::steady_clock;
    void Erase();

    bool Enabled;
    std::string What, Unit, StageName;
    Clock::time_point Start = Clock::now();
    Clock::time_point StageStart = Start;
    Clock::time_point LastDrawn{};
    std::int64_t StageTotal = 0;
    bool Staged = false;
    double From = 0, Until = 1;  // the current stage's share of the whole
    std::string Shown;
};

}  // namespace kzm::tool
