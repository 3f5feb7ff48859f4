// The game kit's tile look-ups on a large map: making the index once, and a
// game's questions each frame (which tiles cover this cell, this box).
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench/BenchMaps.h"
#include "core/Print.h"
#include "game/MapTiles.h"
#include "mapdata/TKZMReader.h"

namespace kzm::bench {
namespace {

Ref<TRKLevel> BigLevel(int tiles)
{
    const PrintLineCapture quiet(PrintLineCapture::Drop);
    return TKZMReader::Read(FromUtf8(BigMapFile(tiles)))->GetLevel();
}

void BM_MapTilesIndex(benchmark::State& state)
{
    const Ref<TRKLevel> level = BigLevel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const MapTiles tiles(*level);
        benchmark::DoNotOptimize(tiles.Layers().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapTilesIndex)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One cell of each layer, walking over the grid: what a game asks of the
// cells under its player and its monsters.
void BM_MapTilesAtCell(benchmark::State& state)
{
    const Ref<TRKLevel> level = BigLevel(static_cast<int>(state.range(0)));
    const MapTiles tiles(*level);
    const std::int64_t columns = level->GetDimensions()->Columns, rows = level->GetDimensions()->Rows;
    std::int64_t at = 0, found = 0;
    for (auto _ : state) {
        at = (at + 7919) % (columns * rows);
        for (std::int32_t layer = 0; layer < kBigMapLayers; ++layer)
            found += static_cast<std::int64_t>(tiles.At(layer, at % columns, at / columns).size());
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kBigMapLayers);
}
BENCHMARK(BM_MapTilesAtCell)->Arg(1000000);

// A box of 800 x 600 pixels on one layer: a screen's worth of tiles.
void BM_MapTilesInScreen(benchmark::State& state)
{
    const Ref<TRKLevel> level = BigLevel(static_cast<int>(state.range(0)));
    const MapTiles tiles(*level);
    const MapBox grid = tiles.Grid();
    double x = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        x = x + 977 > grid.Right - 800 ? 0 : x + 977;
        found += static_cast<std::int64_t>(tiles.In(1, {x, x / 2, x + 800, x / 2 + 600}).size());
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_MapTilesInScreen)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kzm::bench
