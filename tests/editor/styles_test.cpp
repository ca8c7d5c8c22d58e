// The text styles of F3 through the key loop, and centreLines on its own. The style characters
// are printable here, so that the frames can be read in the text.
#include <gtest/gtest.h>

#include <string>

#include "editor/styles.h"
#include "editor_fixture.h"

namespace {

using namespace edtest;
using editor::block;
using editor::state;

class StylesTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    useStyleChars();
  }
  // Underline ~, sides |, horizontal bars -, top ends < >, bottom ends [ ].
  static void useStyleChars() {
    editor::parameters.specialChars = {'~', '|', '-', '<', '>', ']', '['};
  }
  void restart() {
    startScreen(8);
    useStyleChars();
  }
  static void setMarks(int16_t beginColumn, int16_t beginLine, int16_t endColumn, int16_t endLine) {
    block.beginColumn = beginColumn;
    block.beginLine = beginLine;
    block.endColumn = endColumn;
    block.endLine = endLine;
    editor::updateBlockOffsets();
  }
  int highlightedPixels() const {
    int n = 0;
    for (int y = 0; y < 184; ++y)
      for (int x = 0; x < 640; ++x) n += (pixel(shownPage(), x, y) & 8) != 0;
    return n;
  }
  static int cursorLine() { return state.topLine + state.cursorRow; }
};

std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST_F(StylesTest, CentringPutsTheTextInTheMiddleOfTheCalculatorsScreen) {
  struct Case {
    std::string line, centred;
    bool result;
  };
  const Case cases[] = {
      {std::string(20, 'x'), " " + std::string(20, 'x'), true},
      {std::string(21, 'x'), std::string(21, 'x'), false},   // wider than 20: stays
      {"a", spaces(10) + "a", true},
      {spaces(12) + "ab  ", spaces(10) + "ab  ", true},       // indentation taken away
      {"", "", false},
      {"   ", "   ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    setText(c.line + "\nnext");
    setMarks(0, 0, 0, 0);
    EXPECT_EQ(editor::centreLines(editor::screenColumns), c.result);
    EXPECT_EQ(textNow(), c.centred + "\nnext");
  }
  // Over several lines each is centred on its own; one that cannot be makes the result false.
  setText("a\n" + std::string(30, 'w') + "\nbb");
  setMarks(0, 0, 1, 2);
  EXPECT_FALSE(editor::centreLines(editor::screenColumns));
  EXPECT_EQ(textNow(), spaces(10) + "a\n" + std::string(30, 'w') + "\n" + spaces(10) + "bb");
}

TEST_F(StylesTest, TitleOnThreeShortLinesGivesFiveLinesFramedInColumnsZeroAndTwentyOne) {
  setText("one\ntwo\nthree\nafter");
  placeCursor(0, 0);
  play("<F1> <Down> <Down> <End> <F2> <F3> <t>");
  const std::string bars(20, '-');
  EXPECT_EQ(textNow(), "<" + bars + ">\n"
                       "|" + spaces(8) + "one" + spaces(9) + "|\n"
                       "|" + spaces(8) + "two" + spaces(9) + "|\n"
                       "|" + spaces(7) + "three" + spaces(8) + "|\n"
                       "[" + bars + "]\nafter");
  // The cursor on the last framed line, at column 0; no block left.
  EXPECT_EQ(cursorLine(), 3);
  EXPECT_EQ(state.cursorColumn, 0);
  EXPECT_EQ(highlightedPixels(), 0);
  EXPECT_EQ(shownRow(4), "[" + bars + "]");
}

TEST_F(StylesTest, TitleWithAnEmptyLineCentresTheOthersAndDrawsNoFrame) {
  setText("one\n\nthree");
  placeCursor(0, 0);
  play("<F1> <Down> <Down> <End> <F2> <F3> <S-t>");
  EXPECT_EQ(textNow(), spaces(9) + "one\n\n" + spaces(8) + "three");
  EXPECT_EQ(cursorLine(), 2);   // the row it had
  EXPECT_EQ(state.cursorColumn, 0);
}

TEST_F(StylesTest, FrameStandsOneColumnOutsideTheText) {
  struct Case {
    const char* name;
    std::string text;
    int16_t endLine;
    std::string framed;
    int lastFramedLine;
  };
  const Case cases[] = {
      {"indented by 4 and 6: the left side goes over column 3", "    abc\n      de\nafter", 1,
       "   <---->\n   |abc |\n   |  de|\n   [----]\nafter", 2},
      {"at column 0: the left side goes in and the text moves right", "ab\ncde\nafter", 1,
       "<--->\n|ab |\n|cde|\n[---]\nafter", 2},
      {"one line, the last of the text", "  x", 0, " <->\n |x|\n [-]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    setText(c.text);
    state.insertMode = false;   // the frame chooses its own mode, and puts this one back
    placeCursor(0, 0);
    setMarks(0, 0, 1, c.endLine);
    play("<F3> <e>");
    EXPECT_EQ(textNow(), c.framed);
    EXPECT_EQ(cursorLine(), c.lastFramedLine);
    EXPECT_EQ(state.cursorColumn, 0);
    EXPECT_FALSE(state.insertMode);
  }
}

TEST_F(StylesTest, UnderlineAddsALineBelowTheBlocksLine) {
  setText("0123456789abc\nnext");
  placeCursor(5, 0);
  play("<F1> <Right> <Right> <Right> <Right> <Right> <F2> <F3> <s>");
  EXPECT_EQ(textNow(), "0123456789abc\n" + spaces(5) + "~~~~~\nnext");
  EXPECT_EQ(cursorLine(), 0);
  EXPECT_EQ(state.cursorColumn, 0);
  // On the last line the new line ends the text; over two lines there is nothing to underline.
  restart();
  setText("ab\ncd");
  setMarks(1, 1, 2, 1);
  play("<F3> <s>");
  EXPECT_EQ(textNow(), "ab\ncd\n ~");
  setMarks(0, 0, 1, 1);
  play("<F3> <S-s>");
  EXPECT_EQ(textNow(), "ab\ncd\n ~");
}

TEST_F(StylesTest, EveryStyleLeavesAnEmptyBlockAtTheEndMarkAndTheCursorAtColumnZero) {
  for (const char* letter : {"<c>", "<S-c>", "<s>", "<e>", "<S-e>", "<t>"}) {
    SCOPED_TRACE(letter);
    restart();
    setText("  word here\nnext line");
    placeCursor(4, 1);
    setMarks(2, 0, 6, 0);
    play(std::string("<F3> ") + letter);
    EXPECT_EQ(block.beginColumn, 6);
    EXPECT_EQ(block.beginLine, 0);
    EXPECT_EQ(block.endColumn, 6);
    EXPECT_EQ(block.endLine, 0);
    EXPECT_EQ(state.cursorColumn, 0);
    EXPECT_EQ(highlightedPixels(), 0);
    EXPECT_NE(textNow(), "  word here\nnext line");
    EXPECT_EQ(editor::key.keyCode, letter[std::string_view(letter).size() - 2] | 0x20);
  }
}

TEST_F(StylesTest, AnyOtherKeyClosesTheMenuAndDoesNothingElse) {
  setText("ab\ncd");
  placeCursor(1, 1);
  setMarks(0, 0, 2, 0);
  // Up is taken by the menu whole: the cursor does not move and the block stays.
  play("<F3> <Up> <F3> <x>");
  EXPECT_EQ(textNow(), "ab\ncd");
  EXPECT_EQ(cursorLine(), 1);
  EXPECT_EQ(state.cursorColumn, 1);
  EXPECT_TRUE(block.blockValid);
  EXPECT_EQ(editor::key.keyCode, 0);
}

TEST_F(StylesTest, AFrameWithNothingInsideChangesNoText) {
  struct Case {
    const char* name;
    const char* letter;
    int16_t beginLine, endLine;
  };
  const Case cases[] = {
      {"E on blank lines only: an inner width of 0", "<e>", 0, 1},
      {"E with the begin mark's line after the end mark's", "<e>", 2, 1},
      {"T with the begin mark's line after the end mark's", "<t>", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    setText(" \n  \nab");
    placeCursor(1, 2);
    setMarks(0, c.beginLine, 0, c.endLine);
    play(std::string("<F3> ") + c.letter);
    EXPECT_EQ(textNow(), " \n  \nab");
    EXPECT_EQ(cursorLine(), 2);
    EXPECT_EQ(state.cursorColumn, 0);
  }
}

TEST_F(StylesTest, WhenTheTopLineDoesNotFitTheSidesStillGoOnTheBlocksLines) {
  // 60 characters leave no room for a top line of 63 within 104 columns, nor for the bottom one.
  const std::string wide(60, 'x');
  setText(wide + "\ny\nafter");
  setMarks(0, 0, 1, 1);
  play("<F3> <e>");
  EXPECT_EQ(textNow(), "|" + wide + "|\n|y" + spaces(59) + "|\nafter");
  EXPECT_EQ(cursorLine(), 1);
}

TEST_F(StylesTest, AFrameLongerThanTheViewLeavesTheCursorInView) {
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\n";
  setText(lines + "after");
  placeCursor(0, 0);
  setMarks(0, 0, 0, 39);
  play("<F3> <e>");
  // Top line, 40 framed lines, bottom line: the last framed line is line 40, on the bottom row.
  EXPECT_EQ(cursorLine(), 40);
  EXPECT_EQ(state.cursorRow, state.visibleRows - 1);
  EXPECT_EQ(state.topLine, 40 - (state.visibleRows - 1));
  EXPECT_EQ(cursorCells(shownPage()), 1);
  EXPECT_EQ(shownRow(state.cursorRow), "|line 39|");
  EXPECT_EQ(buffer::lineLengthOf(editor::text, 41), 9);   // the bottom line
}

TEST_F(StylesTest, StylesThatWouldPassTheCapacityAreRefusedWhole) {
  // An underline of 5 characters needs 6 bytes: with 5 left it is refused, with 6 it fits.
  for (int room : {5, 6}) {
    SCOPED_TRACE(room);
    restart();
    const std::string filler(static_cast<size_t>(30000 - room - 6), '.');
    setText("abcde\n" + filler);
    setMarks(0, 0, 5, 0);
    play("<F3> <s>");
    EXPECT_EQ(textNow(), room == 5 ? "abcde\n" + filler : "abcde\n~~~~~\n" + filler);
  }
  // A frame at column 0: the top line takes 5 bytes, the sides 2 together, the bottom 5. With 6
  // left the top goes in and the side line is refused whole: not one bar without the other.
  restart();
  const std::string filler(static_cast<size_t>(30000 - 6 - 3), '.');
  setText("ab\n" + filler);
  setMarks(0, 0, 2, 0);
  play("<F3> <e>");
  EXPECT_EQ(textNow(), "<-->\nab\n" + filler);
  EXPECT_EQ(editor::text.length, 29999);
}

}  // namespace
