// kzm-bench: the Google Benchmark runner, and one more use of the same
// program: `kzm-bench --write-map TILES PATH [COLUMNS] [--animated]` writes
// the benchmark map, with its animations when asked, so that scripts
// measuring the test bed and the tool read the very map the benchmarks do,
// written by the one writer of the format.
#include <charconv>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "bench/BenchMaps.h"

namespace {

// A whole number of at least 0, all of text; -1 otherwise.
int Count(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= 0 ? value : -1;
}

int WriteMap(int argc, char** argv)
{
    const int tiles = argc >= 4 ? Count(argv[2]) : -1;
    const bool animated = argc >= 5 && std::string_view(argv[argc - 1]) == "--animated";
    const int rest = argc - 4 - (animated ? 1 : 0);
    const int columns = rest == 1 ? Count(argv[4]) : 0;
    if (argc < 4 || rest > 1 || tiles < 0 || columns < 0) {
        std::cerr << "usage: kzm-bench --write-map TILES PATH [COLUMNS] [--animated]\n";
        return 2;
    }
    try {
        kzm::bench::WriteBigMap(argv[3], tiles, columns, animated);
    } catch (const std::exception& failure) {
        std::cerr << "kzm-bench: " << failure.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "--write-map")
        return WriteMap(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
