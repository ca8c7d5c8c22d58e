// The line scans of a full-size text, beside the floor of any scan: reading its 30000 bytes once
// (memchr for a byte the text does not hold).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_table.h"
#include "editor/buffer/text_buffer.h"

namespace {

buffer::TextBuffer& fullText(int lineLength) {
  static buffer::TextBuffer text;
  for (int n = 0; n < buffer::textCapacity; ++n)
    text.bytes[n] = n % (lineLength + 1) == lineLength ? buffer::lineFeed : 'a' + n % 26;
  text.length = buffer::textCapacity;
  return text;
}

// The cursor's line near the end: its start and length.
void lineNearTheEnd(benchmark::State& state) {
  const buffer::TextBuffer& text = fullText(static_cast<int>(state.range(0)));
  const auto line = static_cast<int16_t>(buffer::lastLineIndex(text) - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(buffer::lineStart(text, line));
    benchmark::DoNotOptimize(buffer::lineLengthOf(text, line));
  }
}
BENCHMARK(lineNearTheEnd)->ArgName("line")->Arg(104)->Arg(1);

void countLines(benchmark::State& state) {
  const buffer::TextBuffer& text = fullText(104);
  for (auto _ : state) benchmark::DoNotOptimize(buffer::lastLineIndex(text));
}
BENCHMARK(countLines);

void readText(benchmark::State& state) {
  const buffer::TextBuffer& text = fullText(104);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memchr(text.bytes.data(), 0xFF, buffer::textCapacity));
  }
}
BENCHMARK(readText);

const bool tabled = [] {
  benchtable::compare("lineNearTheEnd/line:104", "readText");
  benchtable::compare("lineNearTheEnd/line:1", "readText");
  benchtable::compare("countLines", "readText");
  return true;
}();

}  // namespace

TAVO_BENCH_MAIN();
