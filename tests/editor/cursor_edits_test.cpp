// putChar, insertString and padToCursor: the insert and overwrite rules, the line limits, and
// the text's 30000-byte capacity, which refuses an insertion as a whole.
#include <gtest/gtest.h>

#include "editor/cursor_edits.h"
#include "editor_fixture.h"

namespace {

using namespace edtest;
using editor::state;
using editor::text;

class CursorEditsTest : public EditorTest {};

TEST_F(CursorEditsTest, PutCharFollowsTheInsertAndOverwriteRules) {
  struct Case {
    const char* name;
    bool insert;
    std::string before;
    int16_t column, line;
    std::string after;
  };
  const std::string full = lineOf(104, 'a');
  std::string replaced = full;
  replaced[50] = 'X';
  const Case cases[] = {
      {"insert moves the rest right", true, "abc", 1, 0, "aXbc"},
      {"overwrite replaces", false, "abc\nd", 1, 0, "aXc\nd"},
      {"overwrite on the LF inserts before it", false, "abc\nd", 3, 0, "abcX\nd"},
      {"overwrite at the end of the text appends", false, "abc", 3, 0, "abcX"},
      {"insert on a full line replaces", true, full + "\nz", 50, 0, replaced + "\nz"},
      {"insert on a full line's LF makes it 105", true, full + "\nz", 104, 0, full + "X\nz"},
      {"past the end the line fills with spaces", true, "abcd\nz", 10, 0, "abcd      X\nz"},
      {"past the end of the last line too", false, "ab", 4, 0, "ab  X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startScreen(8);
    setText(c.before);
    state.insertMode = c.insert;
    placeCursor(c.column, c.line);
    EXPECT_TRUE(editor::putChar('X'));
    EXPECT_EQ(textNow(), c.after);
    EXPECT_EQ(state.cursorColumn, c.column + 1);
  }
}

TEST_F(CursorEditsTest, PutCharPastColumn104ChangesNothing) {
  setText("abc");
  placeCursor(105, 0);
  EXPECT_FALSE(editor::putChar('X'));
  EXPECT_EQ(textNow(), "abc");
  EXPECT_EQ(state.cursorColumn, 105);
}

TEST_F(CursorEditsTest, InsertStringMustEndByColumn104AndKeepTheLineWithin104) {
  struct Case {
    std::string line;
    int16_t column;
    bool accepted;
  };
  const Case cases[] = {
      {"", 101, false},
      {"", 100, true},
      {lineOf(99, 'a'), 100, true},    // one space of padding, then the line is 105 long
      {lineOf(100, 'a'), 10, false},   // the line would pass 104 by its own length
      {lineOf(99, 'a'), 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line.size() << " column " << c.column);
    startScreen(8);
    setText(c.line);
    placeCursor(c.column, 0);
    EXPECT_EQ(editor::insertString(pc::PString("12345")), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(state.cursorColumn, c.column + 5);
      EXPECT_EQ(textNow().substr(static_cast<size_t>(c.column), 5), "12345");
    } else {
      EXPECT_EQ(textNow(), c.line);
      EXPECT_EQ(state.cursorColumn, c.column);
    }
  }
  // The line of 99 characters at column 100 ends 105 long.
  startScreen(8);
  setText(lineOf(99, 'a'));
  placeCursor(100, 0);
  ASSERT_TRUE(editor::insertString(pc::PString("12345")));
  EXPECT_EQ(textNow(), lineOf(99, 'a') + " 12345");
}

TEST_F(CursorEditsTest, InsertStringMayCarryLineFeedsInEitherMode) {
  setText("ab");
  state.insertMode = false;
  placeCursor(1, 0);
  ASSERT_TRUE(editor::insertString(pc::PString("x\ny")));
  EXPECT_EQ(textNow(), "ax\nyb");
  EXPECT_EQ(state.cursorColumn, 4);
}

TEST_F(CursorEditsTest, PadToCursorLeavesALongLineAlone) {
  // A 110-character line is counted as 104 wide, yet it already reaches column 105: it must not
  // get a space pushed into its middle.
  const std::string longLine = lineOf(110, 'a');
  setText(longLine + "\nb");
  placeCursor(105, 0);
  EXPECT_TRUE(editor::padToCursor());
  EXPECT_EQ(textNow(), longLine + "\nb");
  // A cursor far past a long line's end (a column carried from a longer line) pads from the
  // line's real end, not from column 104.
  setText(lineOf(150, 'a') + "\n" + lineOf(200, 'b'));
  placeCursor(200, 0);
  EXPECT_TRUE(editor::padToCursor());
  EXPECT_EQ(textNow(), lineOf(150, 'a') + lineOf(50, ' ') + "\n" + lineOf(200, 'b'));
  // A line of exactly 104 still pads up to column 105.
  setText(lineOf(104, 'a'));
  placeCursor(105, 0);
  EXPECT_TRUE(editor::padToCursor());
  EXPECT_EQ(textNow(), lineOf(105, 'a').replace(104, 1, " "));
}

class FullTextTest : public EditorTest {
 protected:
  // A text just short of the capacity: a short first line, then lines of a's.
  void fillTo(int length) {
    std::string s = "ab\n";
    while (static_cast<int>(s.size()) < length) s += (s.size() % 100 == 0) ? '\n' : 'a';
    setText(s);
  }
};

TEST_F(FullTextTest, AnInsertionThatWouldPassTheCapacityIsRefusedWhole) {
  fillTo(30000);
  const std::string before = textNow();
  placeCursor(1, 0);
  EXPECT_FALSE(editor::putChar('X'));               // insert: no room for one byte
  EXPECT_FALSE(editor::insertString(pc::PString("xy")));
  EXPECT_EQ(textNow(), before);
  EXPECT_EQ(state.cursorColumn, 1);
  // Overwriting needs no room.
  state.insertMode = false;
  EXPECT_TRUE(editor::putChar('X'));
  EXPECT_EQ(text.length, 30000);
  EXPECT_EQ(text.bytes[1], 'X');
}

TEST_F(FullTextTest, PaddingAndCharacterGoInTogetherOrNotAtAll) {
  fillTo(29995);
  const std::string before = textNow();
  placeCursor(10, 0);   // 8 spaces and the character: 9 bytes, 5 of room
  EXPECT_FALSE(editor::putChar('X'));
  EXPECT_FALSE(editor::insertString(pc::PString("x")));
  EXPECT_EQ(textNow(), before);
  placeCursor(6, 0);    // 4 spaces and the character: exactly the room left
  EXPECT_TRUE(editor::putChar('X'));
  EXPECT_EQ(text.length, 30000);
  EXPECT_EQ(textNow().substr(0, 8), "ab    X\n");
}

TEST_F(FullTextTest, TheLoopsOwnInsertionsAreRefusedOnAFullText) {
  fillTo(30000);
  const std::string before = textNow();
  placeCursor(1, 0);
  turn(enterKey);       // no line break, and the cursor stays
  EXPECT_EQ(state.cursorLine, 0);
  // Past the line's end too: the refused break does not pull the column back to the line's end.
  placeCursor(7, 0);
  turn(enterKey);
  EXPECT_EQ(state.cursorColumn, 7);
  EXPECT_EQ(state.markX, 6 * 7);
  placeCursor(1, 0);
  turn(tabKey);
  EXPECT_EQ(state.cursorColumn, 1);
  typeText("q");
  EXPECT_EQ(textNow(), before);
  // Deleting makes room again.
  turn(deleteKey);
  typeText("q");
  EXPECT_EQ(textNow().substr(0, 4), "aq\na");
  EXPECT_EQ(text.length, 30000);
}

}  // namespace
