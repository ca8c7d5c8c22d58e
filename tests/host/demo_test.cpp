// The demo program under the script host: in process through the test machine, and as a process
// of its own through host::runProgram (this test binary starts itself as the program).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "demo_program.h"
#include "host/run.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace {

// Started with TAVO_DEMO_CHILD set, this binary is the demo program and nothing else ("echo":
// the key echo, for trying the window host by hand).
const bool childRan = [] {
  const char* child = std::getenv("TAVO_DEMO_CHILD");
  if (child == nullptr) return false;
  const bool echo = std::string_view(child) == "echo";
  std::exit(host::runProgram(echo ? demo::echoKeys : demo::runDemo, "demo"));
}();

void expectDemoPixels(const testsupport::Image& image) {
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 200);
  const uint32_t red = 0xFF0000, blue = 0x0000FF, black = 0x000000;
  struct Probe { int x, y; uint32_t colour; };
  for (const Probe p : {Probe{demo::barLeft, demo::barTop, red},
                        Probe{demo::barRight, demo::barBottom, red},
                        Probe{120, 15, red},
                        Probe{demo::barLeft - 1, demo::barTop, black},
                        Probe{demo::barRight + 1, demo::barTop, black},
                        Probe{demo::barLeft, demo::barTop - 1, black},
                        Probe{demo::barLeft, demo::barBottom + 1, black},
                        Probe{demo::dotX, demo::dotY, blue},
                        Probe{demo::dotX - 1, demo::dotY, black},
                        Probe{demo::dotX + 1, demo::dotY, black},
                        Probe{demo::dotX, demo::dotY + 1, black}}) {
    EXPECT_EQ(image.at(p.x, p.y), p.colour) << "pixel " << p.x << "," << p.y;
  }
}

std::string selfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

testsupport::ProgramRun runChild(const std::string& script, const testsupport::TempDir& dir) {
  testsupport::ProgramOptions options;
  options.environment = {{"TAVO_DEMO_CHILD", "1"}, {"TAVO_HOME", dir.path()}};
  options.workingDirectory = dir.path();
  return testsupport::runProgram(selfPath(), script, options);
}

TEST(DemoInProcess, SnapshotShowsWhatTheProgramDrew) {
  testsupport::TempDir dir;
  testsupport::TestMachine tm("<snap demo> <Esc>");
  tm.host().setSnapshotDirectory(dir.path());
  EXPECT_EQ(demo::runDemo(), 0);
  expectDemoPixels(testsupport::readPng(dir.file("demo.png")));
  EXPECT_FALSE(dir.exists("demo.txt"));   // a graphics screen with no BIOS text
  EXPECT_TRUE(tm.host().finished());
}

TEST(DemoAsAProcess, RunsUnderTheScriptHostAndReturnsItsStatus) {
  testsupport::TempDir dir;
  const auto run = runChild("# draw, look, leave\n<snap shown> <Esc>\n", dir);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
  expectDemoPixels(testsupport::readPng(dir.file("shown.png")));

  EXPECT_EQ(runChild("<x>", dir).exitStatus, 1);
  EXPECT_EQ(runChild("\"q\"", dir).exitStatus, 7);   // DOS exit from inside the program
}

TEST(DemoAsAProcess, ScriptProblemsEndItWithAMessage) {
  testsupport::TempDir dir;
  const auto bad = runChild("<Esc>\n  <Escape>\n", dir);
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_NE(bad.stderrText.find("line 2: bad token '<Escape>'"), std::string::npos)
      << bad.stderrText;
  EXPECT_FALSE(dir.exists("shown.png"));

  const auto used = runChild("<snap early>", dir);
  EXPECT_EQ(used.exitStatus, 3);
  EXPECT_NE(used.stderrText.find("script is used up"), std::string::npos) << used.stderrText;
  EXPECT_TRUE(dir.exists("early.png"));

  testsupport::ProgramOptions options;
  options.environment = {{"TAVO_DEMO_CHILD", "1"}, {"TAVO_KEYS", dir.file("missing.keys")}};
  const auto missing = testsupport::runProgram(selfPath(), "", options);
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_NE(missing.stderrText.find("cannot read"), std::string::npos) << missing.stderrText;

  options.environment = {{"TAVO_DEMO_CHILD", "1"}, {"TAVO_HOST", "teletype"}};
  EXPECT_EQ(testsupport::runProgram(selfPath(), "", options).exitStatus, 2);
}

TEST(RunProgramSupport, KillsAProgramThatOutlivesItsTime) {
  testsupport::TempDir dir;
  dir.write("spin.sh", "#!/bin/sh\nwhile :; do :; done\n");
  const std::string script = dir.file("spin.sh");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  testsupport::ProgramOptions options;
  options.timeoutSeconds = 1;
  const auto run = testsupport::runProgram(script, "", options);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 128 + 9);
}

}  // namespace
