// Both programs in their real windows, on an X server of the test's own: what keys typed there
// with xdotool show, on a US and a French layout, is pixel for pixel the script host's snapshot
// of the same keys as host::composeWindow puts it in a window of that size: an edited screen in
// graphics mode, then each program's text-mode file selector. And fontedit's close button.
// Skipped where Xvfb, xdotool or setxkbmap is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/window_scale.h"
#include "support/run_program.h"
#include "support/x11/window_test.h"
#include "support/x11/x_session.h"

namespace {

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

class WindowScreensTest : public testsupport::WindowTest {
 protected:
  // The window's session and the script host's work in directories of their own with the same
  // files, so that both list the same names.
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    for (const char* where : {"work", "scripted"}) {
      dir.write(std::string(where) + "/NOTE.TXT", "note");
      dir.write(std::string(where) + "/OTHER.STR", "other");
    }
  }

  static std::string binary(const Program& p) { return std::string(TAVO_BUILD_DIR) + "/" + p.name; }

  // The script host's screen after the steps, as a window of this size shows it.
  Image expectedWindow(const Program& p, std::span<const Step> steps, const std::string& snap,
                       const testsupport::WindowPlace& size) {
    std::string script;
    for (const Step& s : steps) script += s.script + " ";
    script += "<snap " + snap + ">";
    // The script ends with the screen: the program then wants a key (status 3).
    const testsupport::ProgramRun run =
        testsupport::runProgram(binary(p), script, sessionOptions(false));
    EXPECT_EQ(run.exitStatus, 3) << run.stderrText;
    return snapshotInWindow(snap, size.width, size.height);
  }

  // The program in its window, the pointer on the picture's top left cell (where the script
  // host's mouse is), the keyboard's focus on it.
  void startInWindow(const Program& p, const std::string& layout) {
    ASSERT_TRUE(x->setLayout(layout));
    program = testsupport::startProgram(binary(p), "", sessionOptions(true));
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
