// The editor from start to end on an in-process machine driven by scripts: the parameter file,
// the default font or the font prompt, the first screen, the quit and the window's close.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/editor.h"
#include "editor/editor_state.h"
#include "pc/machine.h"
#include "pc/render.h"
#include "support/png_read.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"
#include "editor_fixture.h"

namespace {

using edtest::fontFile;

std::string parameterFile(std::string_view fontPath) {
  std::string p(1, static_cast<char>(fontPath.size()));
  p += fontPath;
  p += "_|-<>][";
  return p;
}

class StartupTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;

  pc::DosConfig config() const {
    pc::DosConfig c;
    c.driveRoots[2] = dir.file("c");
    c.kestraHome = dir.file("home");
    c.startDirectory = dir.file("c/work");
    return c;
  }
  void SetUp() override {
    dir.write("c/work/NOTE.TXT", "x");
    dir.write("home/README", "");
  }
  void installDefaults(int h = 8) {
    dir.write("home/TAVO.PAR", parameterFile("C:\\HP\\KESTRA\\TEST.FNT"));
    dir.write("home/TEST.FNT", fontFile(h));
  }
  static uint8_t videoMode(testsupport::TestMachine& tm) { return tm.machine().video.mode; }
};

TEST_F(StartupTest, WithoutAParameterFileTheEditorSaysSoAndEndsInTextMode) {
  testsupport::TestMachine tm("<snap failed> <Enter>", config());
  tm.host().setSnapshotDirectory(dir.path());
  testing::internal::CaptureStdout();
  const int status = editor::startEditor();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, editor::startFailureStatus);
  EXPECT_EQ(out, "Demarrage impossible: TAVO.PAR absent ou invalide\n");
  EXPECT_TRUE(tm.host().finished());   // it waited for the key
  EXPECT_EQ(videoMode(tm), 3);
  EXPECT_EQ(editor::clipboard.clipboardData, nullptr);
  // The line is on the graphics screen too, while the editor waits for the key.
  const testsupport::Image shot = testsupport::readPng(dir.file("failed.png"));
  ASSERT_EQ(shot.width, 640);
  bool lit = false;
  for (int x = 0; x < 640 && !lit; ++x)
    for (int y = 0; y < 14 && !lit; ++y) lit = shot.at(x, y) != 0;
  EXPECT_TRUE(lit);
}

TEST_F(StartupTest, AParameterFileTooShortAlsoStopsTheStart) {
  dir.write("home/TAVO.PAR", parameterFile("C:\\HP\\KESTRA\\TEST.FNT").substr(0, 25));
  dir.write("home/TEST.FNT", fontFile(8));
  testsupport::TestMachine tm("<Esc>", config());
  testing::internal::CaptureStdout();
  EXPECT_EQ(editor::startEditor(), editor::startFailureStatus);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Demarrage impossible"), std::string::npos);
  EXPECT_EQ(videoMode(tm), 3);
}

TEST_F(StartupTest, TheFirstScreenAndASessionEndedWithQuit) {
  installDefaults(8);
  const std::string parametersBefore = dir.read("home/TAVO.PAR");
  testsupport::TestMachine tm("<snap start> \"abc\" <Enter> \"de\" <snap typed> <Esc> \"o\"", config());
  tm.host().setSnapshotDirectory(dir.path());
  EXPECT_EQ(editor::startEditor(), 0);
  EXPECT_TRUE(tm.host().finished());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(editor::text.bytes.data()),
                        static_cast<size_t>(editor::text.length)),
            "abc\nde");
  EXPECT_EQ(videoMode(tm), 3);
  EXPECT_EQ(dir.read("home/TAVO.PAR"), parametersBefore);   // nothing changed, nothing written
  EXPECT_EQ(editor::clipboard.clipboardData, nullptr);

  const testsupport::Image start = testsupport::readPng(dir.file("start.png"));
  ASSERT_EQ(start.width, 640);
  ASSERT_EQ(start.height, 200);
  const uint32_t blue = pc::paletteColour(0x09), green = pc::paletteColour(0x12),
                 yellow = pc::paletteColour(0x36), orange = pc::paletteColour(0x26);
  // The cursor: a blue cell at the top left. The margin: green at x = 131 down the text area,
  // nothing else lit there.
  EXPECT_EQ(start.at(0, 0), blue);
  EXPECT_EQ(start.at(5, 7), blue);
  EXPECT_EQ(start.at(6, 0), 0u);
  EXPECT_EQ(start.at(131, 0), green);
  EXPECT_EQ(start.at(131, 183), green);
  EXPECT_EQ(start.at(130, 100), 0u);
  // The status line in yellow: three spaces (the test font's space has one pixel at the cell's
  // left of its top row) then "0 octets"; "0:0" from x = 580; the help line in orange.
  EXPECT_EQ(start.at(0, 184), yellow);
  EXPECT_EQ(start.at(12, 184), yellow);
  EXPECT_EQ(start.at(18 + 5, 185), yellow);   // the stroke of '0' at the fourth cell
  bool positionShown = false, helpShown = false;
  for (int x = 580; x < 598; ++x) positionShown |= start.at(x, 185) == yellow;
  for (int x = 0; x < 588; ++x) helpShown |= start.at(x, 193) == orange;
  EXPECT_TRUE(positionShown);
  EXPECT_TRUE(helpShown);

  // After typing: the cursor on line 1 at column 2, the ink of "abc" white.
  const testsupport::Image typed = testsupport::readPng(dir.file("typed.png"));
  ASSERT_EQ(typed.width, 640);
  EXPECT_EQ(typed.at(12, 8), blue);
  EXPECT_EQ(typed.at(1, 0), 0u);                         // 'a' has no ink there
  EXPECT_EQ(typed.at(5, 1), pc::paletteColour(0x3F));   // the stroke of 'a'
}

TEST_F(StartupTest, AMissingDefaultFontAsksForOneUntilALoadSucceeds) {
  dir.write("home/TAVO.PAR", parameterFile("C:\\HP\\KESTRA\\NONE.FNT"));
  dir.write("c/work/BAD.FNT", "not a font");
  dir.write("c/work/GOOD.FNT", fontFile(6));
  // The first choice is not a font: the prompt comes again, and the second one loads.
  testsupport::TestMachine tm(
      "<Tab> \"BAD.FNT\" <Enter> <snap again> <Tab> \"GOOD.FNT\" <Enter> <Esc> \"o\"", config());
  tm.host().setSnapshotDirectory(dir.path());
  EXPECT_EQ(editor::startEditor(), 0);
  EXPECT_TRUE(tm.host().finished());
  EXPECT_EQ(std::string(editor::state.currentFontPath.view()), "GOOD.FNT");
  EXPECT_EQ(editor::font.height, 6);
  EXPECT_EQ(editor::state.visibleRows, 30);
  // The prompt names the default font, on every pass.
  const std::string prompt(editor::state.message.view());
  EXPECT_EQ(prompt,
            "Fonte par defaut\n(C:\\HP\\KESTRA\\NONE.FNT)\nintrouvable ou invalide...\n"
            "CHARGEZ UNE FONTE HP \n2048*HAUTEUR (6<=HAUTEUR<=8)\n"
            "TRANSFEREE SOUS KERMIT EN MODE BINAIRE...");
}

TEST_F(StartupTest, CancellingTheFontChoiceEndsTheProgramWritingNothing) {
  dir.write("home/TAVO.PAR", parameterFile("C:\\HP\\KESTRA\\NONE.FNT"));
  const std::string parametersBefore = dir.read("home/TAVO.PAR");
  testsupport::TestMachine tm("<Esc>", config());
  EXPECT_EQ(editor::startEditor(), 0);
  EXPECT_TRUE(tm.host().finished());
  EXPECT_EQ(videoMode(tm), 3);
  EXPECT_EQ(dir.read("home/TAVO.PAR"), parametersBefore);
  EXPECT_EQ(editor::clipboard.clipboardData, nullptr);
}

// A second close of the window while the quit question shows, or a signal, runs the registered
// handler and then the host ends the program. The script host's exhaustion callback stands for
// it here; the child process reports what the handler left behind.
void closeTheWindowNow() {
  pc::Machine& m = pc::machine();
  ASSERT_NE(m.quitHandler, nullptr);
  m.quitHandler();
  std::fprintf(stderr, "after close: mode %d, clipboard %s\n", m.video.mode,
               editor::clipboard.clipboardData ? "kept" : "freed");
  // What the window host does once the handler has run.
  std::fflush(stderr);
  std::exit(3);
}

TEST_F(StartupTest, ClosingTheWindowEndsTheEditorAsTheQuitWould) {
  installDefaults(8);
  EXPECT_EXIT(
      {
        testsupport::TestMachine tm("\"abc\"", config());
        tm.host().setOnExhausted(closeTheWindowNow);
        editor::startEditor();
      },
      testing::ExitedWithCode(3), "after close: mode 3, clipboard freed");
}

TEST_F(StartupTest, ClosingTheWindowDuringTheFontChoiceEndsInTextMode) {
  dir.write("home/TAVO.PAR", parameterFile("C:\\HP\\KESTRA\\NONE.FNT"));
  EXPECT_EXIT(
      {
        testsupport::TestMachine tm("", config());
        tm.host().setOnExhausted(closeTheWindowNow);
        editor::startEditor();
      },
      testing::ExitedWithCode(3), "after close: mode 3, clipboard freed");
}

}  // namespace
