// F3: the style menu, and the four styles: centre, underline, frame and title frame.
#include "editor/styles.h"

#include <algorithm>
#include <string_view>

#include "editor/blocks.h"
#include "editor/cursor_edits.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/screen.h"

namespace editor {

namespace {

constexpr std::string_view menuLine = "C:CENTRE   S:SOULIGNE   E:ENCADRE   T:ENCADRE TITRE";

// Places in the parameter file's style characters.
enum StyleChar : size_t {
  underlineChar = 0,
  verticalBar = 1,
  horizontalBar = 2,
  topLeftEnd = 3,
  topRightEnd = 4,
  bottomRightEnd = 5,
  bottomLeftEnd = 6,
};

// A title's frame spans the calculator's screen: sides at columns 0 and 21.
constexpr int16_t titleLeft = 0, titleRight = screenColumns - 1;
// Where the search for the smallest indentation starts: more than any line has.
constexpr int16_t noIndentYet = 600;

char styleChar(StyleChar which) { return static_cast<char>(parameters.specialChars[which]); }

// left spaces, one end, inner horizontal bars, the other end.
pc::PString frameRule(int16_t left, int16_t inner, StyleChar leftEnd, StyleChar rightEnd) {
  pc::PString rule;
  for (int i = 0; i < left; ++i) rule.push(' ');
  rule.push(styleChar(leftEnd));
  for (int i = 0; i < inner; ++i) rule.push(styleChar(horizontalBar));
  rule.push(styleChar(rightEnd));
  return rule;
}

// The bytes that putChar of a side at this column adds to a line of length lineLength, in the
// mode in force: the spaces up to the column, and one byte when the side goes in rather than
// over a character.
int sideGrowth(int16_t column, int lineLength) {
  if (column > state.lineWidth) return 0;   // putChar stores nothing there
  const int pad = std::max(0, column - lineLength);
  const bool shortLine = std::min<int>(lineLength, state.lineWidth) < state.lineWidth;
  const bool opens = column >= lineLength || (state.insertMode && shortLine);
  return pad + (opens ? 1 : 0);
}

// Both sides on the cursor's line, or neither when the text has no room for both.
void putSides(int16_t left, int16_t right) {
  recomputeCursor();
  const int length = buffer::lineLengthOf(text, state.cursorLine);
  const int first = sideGrowth(left, length);
  const int second = sideGrowth(right, length + first);
  if (text.length + first + second > buffer::textCapacity) return;
  const auto bar = static_cast<uint8_t>(styleChar(verticalBar));
  state.cursorColumn = left;
  (void)putChar(bar);
  state.cursorColumn = right;
  (void)putChar(bar);
}

// S: a line below the block's line with an underline character under each of its characters.
void underlineBlock() {
  updateBlockOffsets();
  if (blockText().empty()) return;   // no block, or one over several lines
  const int length = block.endOffset - block.startOffset;
  const int16_t start = buffer::lineStart(text, block.beginLine);
  const auto at = static_cast<int16_t>(start + buffer::lineLengthFrom(text, start));
  const int count = block.beginColumn + length + 1;
  if (count > buffer::textCapacity - text.length) return;   // refused whole
  if (!buffer::openGap(text, at, static_cast<int16_t>(count))) return;
  buffer::storeByte(text, at, buffer::lineFeed);
  const auto underline = static_cast<uint8_t>(styleChar(underlineChar));
  for (int i = 0; i < length; ++i) {
    buffer::storeByte(text, static_cast<int16_t>(at + block.beginColumn + 1 + i), underline);
  }
}

// E: the sides one column left of the leftmost text and one right of the rightmost.
void frameBlock() {
  int least = noIndentYet, most = 0;
  for (int line = block.beginLine; line <= block.endLine; ++line) {
    least = std::min<int>(least, buffer::leadingBlanks(text, static_cast<int16_t>(line)));
    most = std::max<int>(most, buffer::trimmedLength(text, static_cast<int16_t>(line)));
  }
  const int left = least - 1, right = most;
  // Blank lines only, or the begin mark's line after the end mark's: there is nothing inside.
  if (right - left - 1 <= 0) return;
  frameLines(static_cast<int16_t>(left), static_cast<int16_t>(right));
}

// A frame's last line may lie below the view; the view follows it as a move down would.
void keepCursorInView() {
  const int16_t bottomRow = static_cast<int16_t>(state.visibleRows - 1);
  if (state.cursorRow <= bottomRow) return;
  state.topLine = static_cast<int16_t>(state.topLine + state.cursorRow - bottomRow);
  state.cursorRow = bottomRow;
}

}  // namespace

bool centreLines(int16_t width) {
  bool all = true;
  for (int line = block.beginLine; line <= block.endLine; ++line) {
    const auto n = static_cast<int16_t>(line);
    const int16_t lead = buffer::leadingBlanks(text, n);
    const int textWidth = buffer::trimmedLength(text, n) - lead;
    if (textWidth <= 0 || textWidth > width - 2) {
      all = false;
      continue;
    }
    const int shift = (width - textWidth) / 2 - lead;
    const int16_t at = buffer::offsetOf(text, lead, n);
    if (shift > 0) {
      if (!buffer::openGap(text, at, static_cast<int16_t>(shift))) all = false;
    } else if (shift < 0) {
      buffer::closeGap(text, at, static_cast<int16_t>(-shift));
    }
  }
  return all;
}

void frameLines(int16_t left, int16_t right) {
  if (block.beginLine > block.endLine) return;   // no line to frame
  gotoBlockBegin();
  const bool savedMode = state.insertMode;
  const auto inner = static_cast<int16_t>(right - left - 1);
  // Text at column 0 leaves no room for the left side: it goes in there and pushes the text
  // right. Otherwise the sides go over the blanks at their columns.
  state.insertMode = left < 0;
  if (left < 0) {
    ++left;
    ++right;
  }
  pc::PString top = frameRule(left, inner, topLeftEnd, topRightEnd);
  top.push(static_cast<char>(buffer::lineFeed));
  state.cursorColumn = 0;
  state.cursorRow = static_cast<int16_t>(block.beginLine - state.topLine);
  // Under the top line the block's lines are one lower; without it (too wide, or no room) they
  // are where they were, and the sides still go on them.
  const int firstLine = insertString(top) ? block.beginLine + 1 : block.beginLine;
  const int lines = block.endLine - block.beginLine + 1;
  for (int i = 0; i < lines; ++i) {
    state.cursorRow = static_cast<int16_t>(firstLine + i - state.topLine);
    putSides(left, right);
  }
  const auto lastLine = static_cast<int16_t>(firstLine + lines - 1);
  state.cursorRow = static_cast<int16_t>(lastLine - state.topLine);
  state.cursorColumn = buffer::lineLengthOf(text, lastLine);
  pc::PString bottom;
  bottom.push(static_cast<char>(buffer::lineFeed));
  bottom.append(frameRule(left, inner, bottomLeftEnd, bottomRightEnd).view());
  (void)insertString(bottom);
  state.insertMode = savedMode;
}

void stylesMenu() {
  showMessage(menuLine);
  const uint8_t choice = readWholeKey().character | lowerCaseBit;
  switch (choice) {
    case 'c':
      updateBlockOffsets();
      if (block.blockValid) (void)centreLines(screenColumns);
      break;
    case 's': underlineBlock(); break;
    case 'e': frameBlock(); break;
    case 't':
      if (centreLines(screenColumns)) frameLines(titleLeft, titleRight);
      break;
    default:
      key.keyCode = 0;   // the menu is closed; no cursor key acts after it
      return;
  }
  key.keyCode = choice;
  collapseBlock(true);
  state.cursorColumn = 0;
  keepCursorInView();
  redrawAll();
}

}  // namespace editor
