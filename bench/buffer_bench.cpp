// The line scans that the key loop repeats every turn, on a full-size text.
#include <benchmark/benchmark.h>

#include "editor/buffer/text_buffer.h"

namespace {

buffer::TextBuffer& fullText(int lineLength) {
  static buffer::TextBuffer text;
  for (int n = 0; n < buffer::textCapacity; ++n)
    text.bytes[n] = n % (lineLength + 1) == lineLength ? buffer::lineFeed : 'a' + n % 26;
  text.length = buffer::textCapacity;
  return text;
}

// The cursor's line near the end: its start and length, as each key-loop turn asks.
void lineNearTheEnd(benchmark::State& state) {
  const buffer::TextBuffer& text = fullText(static_cast<int>(state.range(0)));
  const auto line = static_cast<int16_t>(buffer::lastLineIndex(text) - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(buffer::lineStart(text, line));
    benchmark::DoNotOptimize(buffer::lineLengthOf(text, line));
  }
}
BENCHMARK(lineNearTheEnd)->Arg(104)->Arg(1);

void countLines(benchmark::State& state) {
  const buffer::TextBuffer& text = fullText(104);
  for (auto _ : state) benchmark::DoNotOptimize(buffer::lastLineIndex(text));
}
BENCHMARK(countLines);

}  // namespace

BENCHMARK_MAIN();
