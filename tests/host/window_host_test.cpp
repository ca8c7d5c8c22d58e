// The window host in a real window, on an X server of the test's own (Xvfb), driven with
// xdotool: keyboard layouts and dead keys, the picture at several window sizes and in full
// screen, and the close button. Skipped where Xvfb, xdotool or setxkbmap is missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/snapshot.h"
#include "host/window_scale.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/x11/x_session.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Image;

const std::string tavo = std::string(TAVO_BUILD_DIR) + "/tavo";

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = testsupport::XSession::missingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    x = std::make_unique<testsupport::XSession>();
    if (!x->started()) GTEST_SKIP() << "Xvfb did not start";
    // The bundled defaults, as a user's first start gets them.
    std::error_code ec;
    fs::create_directories(dir.file("home"), ec);
    for (const auto& entry :
         fs::directory_iterator(std::string(TAVO_BUILD_DIR) + "/tavo-defaults", ec)) {
      fs::copy_file(entry.path(), fs::path(dir.file("home")) / entry.path().filename(), ec);
    }
    dir.write("work/OUT.TXT", "");
  }
  void TearDown() override {
    if (program.pid > 0) {
      if (testsupport::programRunning(program)) ::kill(program.pid, SIGKILL);
      testsupport::finishProgram(program);
    }
  }

  testsupport::ProgramOptions options(bool window) const {
    // The script host's sessions work in a directory of their own, so that what the window's
    // session saved does not change what they load.
    const std::string work = dir.file(window ? "work" : "scripted");
    testsupport::ProgramOptions o;
    o.environment = {{"TAVO_HOME", dir.file("home")}, {"TAVO_DRIVE_C", work}};
    if (window) {
      o.environment.emplace_back("DISPLAY", x->displayName());
      o.environment.push_back(testsupport::windowSanitizerOptions());
      o.unset = {"TAVO_HOST", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    }
    o.workingDirectory = work;
    o.snapshotDirectory = dir.path();
    o.arguments = {"OUT.TXT"};
    o.timeoutSeconds = 60;
    return o;
  }

  // tavo in a window, with OUT.TXT (empty) loaded, and the keyboard's focus.
  void startInWindow() {
    program = testsupport::startProgram(tavo, "", options(true));
    window = x->waitForWindow("tavo");
    ASSERT_NE(window, 0u) << "no window came";
    x->focus(window);
  }
  void keys(const std::vector<std::string>& names, int delayMs = 40) {
    std::vector<std::string> arguments = {"key", "--delay", std::to_string(delayMs)};
    arguments.insert(arguments.end(), names.begin(), names.end());
    ASSERT_TRUE(x->xdotool(arguments));
  }
  testsupport::ProgramRun waitForEnd() { return testsupport::finishProgram(program); }

  // The same session's screen on the script host, as the window must show it at this size.
  Image expectedWindow(const std::string& script, const std::string& snap, int width, int height) {
    dir.write("scripted/OUT.TXT", "");
    const testsupport::ProgramRun run = testsupport::runProgram(tavo, script, options(false));
    EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
    const Image shot = testsupport::readPng(dir.file(snap + ".png"));
    pc::Frame frame{shot.width, shot.height, shot.pixels};
    pc::Frame window;
    host::composeWindow(frame, width, height, window);
    return Image{window.width, window.height, window.pixels};
  }
  // Waits for the window to show the picture: the host redraws after the events have come.
  // WINDOW_TEST_SHOTS=dir keeps what was expected and what was shown when they differ.
  bool showsSoon(const Image& expected, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const Image shown = x->capture(window);
      if (shown.width == expected.width && shown.height == expected.height &&
          shown.pixels == expected.pixels)
        return true;
      if (std::chrono::steady_clock::now() >= deadline) {
        keepShots(expected, shown);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  void keepShots(const Image& expected, const Image& shown) {
    const char* keep = std::getenv("WINDOW_TEST_SHOTS");
    if (keep == nullptr) return;
    static int count = 0;
    const std::string stem = std::string(keep) + "/" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             "-" + std::to_string(++count);
    std::string error;
    (void)host::writePng(stem + "-expected.png", expected.width, expected.height,
                         expected.pixels, error);
    (void)host::writePng(stem + "-shown.png", shown.width, shown.height, shown.pixels, error);
  }
  testsupport::WindowPlace placeSoon(const testsupport::WindowPlace& wanted) {
    testsupport::WindowPlace now;
    for (int i = 0; i < 50; ++i) {
      now = x->place(window);
      if (now == wanted) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return now;
  }

  testsupport::TempDir dir;
  std::unique_ptr<testsupport::XSession> x;
  testsupport::StartedProgram program;
  unsigned long window = 0;
};

// What each layout's keys type ends up in the text as the calculator's codes; a dead key and
// Space give the accent alone, once.
TEST_F(WindowHostTest, LayoutsAndDeadKeysTypeWhatTheKeysShow) {
  struct Case {
    const char* layout;
    const char* variant;
    std::vector<std::string> keys;
    std::string text;
  };
  const Case cases[] = {
      {"fr", "", {"eacute", "egrave", "ccedilla", "agrave", "ugrave", "dead_circumflex", "e",
                  "dead_circumflex", "space", "dead_diaeresis", "o", "asciitilde", "space"},
       "\xE9\xE8\xE7\xE0\xF9\xEA^\xF6~ "},
      {"fr", "latin9", {"dead_grave", "space", "dead_tilde", "space", "dead_tilde", "n"},
       "`~\xF1"},
      {"de", "", {"odiaeresis", "adiaeresis", "ssharp", "dead_acute", "e", "dead_circumflex",
                  "space", "dead_grave", "space", "z"},
       "\xF6\xE4\xDF\xE9^`z"},
      {"us", "", {"h", "i", "asciitilde", "space", "z"}, "hi~ z"},
      {"us", "intl", {"dead_acute", "e", "dead_acute", "space", "dead_circumflex", "space"},
       "\xE9'^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.variant);
    ASSERT_TRUE(x->setLayout(c.layout, c.variant));
    dir.write("work/OUT.TXT", "");
    startInWindow();
    keys(c.keys);
    // Save as, under the name offered, and quit: keys whose meaning does not depend on how
    // long a modifier is held, as the program may read them after they were typed.
    keys({"F10", "s", "Return", "Escape", "o"});
    const testsupport::ProgramRun run = waitForEnd();
    EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
    EXPECT_EQ(dir.read("work/OUT.TXT"), c.text);
  }
}

// Keys typed faster than the program takes them keep their own make codes and shift state: a
// function key before a letter still opens its menu, and a Shift+S typed ahead is still Shift+S.
TEST_F(WindowHostTest, KeysTypedAheadKeepTheirMakeCodesAndShift) {
  ASSERT_TRUE(x->setLayout("us"));
  startInWindow();
  keys({"x", "F10", "shift+s", "y", "F10", "shift+s", "Escape", "o"}, 0);
  const testsupport::ProgramRun run = waitForEnd();
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
  EXPECT_EQ(dir.read("work/OUT.TXT"), "xy");
}

// The window shows exactly the script host's screen, scaled as composeWindow says, at the first
// size, when made smaller than its minimum (it keeps 480 rows), in full screen and back.
TEST_F(WindowHostTest, ThePictureKeepsEveryPixelAtEverySize) {
  ASSERT_TRUE(x->setLayout("us"));
  startInWindow();
  const testsupport::WindowPlace first = x->place(window);
  ASSERT_GE(first.width, host::minimumWindowWidth);
  ASSERT_GE(first.height, host::minimumWindowHeight);
  EXPECT_TRUE(showsSoon(expectedWindow("<snap start> <Esc> \"o\"", "start", first.width,
                                       first.height)));

  x->resize(window, 900, 400);
  const testsupport::WindowPlace small = placeSoon({first.x, first.y, 900, 480});
  EXPECT_EQ(small, (testsupport::WindowPlace{first.x, first.y, 900, 480}));
  EXPECT_TRUE(showsSoon(expectedWindow("<snap start> <Esc> \"o\"", "start", 900, 480)));

  keys({"F11"});
  EXPECT_EQ(placeSoon({0, 0, 1280, 1024}), (testsupport::WindowPlace{0, 0, 1280, 1024}));
  EXPECT_TRUE(showsSoon(expectedWindow("<snap start> <Esc> \"o\"", "start", 1280, 1024)));
  keys({"F11"});
  EXPECT_EQ(placeSoon(small), small);
  EXPECT_TRUE(showsSoon(expectedWindow("<snap start> <Esc> \"o\"", "start", 900, 480)));

  keys({"Escape", "o"});
  const testsupport::ProgramRun run = waitForEnd();
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
}

// The close button asks "QUIT (O/N) ?" as Esc does; after no the text is still there to save;
// a second close while the question shows ends the program. Each step waits for the window to
// show its screen, because the server may hand the close to the window before the keys typed
// before it.
TEST_F(WindowHostTest, TheCloseButtonAsksBeforeTheTextIsLost) {
  ASSERT_TRUE(x->setLayout("us"));
  startInWindow();
  const testsupport::WindowPlace shown = x->place(window);
  const auto screen = [&](const std::string& keysBefore, const char* snap) {
    // Two closes end the session from wherever it stands.
    return expectedWindow(keysBefore + " <snap " + snap + "> <close> <close>", snap, shown.width,
                          shown.height);
  };
  keys({"H", "i"});
  ASSERT_TRUE(showsSoon(screen("\"Hi\"", "typed")));
  x->askToClose(window);
  ASSERT_TRUE(showsSoon(screen("\"Hi\" <close>", "asked")));
  keys({"n", "F10", "s", "Return"});
  ASSERT_TRUE(showsSoon(screen("\"Hi\" <close> \"n\" <F10> <s> <Enter>", "saved")));
  EXPECT_EQ(dir.read("work/OUT.TXT"), "Hi");
  x->askToClose(window);   // the save's message ends, and the question comes
  ASSERT_TRUE(showsSoon(screen("\"Hi\" <close> \"n\" <F10> <s> <Enter> <close>", "again")));
  EXPECT_TRUE(testsupport::programRunning(program));
  x->askToClose(window);
  const testsupport::ProgramRun run = waitForEnd();
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
}

}  // namespace
