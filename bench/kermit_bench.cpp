// Kermit throughput over a pseudo-terminal line: hpconv against C-Kermit both ways, beside two
// C-Kermits on the same line, set as the calculator speaks (short packets of 94, one packet at
// a time, every control character prefixed, check type 3) and with C-Kermit's own defaults
// (long packets, sliding windows, fewer prefixes). The floor is the line itself: the same bytes
// relayed with no protocol. Each at the pseudo-terminal's own speed and held to 9600 baud (960
// bytes a second each way). The time measured is the line's, from the first packet to the last
// byte, so the programs' start-up does not count. Needs C-Kermit (Debian's ckermit).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/serial_line.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using testsupport::SerialLine;

const std::string hpconvPath = std::string(TAVO_BUILD_DIR) + "/hpconv";
constexpr int line9600 = 960;

enum class Pair { hpconvSends, hpconvReceives, kermitsAsTheCalculator, kermitsByDefault };

struct Workspace {
  std::string root, from, to;
  Workspace() {
    char name[] = "/tmp/kermit-bench-XXXXXX";
    root = ::mkdtemp(name) != nullptr ? name : "/tmp";
    from = root + "/from";
    to = root + "/to";
    fs::create_directories(from);
    fs::create_directories(to);
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

std::string fileOf(size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// Told 94, C-Kermit sends packets of LEN 95, which it does not take itself; told 91, it sends
// LEN 94, as hpconv does.
const std::string calculatorLike =
    "set window 1, set receive packet-length 91, set send packet-length 91, set streaming off, "
    "set attributes off, set prefixing all, set block-check 3, ";

std::string kermitOn(const std::string& line, bool asTheCalculator, const std::string& what) {
  return "set line " + line +
         ", set carrier-watch off, set flow none, set file type binary, set transfer mode manual, "
         "set file names literal, set file collision overwrite, set delay 0, " +
         (asTheCalculator ? calculatorLike : std::string()) + what + ", exit";
}

ProgramRun run(const std::string& program, std::vector<std::string> args, const std::string& dir) {
  testsupport::ProgramOptions o;
  o.arguments = std::move(args);
  o.workingDirectory = dir;
  o.timeoutSeconds = 120;
  return testsupport::runProgram(program, "", o);
}

std::string kermitPath() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string p = std::string(dir) + "/kermit";
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// One transfer of a file of size bytes; the seconds it held the line, or a negative number when
// it failed.
double transfer(Pair pair, int bytesPerSecond, size_t size) {
  Workspace w;
  std::ofstream(w.from + "/data.bin", std::ios::binary) << fileOf(size);
  SerialLine line({}, bytesPerSecond);
  const std::string kermit = kermitPath();
  const bool calc = pair != Pair::kermitsByDefault;
  std::future<ProgramRun> receiver;
  ProgramRun sender;
  if (pair == Pair::hpconvReceives) {
    receiver = std::async(std::launch::async, [&] {
      return run(hpconvPath, {"receive", "--port", line.endA(), "--dir", w.to}, w.root);
    });
  } else if (pair == Pair::hpconvSends) {
    receiver = std::async(std::launch::async, [&] {
      return run(kermit, {"-Y", "-B", "-C", kermitOn(line.endA(), calc, "receive")}, w.to);
    });
  } else {
    receiver = std::async(std::launch::async, [&] {
      return run(kermit, {"-Y", "-B", "-C", kermitOn(line.endA(), calc, "receive")}, w.to);
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (pair == Pair::hpconvSends) {
    sender = run(hpconvPath, {"send", "--port", line.endB(), "data.bin"}, w.from);
  } else {
    sender = run(kermit, {"-Y", "-B", "-C", kermitOn(line.endB(), calc, "send data.bin")}, w.from);
  }
  const ProgramRun received = receiver.get();
  std::ifstream in(w.to + "/data.bin", std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (sender.exitStatus != 0 || received.exitStatus != 0 || got != fileOf(size)) return -1;
  return line.secondsOnTheLine();
}

// The line alone: size bytes written at one end, read at the other.
double floorOf(int bytesPerSecond, size_t size) {
  SerialLine line({}, bytesPerSecond);
  const std::string bytes = std::string(1, '\x01') + fileOf(size - 1);   // a MARK starts the clock
  std::thread reader([&] {
    const int fd = ::open(line.endA().c_str(), O_RDWR | O_NOCTTY);
    size_t got = 0;
    char buffer[4096];
    while (got < size) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
  });
  const int fd = ::open(line.endB().c_str(), O_RDWR | O_NOCTTY);
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  reader.join();
  ::close(fd);
  return line.secondsOnTheLine();
}

// Bytes a second of each case, kept for the ratios printed at the end.
std::map<std::string, double>& rates() {
  static std::map<std::string, double> r;
  return r;
}

void measure(benchmark::State& state, const std::string& name, Pair pair, int bps, size_t size,
             bool floor) {
  if (!floor && kermitPath().empty()) {
    state.SkipWithError("C-Kermit (Debian's ckermit) is not installed");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const double seconds = floor ? floorOf(bps, size) : transfer(pair, bps, size);
    if (seconds <= 0) {
      state.SkipWithError("the transfer failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double rate = static_cast<double>(size) * static_cast<double>(state.iterations()) / total;
  state.counters["bytes_per_second"] = rate;
  rates()[name] = rate;
}

constexpr size_t fastSize = 30000;   // the largest text
constexpr size_t slowSize = 4096;    // about four seconds of the line at 9600 baud

#define LINE_CASE(name, pair, bps, size, floor)                                  \
  void name(benchmark::State& state) { measure(state, #name, pair, bps, size, floor); } \
  BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)

LINE_CASE(floorPty, Pair::hpconvSends, 0, fastSize, true)->Iterations(10);
LINE_CASE(hpconvSendsPty, Pair::hpconvSends, 0, fastSize, false)->Iterations(10);
LINE_CASE(hpconvReceivesPty, Pair::hpconvReceives, 0, fastSize, false)->Iterations(10);
LINE_CASE(kermitsAsTheCalculatorPty, Pair::kermitsAsTheCalculator, 0, fastSize, false)
    ->Iterations(10);
LINE_CASE(kermitsByDefaultPty, Pair::kermitsByDefault, 0, fastSize, false)->Iterations(10);
LINE_CASE(floor9600, Pair::hpconvSends, line9600, slowSize, true)->Iterations(2);
LINE_CASE(hpconvSends9600, Pair::hpconvSends, line9600, slowSize, false)->Iterations(2);
LINE_CASE(hpconvReceives9600, Pair::hpconvReceives, line9600, slowSize, false)->Iterations(2);
LINE_CASE(kermitsAsTheCalculator9600, Pair::kermitsAsTheCalculator, line9600, slowSize, false)
    ->Iterations(2);
LINE_CASE(kermitsByDefault9600, Pair::kermitsByDefault, line9600, slowSize, false)
    ->Iterations(2);

void printRatios() {
  std::map<std::string, double>& r = rates();
  for (const char* speed : {"Pty", "9600"}) {
    const std::string s = speed;
    const double floor = r["floor" + s], same = r["kermitsAsTheCalculator" + s],
                 own = r["kermitsByDefault" + s];
    if (floor <= 0 || same <= 0 || own <= 0) continue;
    std::printf("\n%s: the line alone %.0f bytes/s; two C-Kermits %.0f (as the calculator), "
                "%.0f (their defaults)\n",
                s == "Pty" ? "pseudo-terminal speed" : "9600 baud", floor, same, own);
    for (const char* who : {"hpconvSends", "hpconvReceives"}) {
      const double rate = r[who + s];
      std::printf("  %-15s %8.0f bytes/s: %.2f of the C-Kermits as the calculator, %.2f of "
                  "their defaults, %.2f of the line\n",
                  who, rate, rate / same, rate / own, rate / floor);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatios();
  return 0;
}
