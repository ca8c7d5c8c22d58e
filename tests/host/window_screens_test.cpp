// Both programs in their real windows, on an X server of the test's own: what keys typed there
// with xdotool show, on a US and a French layout, is pixel for pixel the script host's snapshot
// of the same keys as host::composeWindow puts it in a window of that size: an edited screen in
// graphics mode, then each program's text-mode file selector. And fontedit's close button.
// Skipped where Xvfb, xdotool or setxkbmap is missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <tuple>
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

// One step, as xdotool types it in the window and as the script host replays it.
struct Step {
  std::vector<std::string> xdotool;
  std::string script;
};

// tavo: text on two lines and a block marked over it. The second line holds what the layout has
// keys for (xdotool types other characters by remapping a key for a moment, which a slow program
// can miss): on the French layout accented letters.
std::vector<Step> tavoEditing(const std::string& layout) {
  const std::string second = layout == "fr" ? "Bonjour \xc3\xa0 tous, \xc3\xa9t\xc3\xa9 \xc3\xa7" "a"
                                            : "Good morning, all [x] {y}";
  return {
      {{"type", "--delay", "30", "Hello, world! (1+2=3)"}, "\"Hello, world! (1+2=3)\""},
      {{"key", "Return"}, "<Enter>"},
      {{"type", "--delay", "30", second}, "\"" + second + "\""},
      // The keys that mark the block come at once, faster than the program reads them.
      {{"key", "--delay", "0", "Up", "F1", "Down", "End", "F2"}, "<Up> <F1> <Down> <End> <F2>"},
  };
}

// fontedit: the frame moved, two points set in the grid, the height changed. Its command letters
// and digits are typed as text, so that each layout gives them its own way.
std::vector<Step> fonteditEditing(const std::string&) {
  return {
      {{"key", "--delay", "0", "Right", "Right", "Down"}, "<Right> <Right> <Down>"},
      {{"type", "e"}, "\"e\""},
      {{"key", "space", "Right", "Down", "space", "Return"}, "<Space> <Right> <Down> <Space> <Enter>"},
      {{"type", "7"}, "\"7\""},
  };
}

struct Program {
  std::string name;   // the binary and the window's title
  std::vector<Step> (*editing)(const std::string& layout);
  Step selector;
};

const Program& programNamed(const std::string& name) {
  static const Program tavo{"tavo", tavoEditing, {{"key", "F10", "l"}, "<F10> <l>"}};
  static const Program fontedit{"fontedit", fonteditEditing, {{"type", "l"}, "\"l\""}};
  return name == "fontedit" ? fontedit : tavo;
}

class WindowScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = testsupport::XSession::missingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    x = std::make_unique<testsupport::XSession>();
    if (!x->started()) GTEST_SKIP() << "Xvfb did not start";
    std::error_code ec;
    fs::create_directories(dir.file("home"), ec);
    for (const auto& entry :
         fs::directory_iterator(std::string(TAVO_BUILD_DIR) + "/tavo-defaults", ec)) {
      fs::copy_file(entry.path(), fs::path(dir.file("home")) / entry.path().filename(), ec);
    }
    for (const char* where : {"work", "scripted"}) {
      dir.write(std::string(where) + "/NOTE.TXT", "note");
      dir.write(std::string(where) + "/OTHER.STR", "other");
    }
  }
  void TearDown() override {
    if (program.pid > 0) {
      if (testsupport::programRunning(program)) ::kill(program.pid, SIGKILL);
      testsupport::finishProgram(program);
    }
  }

  // The window's session and the script host's work in directories of their own with the same
  // files, so that both list the same names.
  testsupport::ProgramOptions options(bool window) const {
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
    o.timeoutSeconds = 60;
    return o;
  }
  static std::string binary(const Program& p) { return std::string(TAVO_BUILD_DIR) + "/" + p.name; }

  // The script host's screen after the steps, as a window of this size shows it.
  Image expectedWindow(const Program& p, std::span<const Step> steps, const std::string& snap,
                       const testsupport::WindowPlace& size) {
    std::string script;
    for (const Step& s : steps) script += s.script + " ";
    script += "<snap " + snap + ">";
    // The script ends with the screen: the program then wants a key (status 3).
    const testsupport::ProgramRun run = testsupport::runProgram(binary(p), script, options(false));
    EXPECT_EQ(run.exitStatus, 3) << run.stderrText;
    const Image shot = testsupport::readPng(dir.file(snap + ".png"));
    pc::Frame frame{shot.width, shot.height, shot.pixels};
    pc::Frame window;
    host::composeWindow(frame, size.width, size.height, window);
    return Image{window.width, window.height, window.pixels};
  }

  // The program in its window, the pointer on the picture's top left cell (where the script
  // host's mouse is), the keyboard's focus on it.
  void startInWindow(const Program& p, const std::string& layout) {
    ASSERT_TRUE(x->setLayout(layout));
    program = testsupport::startProgram(binary(p), "", options(true));
    window = x->waitForWindow(p.name);
    ASSERT_NE(window, 0u) << "no window came";
    // A loaded server can refuse a move now and then; the script host's mouse is there.
    bool moved = false;
    for (int attempt = 0; attempt < 10 && !moved; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const testsupport::WindowPlace place = x->place(window);
      const host::PictureRect picture = host::placePicture(place.width, place.height);
      moved = x->xdotool({"mousemove", "--sync", std::to_string(place.x + picture.x),
                          std::to_string(place.y + picture.y)});
    }
    ASSERT_TRUE(moved) << "the pointer could not be moved onto the picture";
    x->focus(window);
  }
  void type(std::span<const Step> steps) {
    for (const Step& s : steps) ASSERT_TRUE(x->xdotool(s.xdotool)) << s.script;
  }

  // Waits for the window to show the picture. WINDOW_TEST_SHOTS=dir keeps what was expected and
  // what was shown when they differ.
  ::testing::AssertionResult showsSoon(const Image& expected, const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Image shown;
    for (;;) {
      shown = x->capture(window);
      if (shown.width == expected.width && shown.height == expected.height &&
          shown.pixels == expected.pixels)
        return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    size_t differ = 0;
    for (size_t i = 0; i < shown.pixels.size() && i < expected.pixels.size(); ++i)
      differ += shown.pixels[i] != expected.pixels[i];
    if (const char* keep = std::getenv("WINDOW_TEST_SHOTS")) {
      const std::string stem = std::string(keep) + "/" + what;
      std::string error;
      (void)host::writePng(stem + "-expected.png", expected.width, expected.height,
                           expected.pixels, error);
      (void)host::writePng(stem + "-shown.png", shown.width, shown.height, shown.pixels, error);
    }
    return ::testing::AssertionFailure() << what << ": the " << shown.width << " x "
                                         << shown.height << " window differs in " << differ
                                         << " pixels";
  }

  testsupport::TempDir dir;
  std::unique_ptr<testsupport::XSession> x;
  testsupport::StartedProgram program;
  unsigned long window = 0;
};

class TypedScreensTest : public WindowScreensTest,
                         public ::testing::WithParamInterface<std::tuple<std::string, std::string>> {};

TEST_P(TypedScreensTest, ShowWhatTheScriptHostShows) {
  const Program& p = programNamed(std::get<0>(GetParam()));
  const std::string& layout = std::get<1>(GetParam());
  const std::vector<Step> editing = p.editing(layout);
  std::vector<Step> selecting = editing;
  selecting.push_back(p.selector);
  startInWindow(p, layout);
  const testsupport::WindowPlace size = x->place(window);
  const std::string what = p.name + "-" + layout;
  type(editing);
  EXPECT_TRUE(showsSoon(expectedWindow(p, editing, "edited", size), "edited-" + what));
  type(std::span(&p.selector, 1));
  EXPECT_TRUE(showsSoon(expectedWindow(p, selecting, "selecting", size), "selecting-" + what));
  // Out of the selector, then the quit question and its yes.
  ASSERT_TRUE(x->xdotool({"key", "Escape"}));
  ASSERT_TRUE(x->xdotool({"key", "--delay", "100", "Escape", "o"}));
  const testsupport::ProgramRun run = testsupport::finishProgram(program);
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
}

INSTANTIATE_TEST_SUITE_P(ProgramsAndLayouts, TypedScreensTest,
                         ::testing::Combine(::testing::Values("tavo", "fontedit"),
                                            ::testing::Values("us", "fr")),
                         [](const auto& info) {
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param);
                         });

// fontedit's close button asks its quit question, exactly as the script host's close shows it;
// a second close while it asks ends the program.
TEST_F(WindowScreensTest, FonteditsCloseButtonAsksFirst) {
  const Program& p = programNamed("fontedit");
  startInWindow(p, "us");
  const testsupport::WindowPlace size = x->place(window);
  const std::vector<Step> editing = p.editing("us");
  type(editing);
  ASSERT_TRUE(showsSoon(expectedWindow(p, editing, "edited", size), "close-edited"));
  x->askToClose(window);
  std::vector<Step> asked = editing;
  asked.push_back({{}, "<close>"});
  EXPECT_TRUE(showsSoon(expectedWindow(p, asked, "asked", size), "close-asked"));
  EXPECT_TRUE(testsupport::programRunning(program));
  x->askToClose(window);
  const testsupport::ProgramRun run = testsupport::finishProgram(program);
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
}

}  // namespace
