// The character table's full redraw (page 2 cleared, the labels, the style characters, the 256
// glyphs, the fonts' paths and the count), beside a memcpy of the page it covers.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_table.h"
#include "bench/editor_setup.h"
#include "bench/floors.h"
#include "editor/char_table_screen.h"
#include "editor/display/display.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "pc/machine.h"
#include "pc/services.h"

namespace {

struct Bench {
  std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
  explicit Bench(int16_t height) {
    using namespace editor;
    benchsetup::startEditorScreen(*machine, nullptr, height);
    state.currentFontPath.assign("C:\\HP\\KESTRA\\HPFONT8.GRB");
    parameters.defaultFontPath.assign("C:\\HP\\KESTRA\\HPFONT8.GRB");
    resetView();
  }
  ~Bench() { pc::attachMachine(nullptr); }
};

void charTableRedraw(benchmark::State& st) {
  Bench b(static_cast<int16_t>(st.range(0)));
  for (auto _ : st) editor::drawTableScreen();
}
BENCHMARK(charTableRedraw)->Name("CharTableRedraw")->ArgName("h")->Arg(8)->Arg(6)
    ->Unit(benchmark::kMicrosecond);

void charTablePageMemcpy(benchmark::State& st) {
  Bench b(8);
  for (auto _ : st) {
    floors::copyBytes(b.machine->ega.planes, display::pageAddress(0),
                      display::pageAddress(editor::tablePage), display::pageSize);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(charTablePageMemcpy)->Name("CharTablePageMemcpy")->Unit(benchmark::kMicrosecond);

const bool tabled = [] {
  benchtable::compare("CharTableRedraw/h:8", "CharTablePageMemcpy");
  benchtable::compare("CharTableRedraw/h:6", "CharTablePageMemcpy");
  return true;
}();

}  // namespace

TAVO_BENCH_MAIN();
