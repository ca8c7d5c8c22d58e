// The block and the clipboard, driven through the key loop with keys from the script host, and
// checked in the text, the marks and the highlight bit of the page on show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/blocks.h"
#include "editor_fixture.h"
#include "pc/keyboard.h"

namespace {

using namespace edtest;
using editor::block;
using editor::clipboard;
using editor::state;

class BlockTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    editor::createClipboard();
  }
  void TearDown() override { editor::freeClipboard(); }


  static void setMarks(int16_t beginColumn, int16_t beginLine, int16_t endColumn,
                       int16_t endLine) {
    block.beginColumn = beginColumn;
    block.beginLine = beginLine;
    block.endColumn = endColumn;
    block.endLine = endLine;
  }

  bool cellHighlighted(int column, int row) const {
    const int h = editor::font.height;
    for (int y = row * h; y < row * h + h; ++y)
      for (int x = 6 * column; x < 6 * column + 6; ++x)
        if ((pixel(shownPage(), x, y) & 8) == 0) return false;
    return true;
  }
  // Columns 0 to 105 of a screen row on show: '#' highlighted, '.' not; trailing dots dropped.
  std::string highlightOf(int row) const {
    std::string s;
    for (int c = 0; c < 106; ++c) s.push_back(cellHighlighted(c, row) ? '#' : '.');
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  // The four pixels right of the last cell, 636 to 639.
  bool rightEdgeHighlighted(int row) const {
    for (int x = 636; x < 640; ++x)
      if ((pixel(shownPage(), x, row * editor::font.height) & 8) == 0) return false;
    return true;
  }
  int highlightedPixels() const {
    int n = 0;
    for (int y = 0; y < 184; ++y)
      for (int x = 0; x < 640; ++x) n += (pixel(shownPage(), x, y) & 8) != 0;
    return n;
  }
  static std::string clipboardNow() {
    return std::string(reinterpret_cast<const char*>(clipboard.clipboardData.get()),
                       clipboard.clipboardSize);
  }
};

std::string cells(int from, int to) { return std::string(from, '.') + std::string(to - from, '#'); }

TEST_F(BlockTest, MarksThatEncloseNothingGiveNoBlock) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"same place", "<Right> <Right> <F1> <F2> <F4> <F6>"},
      {"end before begin", "<Right> <Right> <Right> <F1> <Left> <F2> <F4> <F6>"},
      {"end on an earlier line", "<Down> <F1> <Up> <Right> <Right> <F2> <F4> <F6>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startScreen(8);
    editor::createClipboard();
    setText("hello world\nsecond");
    placeCursor(0, 0);
    play(c.script);
    EXPECT_FALSE(block.blockValid);
    EXPECT_EQ(highlightedPixels(), 0);
    EXPECT_EQ(textNow(), "hello world\nsecond");   // F6 cut nothing
    EXPECT_EQ(clipboardNow(), " ");                  // F4 copied nothing
    EXPECT_TRUE(editor::search.searchString.empty());
  }
}

TEST_F(BlockTest, MarkPastTheLineEndPadsTheLineWithSpaces) {
  setText("ab\ncd");
  placeCursor(0, 0);
  play("<Right> <Right> <Right> <Right> <Right> <F1> <Down>");
  EXPECT_EQ(textNow(), "ab   \ncd");
  EXPECT_EQ(block.beginColumn, 5);
  EXPECT_EQ(block.beginLine, 0);
  // The end mark pads its line too; the block is then the real text between them.
  play("<Home> <Right> <Right> <Right> <F2> <F4> <Up>");
  EXPECT_EQ(textNow(), "ab   \ncd ");
  EXPECT_EQ(clipboardNow(), "\ncd ");
}

TEST_F(BlockTest, AOneLineBlockBecomesTheSearchStringAndALongerOneEmptiesIt) {
  setText("hello world\nsecond");
  placeCursor(6, 0);
  play("<F1> <End> <F2> <Home>");
  EXPECT_EQ(editor::search.searchString.view(), "world");
  EXPECT_EQ(editor::blockText().view(), "world");
  // Setting either mark recomputes it: over two lines there is none.
  play("<Down> <F2> <Home>");
  EXPECT_TRUE(block.blockValid);
  EXPECT_TRUE(editor::search.searchString.empty());
  EXPECT_TRUE(editor::blockText().empty());
}

TEST_F(BlockTest, SettingAMarkTellsHowToReachTheMarks) {
  setText("abc");
  for (void (*mark)() : {editor::markBlockBegin, editor::markBlockEnd}) {
    placeCursor(1, 0);
    pushKey(letter('x'));   // the key that will end the message
    mark();
    EXPECT_EQ(bandText(shownPage(), 192), "SHFT+F1:DEBUT BLOCK   SHFT+F2:FIN BLOCK");
    EXPECT_EQ(bandText(shownPage(), 184), "");
    EXPECT_TRUE(editor::keyWaiting());     // left for the key loop
    editor::readWholeKey();
  }
}

TEST_F(BlockTest, BlockTextStopsAt255Characters) {
  setText(std::string(300, 'q'));
  setMarks(0, 0, 300, 0);
  editor::updateBlockOffsets();
  EXPECT_EQ(editor::blockText().view(), std::string(255, 'q'));
}

TEST_F(BlockTest, ABlockRunningBelowTheScreenIsHighlightedToTheRightEdgeOfTheLastRow) {
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + (i < 39 ? "\n" : "");
  setText(lines);
  placeCursor(0, 0);
  // Begin at (3, 1); end 32 lines further down, then back to the top of the text.
  play("<Down> <Right> <Right> <Right> <F1> <S-Down> <S-Down> <S-Down> <S-Down> <F2> <S-PgUp>");
  ASSERT_EQ(block.endLine, 33);
  ASSERT_EQ(state.topLine, 0);
  const int lastRow = state.visibleRows - 1;
  EXPECT_EQ(highlightOf(0), "");
  EXPECT_FALSE(rightEdgeHighlighted(0));
  EXPECT_EQ(highlightOf(1), cells(3, 106));
  EXPECT_TRUE(rightEdgeHighlighted(1));
  for (int row = 2; row <= lastRow; ++row) {
    EXPECT_EQ(highlightOf(row), cells(0, 106)) << "row " << row;
    EXPECT_TRUE(rightEdgeHighlighted(row)) << "row " << row;
  }
  // Scrolled so that the block begins above the view and ends inside it.
  placeCursor(0, 30, 30);
  EXPECT_EQ(highlightOf(0), cells(0, 106));
  EXPECT_EQ(highlightOf(3), cells(0, 3));
  EXPECT_FALSE(rightEdgeHighlighted(3));
  EXPECT_EQ(highlightOf(4), "");
}

TEST_F(BlockTest, CutThenPasteElsewhereMovesTheText) {
  setText("one two three");
  placeCursor(4, 0);
  play("<F1> <Right> <Right> <Right> <Right> <F2> <F6>");
  EXPECT_EQ(textNow(), "one three");
  EXPECT_EQ(clipboardNow(), "two ");
  EXPECT_EQ(clipboard.clipboardSize, 4);
  EXPECT_EQ(state.cursorColumn, 4);   // at the block's begin
  EXPECT_FALSE(block.blockValid);
  EXPECT_EQ(shownRow(0), "one three");
  play("<End> <F5>");
  EXPECT_EQ(textNow(), "one threetwo ");
  EXPECT_EQ(state.cursorColumn, 9);   // before the pasted text
  EXPECT_EQ(shownRow(0), "one threetwo ");
}

TEST_F(BlockTest, PasteTwiceInsertsTwiceAndCollapsesTheBlock) {
  setText("ab\ncd\nef");
  placeCursor(0, 1);
  play("<F1> <Down> <F2> <F4> <Up> <Up> <F5> <F5>");
  EXPECT_EQ(textNow(), "cd\ncd\nab\ncd\nef");
  EXPECT_FALSE(block.blockValid);
  EXPECT_EQ(block.endLine, block.beginLine);
  EXPECT_EQ(block.endColumn, block.beginColumn);
  EXPECT_EQ(highlightedPixels(), 0);
  EXPECT_EQ(shownRow(0), "cd");
  EXPECT_EQ(shownRow(2), "ab");
}

TEST_F(BlockTest, CutOverSeveralLinesJoinsThemAndGoesToTheBegin) {
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "L" + std::to_string(i) + "\n";
  setText(lines + "end");
  // Begin on line 2, below the view's top after scrolling away; the cut brings it back.
  setMarks(1, 2, 1, 25);
  placeCursor(0, 28, 20);
  play("<F6>");
  EXPECT_EQ(textNow().substr(0, 12), "L0\nL1\nL25\nL2");
  EXPECT_EQ(state.topLine, 2);      // the begin's line was outside the view: it becomes the top
  EXPECT_EQ(state.cursorRow, 0);
  EXPECT_EQ(state.cursorColumn, 1);
  EXPECT_EQ(shownRow(0), "L25");
}

TEST_F(BlockTest, PasteBeforeAnyCopyInsertsTheStartingByte) {
  setText("abc");
  placeCursor(1, 0);
  play("<F5>");
  EXPECT_EQ(textNow(), std::string("a") + char(editor::initialClipboardByte) + "bc");
}

TEST_F(BlockTest, EachCopyReservesExactlyTheBlockAndFreeingReleasesIt) {
  setText("abcdefgh");
  setMarks(2, 0, 7, 0);
  editor::copyBlock();
  EXPECT_EQ(clipboardNow(), "cdefg");
  setMarks(0, 0, 1, 0);
  editor::copyBlock();
  EXPECT_EQ(clipboardNow(), "a");
  // An empty block keeps the clipboard.
  setMarks(3, 0, 3, 0);
  editor::copyBlock();
  EXPECT_EQ(clipboardNow(), "a");
  editor::freeClipboard();
  EXPECT_EQ(clipboard.clipboardData, nullptr);
  EXPECT_EQ(clipboard.clipboardSize, 0);
}

TEST_F(BlockTest, APasteThatWouldPassTheCapacityIsRefusedWhole) {
  struct Case {
    const char* name;
    int textLength;    // one line of 'x', the cursor at its end plus pastColumns
    int pastColumns;
    bool accepted;
  };
  const Case cases[] = {
      {"fills the text exactly", 29996, 0, true},
      {"one byte too many", 29997, 0, false},
      {"padding and clipboard fit exactly", 29995, 1, true},
      {"the padding passes it", 29996, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is lines of 100 characters so that the cursor's line stays short.
    std::string s;
    while (static_cast<int>(s.size()) + 101 <= c.textLength) s += std::string(100, 'x') + "\n";
    const int lastLength = c.textLength - static_cast<int>(s.size());
    s += std::string(static_cast<size_t>(lastLength), 'y');
    setText(s);
    setMarks(0, 0, 4, 0);
    editor::copyBlock();
    editor::updateBlockOffsets();
    placeCursor(static_cast<int16_t>(lastLength + c.pastColumns),
                buffer::lastLineIndex(editor::text), buffer::lastLineIndex(editor::text));
    editor::pasteClipboard();
    if (c.accepted) {
      EXPECT_EQ(editor::text.length, 30000);
      EXPECT_EQ(textNow().substr(30000 - 4), "xxxx");
      EXPECT_FALSE(block.blockValid);
    } else {
      EXPECT_EQ(textNow(), s);            // not even the padding went in
      EXPECT_TRUE(block.blockValid);      // nor was the block collapsed
    }
  }
}

// The cursor past column 104 of a longer line stands on text: no padding is due there, so a
// paste that fills the text exactly still goes in.
TEST_F(BlockTest, APasteInsideALineLongerThanTheScreenNeedsNoPadding) {
  std::string s = std::string(110, 'y') + "\n";
  while (s.size() + 101 <= 29996) s += std::string(100, 'x') + "\n";
  s += std::string(29996 - s.size(), 'x');
  setText(s);
  setMarks(0, 1, 4, 1);
  editor::copyBlock();
  placeCursor(105, 0);
  ASSERT_EQ(state.lineLength, 104);   // what the cursor's line counts for the screen
  editor::pasteClipboard();
  EXPECT_EQ(editor::text.length, 30000);
  EXPECT_EQ(textNow().substr(0, 116), std::string(105, 'y') + "xxxx" + std::string(5, 'y') + "\nx");
}

TEST_F(BlockTest, AnEndMarkLeftPastTheTextCutsOnlyTheBlocksBytes) {
  setText("hello world");
  placeCursor(6, 0);
  // The block is "world"; three Backspaces at the end of the text leave its end mark past it.
  play("<F1> <End> <F2> <Backspace> <Backspace> <Backspace> <F6>");
  EXPECT_EQ(textNow(), "hello ");
  EXPECT_EQ(clipboardNow(), "wo");
}

TEST_F(BlockTest, MarksPastTheLastLineMoveToItsEndAtTheNextRedraw) {
  setText("aaaa\nbbbb\ncccc\ndddd");
  setMarks(1, 1, 2, 3);
  placeCursor(0, 3);
  play("<S-Del>");   // the last line goes, and with it the line under the end mark
  EXPECT_EQ(textNow(), "aaaa\nbbbb\ncccc");
  EXPECT_EQ(block.endLine, 2);
  EXPECT_EQ(block.endColumn, 4);
  EXPECT_EQ(block.beginLine, 1);
  EXPECT_EQ(highlightOf(1), cells(1, 106));
  EXPECT_EQ(highlightOf(2), cells(0, 4));
  // Both marks past the last line: the block collapses onto the end.
  setMarks(0, 3, 2, 4);
  editor::redrawAll();
  EXPECT_EQ(block.beginLine, 2);
  EXPECT_EQ(block.beginColumn, 4);
  EXPECT_FALSE(block.blockValid);
  EXPECT_EQ(highlightedPixels(), 0);
}

TEST_F(BlockTest, TypingInsideABlockKeepsTheHighlightOfTheOtherRows) {
  setText("abcdef\nghijkl\nmnopqr");
  setMarks(2, 0, 3, 2);
  placeCursor(1, 1);
  play("\"x\"");
  EXPECT_EQ(textNow(), "abcdef\ngxhijkl\nmnopqr");
  EXPECT_EQ(highlightOf(0), cells(2, 106));
  EXPECT_EQ(highlightOf(1), cells(0, 106));
  EXPECT_EQ(highlightOf(2), cells(0, 3));
  // On the begin row the cells before the mark stay plain.
  placeCursor(0, 0);
  play("\"y\"");
  EXPECT_EQ(highlightOf(0), cells(2, 106));
  EXPECT_EQ(highlightOf(1), cells(0, 106));
  EXPECT_EQ(highlightOf(2), cells(0, 3));
}

TEST_F(BlockTest, ShiftF1AndF2MoveToTheMarks) {
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "row\n";
  setText(lines);
  setMarks(2, 5, 1, 50);
  placeCursor(0, 10, 3);
  play("<S-F1>");   // line 5 is in view: the view stays
  EXPECT_EQ(state.topLine, 3);
  EXPECT_EQ(state.cursorRow, 2);
  EXPECT_EQ(state.cursorColumn, 2);
  play("<S-F2>");   // line 50 is below it: it becomes the top row
  EXPECT_EQ(state.topLine, 50);
  EXPECT_EQ(state.cursorRow, 0);
  EXPECT_EQ(state.cursorColumn, 1);
  EXPECT_EQ(block.beginLine, 5);   // the marks stay
  // The right Shift key does not make F1 a move: it sets the begin mark.
  play("<RS-F1> <Home>");
  EXPECT_EQ(block.beginLine, 50);
  EXPECT_EQ(block.beginColumn, 1);
}

}  // namespace
