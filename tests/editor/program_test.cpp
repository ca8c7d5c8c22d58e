// The tavo program itself, run under the script host as its own process.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "pc/render.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string tavo = std::string(TAVO_BUILD_DIR) + "/tavo";

using edtest::fontFile;

class ProgramTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::ProgramOptions options;

  void SetUp() override {
    dir.write("work/NOTE.TXT", "x");
    dir.write("home/README", "");
    options.environment = {{"TAVO_HOME", dir.file("home")}, {"TAVO_DRIVE_C", dir.file("work")}};
    options.workingDirectory = dir.file("work");
    options.snapshotDirectory = dir.path();
  }
};

TEST_F(ProgramTest, WithoutParametersTheMessageStaysOnTheTerminal) {
  // An empty home with nothing installed to seed it from.
  const testsupport::ProgramRun run = testsupport::runProgram(tavo, "<Enter>", options);
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
  EXPECT_EQ(run.stdoutText, "Demarrage impossible: TAVO.PAR absent ou invalide\n");
}

TEST_F(ProgramTest, ASessionTypesScrollsAndQuits) {
  const std::string path = "C:\\HP\\KESTRA\\T.FNT";
  const std::string parameters = std::string(1, static_cast<char>(path.size())) + path + "1234567";
  dir.write("home/TAVO.PAR", parameters);
  dir.write("home/T.FNT", fontFile(8));
  // 30 lines typed, so that the view scrolls by 8 rows; then back to the top.
  std::string script;
  for (int i = 0; i < 30; ++i) script += "\"line\" <Enter> ";
  script += "<snap bottom> <S-PgUp> <snap top> <Esc> \"n\" <Esc> \"o\"";
  const testsupport::ProgramRun run = testsupport::runProgram(tavo, script, options);
  ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
  EXPECT_EQ(run.stdoutText, "");
  EXPECT_EQ(dir.read("home/TAVO.PAR"), parameters);

  const uint32_t blue = pc::paletteColour(0x09), white = pc::paletteColour(0x3F);
  const testsupport::Image bottom = testsupport::readPng(dir.file("bottom.png"));
  ASSERT_EQ(bottom.width, 640);
  // Line 30 (empty) on the bottom row 22 with the cursor; "line" on every row above.
  EXPECT_EQ(bottom.at(0, 22 * 8), blue);
  for (int row = 0; row < 22; ++row) EXPECT_EQ(bottom.at(5, row * 8 + 1), white) << row;
  const testsupport::Image top = testsupport::readPng(dir.file("top.png"));
  ASSERT_EQ(top.width, 640);
  EXPECT_EQ(top.at(1, 0), blue);                       // the cursor cell where 'l' has no ink
  EXPECT_EQ(top.at(5, 1), pc::paletteColour(0x1B));   // 'l' under the insert cursor: cyan
}

// Closing the window asks "QUIT (O/N) ?" as Esc does; no keeps the text, and a second close
// while the question shows quits.
TEST_F(ProgramTest, ClosingTheWindowAsksBeforeQuitting) {
  const std::string path = "C:\\HP\\KESTRA\\T.FNT";
  dir.write("home/TAVO.PAR", std::string(1, static_cast<char>(path.size())) + path + "1234567");
  dir.write("home/T.FNT", fontFile(8));
  const testsupport::ProgramRun kept = testsupport::runProgram(
      tavo, "\"Hi\" <close> <snap asked> \"n\" <F10> \"s\" \"KEPT.TXT\" <Enter> <close> <close>",
      options);
  EXPECT_EQ(kept.exitStatus, 0) << kept.stderrText;
  EXPECT_EQ(edtest::snapshotText(testsupport::readPng(dir.file("asked.png")), 190),
            "QUIT (O/N) ?");
  EXPECT_EQ(dir.read("work/KEPT.TXT"), "Hi");

  // Closing the window while the parameters are missing ends the waiting message.
  dir.write("home/TAVO.PAR", "");
  const testsupport::ProgramRun failed = testsupport::runProgram(tavo, "<close>", options);
  EXPECT_EQ(failed.stdoutText, "Demarrage impossible: TAVO.PAR absent ou invalide\n");
}

}  // namespace
