// What the window host spends on each changed frame: the emulated screen composed at the
// window's size (whole repeats and the smoothed remainder), for the common window sizes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/window_scale.h"

namespace {

void composeAtSize(benchmark::State& state) {
  pc::Frame screen;
  screen.width = 640;
  screen.height = static_cast<int>(state.range(2));
  screen.pixels.resize(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height));
  for (size_t i = 0; i < screen.pixels.size(); ++i) {
    screen.pixels[i] = (i * 2654435761u) & 0xFFFFFF;
  }
  pc::Frame window;
  for (auto _ : state) {
    host::composeWindow(screen, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                        window);
    benchmark::DoNotOptimize(window.pixels.data());
  }
}
BENCHMARK(composeAtSize)
    ->Args({640, 480, 200})
    ->Args({1024, 768, 200})
    ->Args({1280, 960, 200})
    ->Args({1920, 1080, 200})
    ->Args({1920, 1080, 350})
    ->Args({3840, 2160, 200})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
