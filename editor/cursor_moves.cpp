// Cursor movement and scrolling: vertical moves keep the column, and the view scrolls only when
// the cursor would leave the text area.
#include <algorithm>

#include "editor/cursor_moves.h"
#include "editor/display/display.h"
#include "editor/editor_state.h"
#include "editor/screen.h"

namespace editor {

namespace {

int16_t lastLine() { return buffer::lastLineIndex(text); }

}  // namespace

void moveCursorMark() {
  display::cursorOff(static_cast<uint16_t>(state.markX), static_cast<uint16_t>(state.markY));
  // Columns of 106 and more lie past the screen's edge: their mark sits on the last cell.
  state.markX = static_cast<int16_t>(std::min<int>(6 * state.cursorColumn, display::lastCellX));
  state.markY = static_cast<int16_t>(font.height * state.cursorRow);
  display::cursorOn(static_cast<uint16_t>(state.markX), static_cast<uint16_t>(state.markY));
}

void cursorRight(int16_t n) {
  state.cursorColumn = static_cast<int16_t>(
      std::min<int>(state.cursorColumn + n, state.lineWidth + 1));
}

void cursorLeft(int16_t n) {
  state.cursorColumn = static_cast<int16_t>(std::max(state.cursorColumn - n, 0));
}

void cursorUp(int16_t n) {
  state.cursorRow = static_cast<int16_t>(state.cursorRow - n);
  if (state.cursorRow < 0) {
    state.topLine = static_cast<int16_t>(std::max(state.topLine + state.cursorRow, 0));
    state.cursorRow = 0;
    redrawAll();
  }
}

void cursorDown(int16_t n) {
  const int16_t last = lastLine();
  state.cursorRow = static_cast<int16_t>(state.cursorRow + n);
  if (state.topLine + state.cursorRow > last) state.cursorRow = static_cast<int16_t>(last - state.topLine);
  if (state.cursorRow > state.visibleRows - 1) {
    state.topLine = static_cast<int16_t>(state.topLine + state.cursorRow - (state.visibleRows - 1));
    state.cursorRow = static_cast<int16_t>(state.visibleRows - 1);
    redrawAll();
  }
}

void lineHome() { state.cursorColumn = 0; }

void screenTop() { state.cursorRow = 0; }

void lineEnd() { state.cursorColumn = state.lineLength; }

void screenBottom() {
  const int16_t last = lastLine();
  state.cursorRow = static_cast<int16_t>(state.visibleRows - 1);
  if (state.topLine + state.cursorRow > last) state.cursorRow = static_cast<int16_t>(last - state.topLine);
  redrawAll();
}

void pageUp() {
  state.topLine = static_cast<int16_t>(state.topLine - state.visibleRows);
  if (state.topLine < 0) {
    state.cursorRow = static_cast<int16_t>(std::max(state.cursorRow + state.topLine, 0));
    state.topLine = 0;
  }
  redrawAll();
}

void pageDown() {
  const int16_t last = lastLine();
  state.topLine = static_cast<int16_t>(state.topLine + state.visibleRows);
  if (state.topLine > last) {
    state.topLine = last;
    state.cursorRow = 0;
  }
  if (state.topLine + state.cursorRow > last) state.cursorRow = static_cast<int16_t>(last - state.topLine);
  redrawAll();
}

void textTop() {
  state.topLine = state.cursorRow = state.cursorColumn = 0;
  redrawAll();
}

void textEnd() {
  const int16_t last = lastLine();
  const int16_t rows = std::min<int16_t>(static_cast<int16_t>(state.visibleRows - 1), last);
  state.topLine = static_cast<int16_t>(last - rows);
  state.cursorRow = rows;
  state.cursorColumn = buffer::lineLengthOf(text, last);
  redrawAll();
}

}  // namespace editor
