// The key loop on the largest texts: 30000 bytes of 104-character lines, the cursor near the
// end. Each measured step is one whole turn of the loop (status band, key read, dispatch, page
// shown), held against floors measured in the same run: the same pixels written by plain code
// (floors.h), a memcpy of the bytes the turn writes, and for a typed character the same turn on
// a text of 1000 bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_table.h"
#include "bench/editor_setup.h"
#include "bench/floors.h"
#include "editor/blocks.h"
#include "editor/display/display.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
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

constexpr uint8_t pageDownScan = 0x51, xScan = 0x2D;

struct Bench {
  std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
  BenchHost host;
  std::unique_ptr<floors::Planes> planes = std::make_unique<floors::Planes>();

  Bench(int16_t height, int length) {
    using namespace editor;
    benchsetup::startEditorScreen(*machine, &host, height);
    for (int i = 0; i < buffer::textCapacity; ++i) {
      text.bytes[static_cast<size_t>(i)] =
          i % 105 == 104 ? buffer::lineFeed : static_cast<uint8_t>('A' + i % 26);
    }
    text.length = static_cast<int16_t>(length);
    resetView();
    buffer::armLineMemo(text);   // as the key loop runs
  }
  ~Bench() {
    buffer::disarmLineMemo();
    pc::attachMachine(nullptr);
  }

  void turn(uint8_t character, uint8_t scan) {
    pc::keyboardPush(machine->keyboard, scan, character, scan);
    editor::runKeyLoopTurn();
  }
};

int16_t lastLine() { return buffer::lastLineIndex(editor::text); }

// ---- Floors -------------------------------------------------------------------------------
constexpr uint16_t bandOffset = display::textAreaBytes;

uint16_t pageAt(uint8_t page) { return display::pageAddress(page); }

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// What the band strings are at the start of a turn.
struct BandText {
  std::string status, position;
};

BandText bandText() {
  using editor::state;
  return {state.fileName.view().empty() ? "   " + std::to_string(editor::text.length) + " octets"
                                        : std::string(state.fileName.view()) + "   " +
                                              std::to_string(editor::text.length) + " octets",
          std::to_string(state.cursorColumn) + ":" + std::to_string(state.cursorLine)};
}

// The band composed on the scratch rows and copied to the band of the page on show.
void floorBand(floors::Planes& planes, const BandText& band, uint8_t shownPage) {
  const int h = editor::font.height;
  const uint8_t* glyphs = editor::font.glyphRows.data();
  floors::clearBytes(planes, display::scratchAddress, display::statusAreaBytes);
  const uint16_t page3 = pageAt(display::templatePage);
  floors::drawGlyphRun(planes, page3, bytesOf(band.status), 0, 184, h, glyphs,
                       display::highlightColour);
  floors::drawGlyphRun(planes, page3, bytesOf(band.position), 580, 184, h, glyphs,
                       display::highlightColour);
  floors::drawGlyphRun(planes, page3, bytesOf(std::string(editor::helpLine)), 0, 192, h, glyphs,
                       display::messageColour);
  floors::copyBytes(planes, display::scratchAddress,
                    static_cast<uint16_t>(pageAt(shownPage) + bandOffset),
                    display::statusAreaBytes);
}

uint16_t areaBytes() {
  return static_cast<uint16_t>(editor::state.visibleRows * editor::font.height * 80);
}

// Page Down: the band on the page on show, then the other page's text area from the template,
// the screen of text and the cursor's cell.
struct PageDownFloor {
  BandText band;
  uint8_t shown, drawn;
  int start;          // where the new top line starts
  int16_t markX, markY;

  void run(floors::Planes& planes) const {
    floorBand(planes, band, shown);
    const uint16_t page = pageAt(drawn);
    floors::copyBytes(planes, pageAt(display::templatePage), page, areaBytes());
    floors::drawTextLines(planes, page, std::span(editor::text.bytes).first(editor::text.length),
                          start, editor::state.visibleRows, editor::font.height,
                          editor::font.glyphRows.data(), display::inkColour);
    floors::markCell(planes, page, static_cast<unsigned>(markX), markY, editor::font.height,
                     display::cursorColour, true);
  }
};

// A typed character: the band, the other page's text area copied from the page on show, the
// cursor's row from the template and its line of text, the cursor's cell moved.
struct TypedFloor {
  BandText band;
  uint8_t shown, drawn;
  int row, start;
  int16_t oldX, oldY, markX, markY;

  void run(floors::Planes& planes) const {
    const int h = editor::font.height;
    floorBand(planes, band, shown);
    const uint16_t page = pageAt(drawn);
    floors::copyBytes(planes, pageAt(shown), page, areaBytes());
    const auto rowAddress = static_cast<uint16_t>(page + row * h * 80);
    floors::copyBytes(planes, pageAt(display::templatePage), rowAddress,
                      static_cast<uint16_t>(h * 80));
    floors::drawTextLines(planes, rowAddress,
                          std::span(editor::text.bytes).first(editor::text.length), start, 1, h,
                          editor::font.glyphRows.data(), display::inkColour);
    floors::markCell(planes, page, static_cast<unsigned>(oldX), oldY, h, display::cursorColour,
                     false);
    floors::markCell(planes, page, static_cast<unsigned>(markX), markY, h, display::cursorColour,
                     true);
  }
};

// A floor is only a floor if it gives the program's pixels: one turn of each, compared.
template <typename Floor, typename Prepare, typename MakeFloor>
bool sameAsProgram(benchmark::State& st, Bench& b, Prepare prepare, MakeFloor makeFloor,
                   uint8_t character, uint8_t scan) {
  prepare();
  *b.planes = b.machine->ega.planes;
  editor::recomputeCursor();
  const BandText band = bandText();
  const uint8_t shown = editor::state.drawPage;
  const int16_t oldX = editor::state.markX, oldY = editor::state.markY;
  b.turn(character, scan);
  const Floor floor = makeFloor(band, shown, oldX, oldY);
  floor.run(*b.planes);
  if (*b.planes == b.machine->ega.planes) return true;
  st.SkipWithError("the floor's pixels differ from the program's");
  return false;
}

// ---- Page Down ----------------------------------------------------------------------------
void preparePageDown() {
  using editor::state;
  state.topLine = static_cast<int16_t>(lastLine() - 2 * state.visibleRows);
  state.cursorRow = 10;
}

void pageDown(benchmark::State& st) {
  Bench b(static_cast<int16_t>(st.range(0)), buffer::textCapacity);
  for (auto _ : st) {
    preparePageDown();
    b.turn(0, pageDownScan);
  }
}
BENCHMARK(pageDown)->Name("PageDown")->ArgName("h")->Arg(6)->Arg(8);

PageDownFloor makePageDownFloor(const BandText& band, uint8_t shown, int16_t, int16_t) {
  using editor::state;
  return {band, shown, state.drawPage, buffer::lineStart(editor::text, state.topLine),
          state.markX, state.markY};
}

void pageDownFloor(benchmark::State& st) {
  Bench b(static_cast<int16_t>(st.range(0)), buffer::textCapacity);
  if (!sameAsProgram<PageDownFloor>(st, b, preparePageDown, makePageDownFloor, 0, pageDownScan)) {
    return;
  }
  preparePageDown();
  editor::recomputeCursor();
  const uint8_t shown = editor::state.drawPage;
  const BandText band = bandText();
  b.turn(0, pageDownScan);
  const PageDownFloor floor = makePageDownFloor(band, shown, 0, 0);
  for (auto _ : st) {
    floor.run(*b.planes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(pageDownFloor)->Name("PageDownFloor")->ArgName("h")->Arg(6)->Arg(8);

// The bytes a Page Down writes: a text area and a band, in four planes.
void pageDownMemcpy(benchmark::State& st) {
  Bench b(static_cast<int16_t>(st.range(0)), buffer::textCapacity);
  const auto count = static_cast<uint16_t>(areaBytes() + display::statusAreaBytes);
  for (auto _ : st) {
    floors::copyBytes(*b.planes, pageAt(display::templatePage), pageAt(1), count);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(pageDownMemcpy)->Name("PageDownMemcpy")->ArgName("h")->Arg(6)->Arg(8);

// ---- A typed character --------------------------------------------------------------------
// On a line of 104 characters an insert replaces, so the text keeps its length. The cursor's
// line is the text's last but one.
void prepareTyping() {
  using editor::state;
  const int16_t line = static_cast<int16_t>(lastLine() - 1);
  state.topLine = static_cast<int16_t>(std::max(0, line - (state.visibleRows - 2)));
  state.cursorRow = static_cast<int16_t>(line - state.topLine);
  state.cursorColumn = 50;
}

void typeCharacter(benchmark::State& st) {
  Bench b(6, static_cast<int>(st.range(0)));
  prepareTyping();
  editor::redrawAll();
  for (auto _ : st) {
    prepareTyping();
    b.turn('x', xScan);
  }
}
BENCHMARK(typeCharacter)->Name("TypeCharacter")->ArgName("bytes")->Arg(30000)->Arg(1000);

TypedFloor makeTypedFloor(const BandText& band, uint8_t shown, int16_t oldX, int16_t oldY) {
  using editor::state;
  return {band, shown, state.drawPage, state.cursorRow,
          buffer::lineStart(editor::text, state.cursorLine), oldX, oldY, state.markX,
          state.markY};
}

void typeCharacterFloor(benchmark::State& st) {
  Bench b(6, static_cast<int>(st.range(0)));
  prepareTyping();
  editor::redrawAll();
  if (!sameAsProgram<TypedFloor>(st, b, prepareTyping, makeTypedFloor, 'x', xScan)) return;
  prepareTyping();
  editor::recomputeCursor();
  const BandText band = bandText();
  const uint8_t shown = editor::state.drawPage;
  const int16_t oldX = editor::state.markX, oldY = editor::state.markY;
  b.turn('x', xScan);
  const TypedFloor floor = makeTypedFloor(band, shown, oldX, oldY);
  for (auto _ : st) {
    floor.run(*b.planes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(typeCharacterFloor)->Name("TypeCharacterFloor")->ArgName("bytes")->Arg(30000);

// ---- Scrolling ----------------------------------------------------------------------------
void downScrolling(benchmark::State& st) {
  Bench b(6, buffer::textCapacity);
  using editor::state;
  const int16_t top = static_cast<int16_t>(lastLine() - state.visibleRows - 5);
  for (auto _ : st) {
    state.topLine = top;
    state.cursorRow = static_cast<int16_t>(state.visibleRows - 1);
    b.turn(0, 0x50);
  }
}
BENCHMARK(downScrolling)->Name("DownScrolling");

const bool tabled = [] {
  benchtable::compare("PageDown/h:6", "PageDownFloor/h:6", 2.5);
  benchtable::compare("PageDown/h:8", "PageDownFloor/h:8", 2.5);
  benchtable::compare("PageDown/h:6", "PageDownMemcpy/h:6");
  benchtable::compare("PageDown/h:8", "PageDownMemcpy/h:8");
  benchtable::compare("TypeCharacter/bytes:30000", "TypeCharacter/bytes:1000", 1.2, 10e3);
  benchtable::compare("TypeCharacter/bytes:30000", "TypeCharacterFloor/bytes:30000");
  benchtable::show("DownScrolling");
  return true;
}();

}  // namespace

TAVO_BENCH_MAIN();
