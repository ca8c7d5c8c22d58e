// The settings edited in the character table, in the real program under the script host: what
// reaches TAVO.PAR at the confirmed quit, and what the next start makes of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/editor.h"
#include "editor_fixture.h"
#include "pc/machine.h"
#include "pc/render.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace {

std::string parameterFile(const std::string& fontPath, const std::string& rest) {
  return std::string(1, static_cast<char>(fontPath.size())) + fontPath + rest;
}

class CharTableSessionTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;

  void SetUp() override {
    dir.write("home/T8.FNT", edtest::fontFile(8));
    dir.write("home/SIX.FNT", edtest::fontFile(6));
    dir.write("work/README", "");
  }

  testsupport::ProgramRun run(std::string_view script) {
    testsupport::ProgramOptions options;
    options.environment = {{"TAVO_HOME", dir.file("home")}, {"TAVO_DRIVE_C", dir.file("work")}};
    options.workingDirectory = dir.file("work");
    options.snapshotDirectory = dir.path();
    return testsupport::runProgram(std::string(TAVO_BUILD_DIR) + "/tavo", script, options);
  }
};

TEST_F(CharTableSessionTest, SettingsReachTheParameterFileAndTheNextStartUsesThem) {
  dir.write("home/TAVO.PAR", parameterFile("C:\\HP\\KESTRA\\T8.FNT", "1234567"));
  // Character 65 as underline, CTRL+X typing it, 73 as a frame's bottom right end, then another
  // font made the default.
  testsupport::ProgramRun first = run(
      "<F9> <6> <5> <Right> <F1> <C-x> \"o\" <F12> <Right> <F6>"
      " <F9> <Tab> \"C:\\\\HP\\\\KESTRA\\\\SIX.FNT\" <Enter> <F10> <Esc> <Esc> \"o\"");
  ASSERT_EQ(first.exitStatus, 0) << first.stderrText;
  EXPECT_EQ(dir.read("home/TAVO.PAR"),
            parameterFile("C:\\HP\\KESTRA\\SIX.FNT", "A2345I7" "A\x2D\x04"));

  testsupport::ProgramRun second =
      run("<C-x> <snap typed> <F10> <s> <Tab> \"OUT.TXT\" <Enter> <F12> <Esc> \"o\"");
  ASSERT_EQ(second.exitStatus, 0) << second.stderrText;
  EXPECT_EQ(dir.read("work/OUT.TXT"), "A");
  // The font of height 6 is the one in use: the cursor cell after the A is 6 rows high.
  const testsupport::Image typed = testsupport::readPng(dir.file("typed.png"));
  ASSERT_EQ(typed.width, 640);
  const uint32_t blue = pc::paletteColour(0x09);
  EXPECT_EQ(typed.at(6, 5), blue);
  EXPECT_NE(typed.at(6, 6), blue);
  // Nothing changed in the second run: the file is as the first run left it.
  EXPECT_EQ(dir.read("home/TAVO.PAR"),
            parameterFile("C:\\HP\\KESTRA\\SIX.FNT", "A2345I7" "A\x2D\x04"));
}

// One or two bytes after the last record are not written again: a rewrite shows.
TEST_F(CharTableSessionTest, F10RewritesTheFileEvenWhenTheDefaultStaysTheSame) {
  const std::string untouched = parameterFile("C:\\HP\\KESTRA\\T8.FNT", "1234567" "xy");
  dir.write("home/TAVO.PAR", untouched);
  ASSERT_EQ(run("<F9> <Esc> <Esc> \"o\"").exitStatus, 0);
  EXPECT_EQ(dir.read("home/TAVO.PAR"), untouched);
  ASSERT_EQ(run("<F9> <F10> <Esc> <Esc> \"o\"").exitStatus, 0);
  EXPECT_EQ(dir.read("home/TAVO.PAR"), parameterFile("C:\\HP\\KESTRA\\T8.FNT", "1234567"));
}

// The script host's exhaustion stands for the window's close button: the program's handler runs
// and the host ends the process, as the window host does.
void closeTheWindowNow() {
  pc::machine().quitHandler();
  std::exit(3);
}

TEST_F(CharTableSessionTest, ClosingTheWindowWhileTheTableIsOpenWritesTheChangedSettings) {
  dir.write("home/TAVO.PAR", parameterFile("C:\\HP\\KESTRA\\T8.FNT", "1234567"));
  EXPECT_EXIT(
      {
        pc::DosConfig config;
        config.driveRoots[2] = dir.file("work");
        config.kestraHome = dir.file("home");
        config.startDirectory = dir.file("work");
        testsupport::TestMachine tm("<F9> <6> <5> <Right> <F1>", config);
        tm.host().setOnExhausted(closeTheWindowNow);
        editor::startEditor();
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(dir.read("home/TAVO.PAR"), parameterFile("C:\\HP\\KESTRA\\T8.FNT", "A234567"));
}

}  // namespace
