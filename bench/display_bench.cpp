// The editor's redraw costs: the template copy that starts every redraw of the text area, one
// page copy for comparison, and the text lines drawn from a full-size text.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/buffer/text_buffer.h"
#include "editor/display/display.h"
#include "hp48/hp_font.h"
#include "pc/machine.h"
#include "pc/services.h"

namespace {

struct Setup {
  pc::Machine machine;
  hp48::HpFont font;
  buffer::TextBuffer text;
  int16_t lastLine = 0;
};

// A 30000-byte text of 104-character lines (the editor's own line width); glyphs inked on every
// row, so every row costs its masked writes.
Setup& setup(int16_t height, int lineLength) {
  static Setup s;
  pc::initMachine(s.machine, {});
  pc::attachMachine(&s.machine);
  for (unsigned i = 0; i < s.font.glyphRows.size(); ++i) {
    s.font.glyphRows[i] = static_cast<uint8_t>(i * 59 + i / 8 * 37) | 0x81;
  }
  s.font.height = height;
  int n = 0;
  while (n < buffer::textCapacity) {
    const bool lineEnd = n % (lineLength + 1) == lineLength;
    s.text.bytes[n] = lineEnd ? buffer::lineFeed : static_cast<uint8_t>(33 + n % 90);
    ++n;
  }
  s.text.length = buffer::textCapacity;
  s.lastLine = buffer::lastLineIndex(s.text);
  display::attachFont(s.font);
  display::attachText(s.text);
  display::setGraphicsMode();
  display::selectDrawPage(display::templatePage);
  display::drawVerticalLine(display::marginX, display::marginColour);
  display::selectDrawPage(0);
  return s;
}

void copyTemplate(benchmark::State& state) {
  setup(8, 104);
  for (auto _ : state) {
    display::copyVideo(display::pageAddress(3), display::pageAddress(1), display::textAreaBytes);
  }
}
BENCHMARK(copyTemplate);

void copyPage(benchmark::State& state) {
  setup(8, 104);
  for (auto _ : state) {
    display::copyVideo(display::pageAddress(0), display::pageAddress(1), display::pageSize);
  }
}
BENCHMARK(copyPage);

// 23 lines of 104 glyphs at h = 8, near the end of the text (the line scan included).
void drawTextLines23(benchmark::State& state) {
  Setup& s = setup(8, 104);
  for (auto _ : state) {
    display::drawTextLines(0, static_cast<uint16_t>(s.lastLine - 23), 23);
  }
}
BENCHMARK(drawTextLines23);

// The largest redraw of the text area: template copy, then 30 lines of 105 glyphs at h = 6.
void redrawLargest(benchmark::State& state) {
  Setup& s = setup(6, 105);
  for (auto _ : state) {
    display::copyVideo(display::pageAddress(3), display::pageAddress(1), display::textAreaBytes);
    display::drawTextLines(0, static_cast<uint16_t>(s.lastLine - 30), 30);
  }
}
BENCHMARK(redrawLargest);

}  // namespace

BENCHMARK_MAIN();
