// The key loop on the largest text: a 30000-byte text of 104-character lines, the cursor near
// its end, a font of height 6 (30 rows of 105 glyphs: the most a redraw draws). Each measured
// step is one whole turn of the loop (status band, key read, dispatch, page shown).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "editor/display/display.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/blocks.h"
#include "editor/screen.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/services.h"

namespace {

// Keys come from the benchmark itself; the loop must never wait.
struct BenchHost : pc::Host {
  void poll(pc::Machine&) override {}
  void waitForKey(pc::Machine&) override { std::abort(); }
  bool verticalRetrace(pc::Machine&) override { return false; }
};

struct Bench {
  std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
  BenchHost host;

  Bench() {
    pc::initMachine(*machine, pc::DosConfig{});
    machine->host = &host;
    pc::attachMachine(machine.get());
    using namespace editor;
    for (int c = 0; c < 256; ++c)
      for (int r = 0; r < 8; ++r)
        font.glyphRows[static_cast<size_t>(8 * c + r)] = static_cast<uint8_t>(c ^ (r * 37));
    font.height = 6;
    text.length = 0;
    for (int i = 0; i < buffer::textCapacity; ++i) {
      text.bytes[static_cast<size_t>(i)] =
          i % 105 == 104 ? buffer::lineFeed : static_cast<uint8_t>('A' + i % 26);
    }
    text.length = buffer::textCapacity;
    display::attachFont(font);
    display::attachText(text);
    display::setGraphicsMode();
    resetView();
  }
  ~Bench() { pc::attachMachine(nullptr); }

  void turn(uint8_t character, uint8_t scan) {
    pc::keyboardPush(machine->keyboard, scan, character, scan);
    editor::recomputeCursor();
    editor::updateBlockOffsets();
    editor::drawStatusBand();
    editor::readKeyEvent();
    editor::dispatchKey();
  }
};

int16_t lastLine() { return buffer::lastLineIndex(editor::text); }

void BM_TypeCharacter(benchmark::State& st) {
  Bench b;
  using editor::state;
  state.topLine = static_cast<int16_t>(lastLine() - state.visibleRows + 1);
  state.cursorRow = static_cast<int16_t>(state.visibleRows - 2);
  editor::redrawAll();
  for (auto _ : st) {
    // On a line of 104 characters an insert replaces, so the text keeps its 30000 bytes.
    state.cursorColumn = 50;
    b.turn('x', 0x2D);
  }
}
BENCHMARK(BM_TypeCharacter);

void BM_PageDown(benchmark::State& st) {
  Bench b;
  using editor::state;
  const int16_t top = static_cast<int16_t>(lastLine() - 2 * state.visibleRows);
  for (auto _ : st) {
    state.topLine = top;
    state.cursorRow = 10;
    b.turn(0, 0x51);
  }
}
BENCHMARK(BM_PageDown);

void BM_DownScrolling(benchmark::State& st) {
  Bench b;
  using editor::state;
  const int16_t top = static_cast<int16_t>(lastLine() - state.visibleRows - 5);
  for (auto _ : st) {
    state.topLine = top;
    state.cursorRow = static_cast<int16_t>(state.visibleRows - 1);
    b.turn(0, 0x50);
  }
}
BENCHMARK(BM_DownScrolling);

void BM_CopyPage(benchmark::State& st) {
  Bench b;
  for (auto _ : st) display::copyVideo(0, 16000, 16000);
}
BENCHMARK(BM_CopyPage);

}  // namespace

BENCHMARK_MAIN();
