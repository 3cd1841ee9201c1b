// What one update of a constant-force device costs Zorbo before the device call: rendering the
// engine's sample for the tick and turning it into SDL's level.
//   build/tests/sound/constant_levels_benchmark

#include "tvx/synth/ConstantLevels.h"

#include <benchmark/benchmark.h>

namespace {

void OneUpdate(benchmark::State& state)
{
    tvx::ConstantLevels levels;
    tvx::PeriodicParams engine;
    engine.magnitude = 5000;
    engine.period = 14000;
    std::string error;
    levels.Voices().Start(*levels.Voices().Create(engine, error), tvx::kUntilStopped);
    std::uint64_t tick = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(levels.LevelAt(tick++));
}
BENCHMARK(OneUpdate);

}  // namespace

BENCHMARK_MAIN();
