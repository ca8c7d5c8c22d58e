// What the window host spends on each changed frame: the emulated screen composed at the
// window's size (whole repeats and the smoothed remainder), for the common window sizes, beside
// the floor of any composition: writing every pixel of the window once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "bench/bench_table.h"
#include "host/window_scale.h"

namespace {

struct WindowSize {
  int width, height, screenHeight;
};
constexpr WindowSize sizes[] = {
    {640, 480, 200},   {1024, 768, 200},  {1280, 960, 200},
    {1920, 1080, 200}, {1920, 1080, 350}, {3840, 2160, 200},
};

std::string argsOf(const WindowSize& s) {
  return std::to_string(s.width) + "/" + std::to_string(s.height) + "/" +
         std::to_string(s.screenHeight);
}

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

// Every pixel of the window written once, as the plainest composition must.
void fillWindow(benchmark::State& state) {
  pc::Frame window;
  window.width = static_cast<int>(state.range(0));
  window.height = static_cast<int>(state.range(1));
  window.pixels.resize(static_cast<size_t>(window.width) * static_cast<size_t>(window.height));
  uint32_t colour = 0;
  for (auto _ : state) {
    std::fill(window.pixels.begin(), window.pixels.end(), ++colour);
    benchmark::DoNotOptimize(window.pixels.data());
  }
}

void registerSizes(benchmark::internal::Benchmark* b) {
  for (const WindowSize& s : sizes) b->Args({s.width, s.height, s.screenHeight});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(composeAtSize)->Apply(registerSizes);
BENCHMARK(fillWindow)->Apply(registerSizes);

const bool tabled = [] {
  for (const WindowSize& s : sizes) {
    benchtable::compare("composeAtSize/" + argsOf(s), "fillWindow/" + argsOf(s));
  }
  return true;
}();

}  // namespace

TAVO_BENCH_MAIN();
