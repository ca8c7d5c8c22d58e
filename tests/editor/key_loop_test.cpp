// The edits that the key loop makes itself, the branches of the dispatch and the Esc test,
// driven one key at a time through the keyboard as the loop reads it.
#include <gtest/gtest.h>

#include <set>

#include "editor/cursor_edits.h"
#include "editor_fixture.h"

namespace {

using namespace edtest;
using editor::state;
using editor::text;

class KeyLoopTest : public EditorTest {};

TEST_F(KeyLoopTest, TypingAtTheEndAddsExactlyThoseBytesAndShowsThem) {
  setText("ab\ncd");
  placeCursor(2, 1);
  typeText("xyz");
  EXPECT_EQ(textNow(), "ab\ncdxyz");
  EXPECT_EQ(state.cursorColumn, 5);
  EXPECT_EQ(shownRow(1), "cdxyz");
  EXPECT_EQ(shownRow(0), "ab");
  EXPECT_TRUE(cursorAt(shownPage(), 5, 1));
  EXPECT_EQ(cursorCells(shownPage()), 1);
}

TEST_F(KeyLoopTest, TypedCharactersReachTheTextAsTheCalculatorsCodes) {
  // Code page 437 bytes as the keyboard delivers them, 0xE0 among them (not an extended key):
  // e acute, alpha and the no-break space have codes of their own on the calculator; the
  // shade 0xB2 has none and stays.
  for (uint8_t ch : {uint8_t{0x82}, uint8_t{0xE0}, uint8_t{0xFF}, uint8_t{' '}, uint8_t{0xB2}})
    turn(Key{ch, 0x08});
  EXPECT_EQ(textNow(), "\xE9\x8C\xA0 \xB2");
  // Control characters other than Enter, Backspace and Tab type nothing; nor does Esc.
  turn(Key{1, 0x1E});
  turn(escKey);
  EXPECT_EQ(text.length, 5);
}

TEST_F(KeyLoopTest, EnterInOverwriteModeOnlyMovesToTheNextLine) {
  setText("hello\nworld");
  state.insertMode = false;
  placeCursor(2, 0);
  turn(enterKey);
  EXPECT_EQ(textNow(), "hello\nworld");
  EXPECT_EQ(state.cursorLine, 1);
  EXPECT_EQ(state.cursorColumn, 0);
  // On the last line, short of its end, the cursor stays on that line.
  state.cursorColumn = 3;
  turn(enterKey);
  EXPECT_EQ(textNow(), "hello\nworld");
  EXPECT_EQ(state.cursorLine, 1);
  EXPECT_EQ(state.cursorColumn, 0);
  EXPECT_TRUE(cursorAt(shownPage(), 0, 1));
}

TEST_F(KeyLoopTest, EnterInOverwriteModeAtTheEndOfTheTextBreaksTheLine) {
  setText("ab");
  state.insertMode = false;
  placeCursor(2, 0);
  turn(enterKey);
  EXPECT_EQ(textNow(), "ab\n");
  EXPECT_EQ(state.cursorLine, 1);
}

TEST_F(KeyLoopTest, EnterInInsertModeBreaksAtTheCursorOrAtTheLineEnd) {
  setText("abcd\nxy");
  placeCursor(2, 0);
  turn(enterKey);
  EXPECT_EQ(textNow(), "ab\ncd\nxy");
  EXPECT_EQ(state.cursorLine, 1);
  EXPECT_EQ(state.cursorColumn, 0);
  EXPECT_EQ(shownRow(0), "ab");
  EXPECT_EQ(shownRow(1), "cd");
  // Past the end of its line the break comes at the line's end, not at the cursor.
  placeCursor(9, 1);
  turn(enterKey);
  EXPECT_EQ(textNow(), "ab\ncd\n\nxy");
  EXPECT_EQ(state.cursorLine, 2);
}

TEST_F(KeyLoopTest, EnterOnTheBottomRowScrollsTheView) {
  std::string s;
  for (int i = 0; i < 22; ++i) s += "L\n";
  s += "end";
  setText(s);
  placeCursor(3, 22);   // bottom row of 23
  turn(enterKey);
  EXPECT_EQ(state.topLine, 1);
  EXPECT_EQ(state.cursorRow, 22);
  EXPECT_EQ(state.cursorLine, 23);
  EXPECT_EQ(shownRow(21), "end");
}

TEST_F(KeyLoopTest, BackspaceAtColumnZeroJoinsWithTheLineAbove) {
  setText("l0\nl1\nl2\nl3\nfour4\nfive");
  placeCursor(0, 5);
  turn(backspaceKey);
  EXPECT_EQ(textNow(), "l0\nl1\nl2\nl3\nfour4five");
  EXPECT_EQ(state.cursorLine, 4);
  EXPECT_EQ(state.cursorColumn, 5);
  EXPECT_EQ(shownRow(4), "four4five");
  EXPECT_EQ(shownRow(5), "");
  // At the very start nothing happens.
  placeCursor(0, 0);
  const std::string before = textNow();
  turn(backspaceKey);
  EXPECT_EQ(textNow(), before);
  EXPECT_EQ(state.cursorColumn, 0);
}

TEST_F(KeyLoopTest, BackspaceJoinTakesTheFullLengthOfALongLine) {
  setText(lineOf(120, 'a') + "\nb");
  placeCursor(0, 1);
  turn(backspaceKey);
  EXPECT_EQ(text.length, 121);
  EXPECT_EQ(state.cursorColumn, 120);
  // The mark of a column past the edge stays on the screen, on the last cell.
  EXPECT_EQ(state.markX, 630);
  EXPECT_EQ(cursorCells(shownPage()), 1);
}

TEST_F(KeyLoopTest, BackspaceRemovesTheByteBeforeTheCursorOrOnlyMovesPastTheEnd) {
  setText("abc\nxyz");
  placeCursor(2, 0);
  turn(backspaceKey);
  EXPECT_EQ(textNow(), "ac\nxyz");
  EXPECT_EQ(state.cursorColumn, 1);
  EXPECT_EQ(shownRow(0), "ac");
  placeCursor(6, 0);
  turn(backspaceKey);
  EXPECT_EQ(textNow(), "ac\nxyz");
  EXPECT_EQ(state.cursorColumn, 5);
}

TEST_F(KeyLoopTest, TabInsertsFourSpacesUpToColumn104) {
  struct Case {
    bool insert;
    int16_t column;
    int16_t columnAfter;
    int16_t lengthAfter;
  };
  // The line is empty, so a Tab first pads it up to the cursor.
  for (const Case& c : {Case{true, 100, 104, 104}, Case{true, 101, 101, 0}, Case{true, 0, 4, 4},
                        Case{false, 100, 104, 100}, Case{false, 101, 101, 0}}) {
    SCOPED_TRACE(testing::Message() << "insert " << c.insert << " column " << c.column);
    startScreen(8);
    state.insertMode = c.insert;
    placeCursor(c.column, 0);
    turn(tabKey);
    EXPECT_EQ(state.cursorColumn, c.columnAfter);
    EXPECT_EQ(text.length, c.lengthAfter);
    EXPECT_EQ(textNow(), lineOf(c.lengthAfter, ' '));
    EXPECT_TRUE(cursorAt(shownPage(), c.columnAfter, 0));
    EXPECT_EQ(cursorCells(shownPage()), 1);
  }
}

TEST_F(KeyLoopTest, TabInInsertModePushesTheRestOfTheLine) {
  setText("abcd");
  placeCursor(2, 0);
  turn(tabKey);
  EXPECT_EQ(textNow(), "ab    cd");
  EXPECT_EQ(state.cursorColumn, 6);
  EXPECT_EQ(shownRow(0), "ab    cd");
}

TEST_F(KeyLoopTest, DeleteAtTheLineEndJoinsUpTo103Characters) {
  struct Case {
    int16_t column;
    int nextLength;
    bool joins;
  };
  for (const Case& c : {Case{60, 43, true}, Case{60, 44, false}, Case{62, 41, true},
                        Case{62, 42, false}}) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " next " << c.nextLength);
    startScreen(8);
    const std::string first = lineOf(60, 'a'), second = lineOf(c.nextLength, 'b');
    setText(first + "\n" + second + "\nz");
    placeCursor(c.column, 0);
    turn(deleteKey);
    const std::string pad = lineOf(c.column - 60, ' ');
    EXPECT_EQ(textNow(), c.joins ? first + pad + second + "\nz" : first + "\n" + second + "\nz");
    EXPECT_EQ(state.cursorColumn, c.column);
    if (c.joins) {
      EXPECT_EQ(shownRow(1), "z");
    }
  }
}

TEST_F(KeyLoopTest, DeleteRemovesTheCharacterUnderTheCursorAndNothingAtTheEnd) {
  setText("abc\nlast");
  placeCursor(1, 0);
  turn(deleteKey);
  EXPECT_EQ(textNow(), "ac\nlast");
  EXPECT_EQ(shownRow(0), "ac");
  // Delete, and Shift+Delete, at the end of the text: nothing.
  placeCursor(4, 1);
  turn(deleteKey);
  turn(deleteKey, leftShift);
  EXPECT_EQ(textNow(), "ac\nlast");
  // On the last line past its end: atEnd, nothing either.
  placeCursor(9, 1);
  turn(deleteKey);
  EXPECT_EQ(textNow(), "ac\nlast");
}

// Backspace at column 0 after a 20000-character line leaves the cursor at column 20000; Down
// carries it onto the next line, where start + column is past 32767 and past the text's end.
TEST_F(KeyLoopTest, AColumnFarPastTheTextsEndStaysAtTheEnd) {
  std::string s = lineOf(20000, 'a');
  for (int i = 0; i < 4000; ++i) s += "\nb";
  setText(s);
  placeCursor(0, 1);
  turn(backspaceKey);
  ASSERT_EQ(state.cursorColumn, 20000);
  turn(downKey);
  EXPECT_EQ(state.cursorLine, 1);
  EXPECT_TRUE(state.atEnd);
  const std::string before = textNow();
  turn(deleteKey, leftShift);
  turn(deleteKey);
  EXPECT_EQ(textNow(), before);
}

TEST_F(KeyLoopTest, ShiftDeleteRemovesTheCursorLine) {
  struct Case {
    const char* name;
    std::string before;
    int16_t line;
    std::string after;
    int16_t lineAfter;
  };
  const std::string longLine = lineOf(105, 'x') + "tail";
  const Case cases[] = {
      {"middle line", "one\ntwo\nthree", 1, "one\nthree", 1},
      {"first line", "one\ntwo", 0, "two", 0},
      {"last line takes the LF before it", "one\ntwo\nthree", 2, "one\ntwo", 1},
      {"the only line empties the text", "only", 0, "", 0},
      {"empty line between two", "a\n\nb", 1, "a\nb", 1},
      {"long line keeps all past its 105th byte", longLine + "\nnext", 0, "tail\nnext", 0},
      {"long last line too", "top\n" + longLine, 1, "top\ntail", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startScreen(8);
    setText(c.before);
    placeCursor(1, c.line);
    turn(deleteKey, leftShift);
    EXPECT_EQ(textNow(), c.after);
    EXPECT_EQ(state.cursorColumn, 0);
    EXPECT_EQ(state.cursorLine, c.lineAfter);
    EXPECT_TRUE(cursorAt(shownPage(), 0, c.lineAfter));
  }
}

TEST_F(KeyLoopTest, OnlyTheLeftShiftKeyCountsAsShift) {
  setText("abcdef\nxyz");
  placeCursor(1, 0);
  // The right Shift key: a plain Delete, a plain Right.
  turn(deleteKey, rightShift);
  EXPECT_EQ(textNow(), "acdef\nxyz");
  turn(rightKey, rightShift);
  EXPECT_EQ(state.cursorColumn, 2);
  turn(rightKey, leftShift);
  EXPECT_EQ(state.cursorColumn, 24);
  // F1 with the right Shift key marks the block begin at the cursor; it does not go to the begin.
  editor::block.beginColumn = 0;
  editor::block.beginLine = 1;
  play("<RS-F1> <Right>");
  EXPECT_EQ(editor::block.beginColumn, 24);
  EXPECT_EQ(editor::block.beginLine, 0);
  EXPECT_EQ(state.cursorLine, 0);
  EXPECT_EQ(state.cursorColumn, 25);
}

TEST_F(KeyLoopTest, InsertTogglesTheCursorColoursWithoutRedrawing) {
  setText("abc");
  placeCursor(1, 0);
  const pc::Ega& ega = tm.machine().ega;
  EXPECT_EQ(ega.palette[2], 0x09);   // insert: a blue cell, the character cyan
  EXPECT_EQ(ega.palette[3], 0x1B);
  const int page = shownPage();
  const auto planes = ega.planes;
  turn(insertKey);
  EXPECT_FALSE(state.insertMode);
  EXPECT_EQ(ega.palette[2], 0x24);   // overwrite: a solid red cell
  EXPECT_EQ(ega.palette[3], 0x24);
  EXPECT_EQ(ega.palette[10], 0x24);
  EXPECT_EQ(shownPage(), page);
  // Only the band was drawn (by the turn's status line); the text area is untouched.
  for (int p = 0; p < 4; ++p) {
    EXPECT_TRUE(std::equal(planes[p].begin(), planes[p].begin() + 14720, ega.planes[p].begin()));
  }
  turn(insertKey);
  EXPECT_TRUE(state.insertMode);
  EXPECT_EQ(ega.palette[2], 0x09);
  // Typing in overwrite mode replaces the character under the cursor.
  turn(insertKey);
  typeText("Z");
  EXPECT_EQ(textNow(), "aZc");
}

TEST_F(KeyLoopTest, CtrlAndAltKeysTypeNothingWithoutACombination) {
  setText("abc");
  placeCursor(1, 0);
  turn(Key{0x13, 0x1F}, ctrl);      // CTRL+S: a search command, nothing to search
  turn(Key{0, 0x1E}, alt);          // ALT+A: the BIOS gives 0 and the scan code
  EXPECT_FALSE(editor::keyReader.pending);   // the extended code was taken, not left behind
  turn(Key{0, 0x3B}, ctrl);         // CTRL+F1: not F1
  turn(Key{'a', 0x1E}, ctrl | alt);
  EXPECT_EQ(textNow(), "abc");
  EXPECT_EQ(state.cursorColumn, 1);
  // The next plain key is read as itself.
  typeText("q");
  EXPECT_EQ(textNow(), "aqbc");
}

TEST_F(KeyLoopTest, ReadKeyEventTakesTheScanFromThePortAndTheFlagsAfterIt) {
  pushKey(f7Key, leftShift);
  editor::readKeyEvent();
  EXPECT_EQ(editor::key.keyChar, 0);
  EXPECT_EQ(editor::key.keyScan, 0x41);
  EXPECT_EQ(editor::key.keyShift, leftShift);
  EXPECT_TRUE(editor::keyWaiting());   // the extended code is still to be read
  EXPECT_EQ(editor::readKeyByte(), 0x41);
  EXPECT_FALSE(editor::keyWaiting());
  pushKey(Key{'x', 0x2D});
  const editor::WholeKey k = editor::readWholeKey();
  EXPECT_EQ(k.character, 'x');
  EXPECT_EQ(k.code, 'x');
}

TEST_F(KeyLoopTest, EscAndCtrlEscOpenTheQuitPromptAndOnlyOConfirms) {
  // Keys typed one by one as the loop asks for them, so that port 0x60 holds each key's own
  // make code when it is read.
  for (const char* script : {"<Esc> <Down> <Esc> \"n\" <Esc> \"O\"", "<C-Esc> \"o\"",
                             "<A-Esc> <Right> <Esc> \"o\""}) {
    SCOPED_TRACE(script);
    testsupport::TestMachine scripted(script);
    startScreen(8);
    setText("one\ntwo\nthree");
    placeCursor(2, 1);
    editor::runKeyLoop();
    EXPECT_TRUE(scripted.host().finished());
    // The keys answered at the prompt had no other effect.
    EXPECT_EQ(textNow(), "one\ntwo\nthree");
    EXPECT_EQ(state.cursorLine, 1);
    EXPECT_EQ(state.cursorColumn, 2);
  }
}

TEST_F(KeyLoopTest, TheQuitPromptRemovesTheMarkAndAsksOnTheBand) {
  setText("abc");
  placeCursor(1, 0);
  pushKey(Key{'o', 0x18});
  EXPECT_TRUE(editor::confirmQuit());
  const int page = shownPage();
  EXPECT_EQ(cursorCells(page), 0);
  EXPECT_EQ(bandText(page, 190), "QUIT (O/N) ?");
  EXPECT_EQ(bandColours(page, 190), std::set<uint8_t>{9});
  EXPECT_EQ(bandText(page, 184), "");              // the band was cleared first
  // Any other key, a whole extended key included, says no and leaves the help line waiting.
  pushKey(downKey);
  pushKey(Key{'x', 0x2D});
  EXPECT_FALSE(editor::confirmQuit());
  EXPECT_EQ(bandText(page, 192), editor::helpLine);
  EXPECT_TRUE(editor::keyWaiting());
  EXPECT_EQ(editor::readWholeKey().character, 'x');
}

}  // namespace
