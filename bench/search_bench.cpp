// Replace all on the largest text: 27000 bytes holding 3000 occurrences of a 3-byte pattern,
// each replaced by 4 bytes, so that the text ends at its full 30000 bytes. One measured step is
// the whole key-loop turn of CTRL+A: from the key read to the redraw before the end-of-text
// question, the answer n, and back. The floor beside it is what no replace all can go below:
// one pass that builds the new text, and one redraw of the screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "bench/bench_table.h"
#include "bench/editor_setup.h"
#include "editor/blocks.h"
#include "editor/display/display.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/screen.h"
#include "editor/search.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/services.h"

namespace {

constexpr std::string_view pattern = "the";
constexpr std::string_view replacement = "that";
constexpr int occurrences = 3000;

// Keys come from the benchmark itself. The answer to the question is typed only when it is
// asked: port 0x60 tells the last key sent, and a key typed ahead would change the CTRL key.
struct BenchHost : pc::Host {
  bool answerDue = false;
  void poll(pc::Machine&) override {}
  void waitForKey(pc::Machine& m) override {
    if (!answerDue) std::abort();
    answerDue = false;
    pc::keyboardPush(m.keyboard, pc::makeCode::n, 'n', pc::makeCode::n);
  }
  bool verticalRetrace(pc::Machine&) override { return false; }
};

// Lines of 89 characters and an LF, ten occurrences each: "the quick the quick ... the quic".
std::string startText() {
  std::string s;
  for (int line = 0; line < occurrences / 10; ++line) {
    std::string l;
    for (int i = 0; i < 10; ++i) l += "the quick";
    l.back() = '\n';
    s += l;
  }
  return s;
}

struct Bench {
  std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
  BenchHost host;
  std::string initial = startText();

  Bench() {
    using namespace editor;
    benchsetup::startEditorScreen(*machine, &host, 8);
    search.searchString = pattern;
    search.replaceString = replacement;
    buffer::armLineMemo(text);   // as the key loop runs
  }
  ~Bench() {
    buffer::disarmLineMemo();
    pc::attachMachine(nullptr);
  }

  // The text as it started, the cursor at its top, and the first occurrence found.
  void reset() {
    using namespace editor;
    std::copy(initial.begin(), initial.end(), text.bytes.begin());
    text.length = static_cast<int16_t>(initial.size());
    buffer::forgetLines(text);
    resetView();
    block = BlockMarks{};
    recomputeCursor();
    search.searchFound = searchNext(search.searchString);
  }

  void turn() { editor::runKeyLoopTurn(); }
};

void BM_ReplaceAll(benchmark::State& st) {
  Bench b;
  for (auto _ : st) {
    st.PauseTiming();
    b.reset();
    b.machine->keyboard.shiftFlags = pc::shiftBit::ctrl;
    pc::keyboardPush(b.machine->keyboard, pc::makeCode::q, 0x01, pc::makeCode::q);   // CTRL+A
    b.host.answerDue = true;
    st.ResumeTiming();
    b.turn();
  }
  if (editor::text.length != buffer::textCapacity || b.host.answerDue) {
    st.SkipWithError("the replace all did not run to the end of the text");
  }
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One pass from the old text into a new one, then the one redraw the user sees.
void BM_ReplaceAllFloor(benchmark::State& st) {
  Bench b;
  b.reset();
  std::string out;
  out.reserve(buffer::textCapacity);
  for (auto _ : st) {
    out.clear();
    const std::string_view in = b.initial;
    for (size_t at = 0;;) {
      const size_t hit = in.find(pattern, at);
      out.append(in.substr(at, hit == std::string_view::npos ? std::string_view::npos : hit - at));
      if (hit == std::string_view::npos) break;
      out.append(replacement);
      at = hit + pattern.size();
    }
    std::copy(out.begin(), out.end(), editor::text.bytes.begin());
    editor::text.length = static_cast<int16_t>(out.size());
    buffer::forgetLines(editor::text);
    editor::redrawAll();
  }
}
BENCHMARK(BM_ReplaceAllFloor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

const bool tabled = [] {
  benchtable::compare("BM_ReplaceAll", "BM_ReplaceAllFloor");
  return true;
}();

}  // namespace

TAVO_BENCH_MAIN();
