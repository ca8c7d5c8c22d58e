// DOS console input and output on a machine driven by the script host, and the program's exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "pc/dos.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace {

// The characters of the top text row, up to the first empty cell.
std::string topRow() {
  const std::span<uint8_t> cells = pc::textMemory(0xB800);
  std::string s;
  for (size_t i = 0; i < 160 && cells[i] != 0 && cells[i] != ' '; i += 2)
    s += static_cast<char>(cells[i]);
  return s;
}

// Lines typed into 0Ah with a given room; the result is what the buffer holds.
struct LineCase {
  const char* script;
  uint8_t room;
  std::string line;   // the characters counted in buffer[1]
  std::string shown;  // what the echo left on the screen
};

TEST(DosConsole, BufferedInputEditsAndEndsWithEnter) {
  const LineCase cases[] = {
      {R"("abc" <Enter>)", 30, "abc", "abc"},
      {R"("abx" <Backspace> "c" <Enter>)", 30, "abc", "abc"},
      {R"(<Backspace> "a" <Enter>)", 30, "a", "a"},             // nothing to erase at the start
      {R"("abcdef" <Enter>)", 4, "abc", "abc"},                  // room counts the CR
      {R"("abcd" <Backspace> "x" <Enter>)", 4, "abx", "abx"},
      {R"("old" <Esc> "new" <Enter>)", 30, "new", "new"},
      {R"("a" <F1> <Left> <Tab> "b" <Enter>)", 30, "ab", "ab"},  // keys that are not characters
      {R"(<Enter>)", 1, "", ""},
  };
  for (const LineCase& c : cases) {
    testsupport::TestMachine tm(c.script);
    std::array<uint8_t, 40> buffer;
    buffer.fill(0xEE);
    buffer[0] = c.room;
    pc::dos::bufferedInput(buffer);
    EXPECT_TRUE(tm.host().finished()) << c.script;
    EXPECT_EQ(buffer[0], c.room) << c.script;
    ASSERT_EQ(buffer[1], c.line.size()) << c.script;
    EXPECT_EQ(std::string(buffer.begin() + 2, buffer.begin() + 2 + buffer[1]), c.line) << c.script;
    EXPECT_EQ(buffer[2 + buffer[1]], 13) << c.script;
    EXPECT_EQ(buffer[2 + c.room], 0xEE) << c.script;   // nothing past the room
    EXPECT_EQ(topRow(), c.shown) << c.script;
  }
}

TEST(DosConsole, BufferedInputStaysInsideASmallBuffer) {
  testsupport::TestMachine tm(R"("abcdef" <Enter>)");
  std::array<uint8_t, 6> buffer{};   // says 200, has room for 3 characters and the CR
  buffer[0] = 200;
  pc::dos::bufferedInput(std::span(buffer).first(6));
  EXPECT_EQ(buffer[1], 3);
  EXPECT_EQ(buffer[5], 13);
}

TEST(DosConsole, OutputStopsAtTheDollar) {
  testsupport::TestMachine tm("");
  pc::dos::printString("Erreur$ hidden");
  pc::dos::writeCharacter('!');
  EXPECT_EQ(topRow(), "Erreur!");
  pc::dos::printString("no dollar");   // ends at the end of the text
}

TEST(DosExit, RuntimeErrorLineHasThreeDigits) {
  EXPECT_EQ(pc::runtimeErrorLine(2), "Runtime error 002\n");
  EXPECT_EQ(pc::runtimeErrorLine(100), "Runtime error 100\n");
  EXPECT_EQ(pc::runtimeErrorLine(101), "Runtime error 101\n");
}

// A death test checks only stderr: send the child's stdout there, after what it held already.
void stdoutIntoStderr() {
  std::fflush(stdout);
  ::dup2(2, 1);
}

// A host that says on stderr when it is told of the exit.
struct TellingHost : pc::Host {
  void poll(pc::Machine&) override {}
  void waitForKey(pc::Machine&) override {}
  bool verticalRetrace(pc::Machine&) override { return true; }
  void exiting(pc::Machine&, int status) override { std::fprintf(stderr, "exiting %d\n", status); }
};

TEST(DosExitDeathTest, ExitTellsTheHostAndFlushesStdout) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto m = std::make_unique<pc::Machine>();
  TellingHost host;
  m->host = &host;
  EXPECT_EXIT(
      {
        stdoutIntoStderr();
        std::fputs("pending ", stdout);
        pc::exitMachine(*m, 7);
      },
      ::testing::ExitedWithCode(7), "exiting 7\npending ");
  m->host = nullptr;
  EXPECT_EXIT(pc::exitMachine(*m, 0), ::testing::ExitedWithCode(0), "");
}

TEST(DosExitDeathTest, RuntimeErrorPrintsTheLineAndExitsWithTheNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::TestMachine tm("");
  EXPECT_EXIT(
      {
        stdoutIntoStderr();
        pc::runtimeError(101);
      },
      ::testing::ExitedWithCode(101), "^Runtime error 101\n$");
  EXPECT_EXIT(
      {
        stdoutIntoStderr();
        pc::dos::exitProgram(4);
      },
      ::testing::ExitedWithCode(4), "^$");
}

}  // namespace
