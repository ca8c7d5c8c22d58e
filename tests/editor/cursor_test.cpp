// Cursor movement and scrolling through the keys of the loop: where the cursor and the view
// end, what the screen shows afterwards, and the single cursor mark.
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace {

using namespace edtest;
using editor::state;

// n lines named by their index: "L0", "L1", ...
std::string numberedLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "\n" : "") + ("L" + std::to_string(i));
  return s;
}

class CursorTest : public EditorTest {};

struct Move {
  const char* name;
  int lines;            // a text of numbered lines
  int16_t topLine, row, column;
  Key key;
  uint8_t shift;
  int16_t topAfter, rowAfter, columnAfter;
  int16_t h = 6;        // 30 rows in view
};

TEST_F(CursorTest, MovesEndWhereTheyShould) {
  const Move moves[] = {
      {"Shift+Right stops at 105", 3, 0, 0, 100, rightKey, leftShift, 0, 0, 105},
      {"Right stops at 105", 3, 0, 0, 105, rightKey, 0, 0, 0, 105},
      {"Shift+Left stops at 0", 3, 0, 0, 10, leftKey, leftShift, 0, 0, 0},
      {"Left", 3, 0, 0, 10, leftKey, 0, 0, 0, 9},
      {"Down on the last line stays", 3, 0, 2, 1, downKey, 0, 0, 2, 1},
      {"Shift+Down stops at the last line", 5, 0, 1, 0, downKey, leftShift, 0, 4, 0},
      {"Down at the bottom row scrolls one line", 40, 0, 29, 0, downKey, 0, 1, 29, 0},
      {"Shift+Down near the bottom scrolls by what is needed", 60, 0, 25, 0, downKey, leftShift,
       4, 29, 0},
      {"Up at row 0 scrolls one line", 40, 12, 0, 0, upKey, 0, 11, 0, 0},
      {"Shift+Up at row 0 scrolls eight lines", 40, 12, 0, 0, upKey, leftShift, 4, 0, 0},
      {"Shift+Up near the top stops at line 0", 40, 3, 2, 0, upKey, leftShift, 0, 0, 0},
      {"Up inside the view", 40, 3, 2, 7, upKey, 0, 3, 1, 7},
      {"Page Down on 41 lines", 41, 0, 20, 4, pageDownKey, 0, 30, 10, 4},
      {"Page Down with few lines left puts the last on top", 35, 10, 3, 0, pageDownKey, 0, 34, 0, 0},
      {"Page Down keeps the row", 100, 0, 5, 2, pageDownKey, 0, 30, 5, 2},
      {"Page Up near the top", 40, 5, 10, 3, pageUpKey, 0, 0, 0, 3},
      {"Page Up keeps the row", 100, 40, 5, 0, pageUpKey, 0, 10, 5, 0},
      {"Shift+Page Up goes to the top", 100, 40, 5, 9, pageUpKey, leftShift, 0, 0, 0},
      {"Shift+Page Down on 10 lines", 10, 0, 2, 0, pageDownKey, leftShift, 0, 9, 2},
      {"Shift+Page Down on 100 lines", 100, 0, 2, 0, pageDownKey, leftShift, 70, 29, 3},
      {"Home", 3, 0, 1, 50, homeKey, 0, 0, 1, 0},
      {"Shift+Home keeps the column", 40, 5, 9, 50, homeKey, leftShift, 5, 0, 50},
      {"Shift+End goes to the bottom row", 100, 5, 9, 1, endKey, leftShift, 5, 29, 1},
      {"Shift+End stops at the last line", 20, 5, 9, 1, endKey, leftShift, 5, 14, 1},
      {"End", 3, 0, 1, 50, endKey, 0, 0, 1, 2},
      {"h = 8: Down at the bottom row scrolls", 40, 0, 22, 0, downKey, 0, 1, 22, 0, 8},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    startScreen(m.h);
    setText(numberedLines(m.lines));
    placeCursor(m.column, static_cast<int16_t>(m.topLine + m.row), m.topLine);
    turn(m.key, m.shift);
    EXPECT_EQ(state.topLine, m.topAfter);
    EXPECT_EQ(state.cursorRow, m.rowAfter);
    EXPECT_EQ(state.cursorColumn, m.columnAfter);
    // The screen shows the view, and the mark sits on the cursor's cell alone.
    EXPECT_EQ(shownRow(0), "L" + std::to_string(state.topLine));
    EXPECT_EQ(state.drawPage, shownPage());
    EXPECT_EQ(cursorCells(shownPage()), 1);
    EXPECT_TRUE(cursorAt(shownPage(), std::min<int>(state.cursorColumn, 105), state.cursorRow));
  }
}

TEST_F(CursorTest, VerticalMovesKeepTheColumnPastAShortLine) {
  setText(std::string(80, 'a') + "\nshort\n" + std::string(80, 'b'));
  placeCursor(70, 0);
  turn(downKey);
  EXPECT_EQ(state.cursorColumn, 70);
  EXPECT_EQ(state.cursorLine, 1);
  EXPECT_TRUE(state.atEnd == false);
  turn(downKey);
  EXPECT_EQ(state.cursorColumn, 70);
  EXPECT_EQ(state.cursorOffset, 87 + 70);
}

TEST_F(CursorTest, EndOnALongLineStopsAt104AndTextEndGoesPastIt) {
  setText("x\n" + std::string(120, 'a'));
  placeCursor(0, 1);
  turn(endKey);
  EXPECT_EQ(state.cursorColumn, 104);
  turn(pageDownKey, leftShift);
  EXPECT_EQ(state.cursorColumn, 120);
  // A column past the screen's edge keeps its mark on the last cell, nothing further right.
  EXPECT_TRUE(cursorAt(shownPage(), 105, 1));
  EXPECT_EQ(cursorCells(shownPage()), 1);
  EXPECT_EQ(pixel(shownPage(), 0, 8 + 8) & 2, 0);   // no mark wrapped to the next row's start
}

TEST_F(CursorTest, AMoveInsideTheViewOnlyMovesTheMark) {
  setText(numberedLines(5));
  placeCursor(0, 0);
  const int page = shownPage();
  turn(downKey);
  turn(rightKey);
  EXPECT_EQ(shownPage(), page);   // no redraw: the same page stays on show
  EXPECT_TRUE(cursorAt(page, 1, 1));
  EXPECT_EQ(cursorCells(page), 1);
  turn(pageDownKey);              // a page move redraws through the other page
  EXPECT_NE(shownPage(), page);
}

TEST_F(CursorTest, ScrollingRedrawsTheTextArea) {
  startScreen(7);   // 26 rows
  setText(numberedLines(60));
  placeCursor(0, 25);
  turn(downKey);
  EXPECT_EQ(state.topLine, 1);
  for (int row = 0; row < 26; ++row) EXPECT_EQ(shownRow(row), "L" + std::to_string(row + 1));
  turn(upKey, leftShift);
  turn(upKey, leftShift);
  turn(upKey, leftShift);
  turn(upKey, leftShift);   // rows 17, 9, 1, then past the top: the view moves to line 0
  EXPECT_EQ(state.topLine, 0);
  EXPECT_EQ(state.cursorRow, 0);
  EXPECT_EQ(shownRow(0), "L0");
}

}  // namespace
