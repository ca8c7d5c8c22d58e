// The edits that put characters at the cursor. Each insertion is checked against the text's
// 30000 bytes as a whole before anything moves, so a full text refuses it and stays intact.
#include <algorithm>

#include "editor/cursor_edits.h"
#include "editor/editor.h"
#include "editor/editor_state.h"

namespace editor {

namespace {

// Where the cursor's line really ends. lineLength is capped at lineWidth, and padding from the
// capped end of a longer line would push spaces into its middle.
int16_t realLineEnd() {
  if (state.lineLength < state.lineWidth) return state.lineLength;
  return buffer::lineLengthOf(text, state.cursorLine);
}

// Spaces that padToCursor adds: none when the line already reaches the cursor. The capped
// length answers that without a scan of the text in nearly every case.
int padCount() {
  if (state.lineLength >= state.cursorColumn) return 0;
  const int end = realLineEnd();
  return end >= state.cursorColumn ? 0 : state.cursorColumn - end;
}

bool hasRoom(int count) { return text.length + count <= buffer::textCapacity; }

}  // namespace

bool padToCursor() {
  const int pad = padCount();
  if (pad == 0) return true;
  return buffer::openGap(text, buffer::offsetOf(text, realLineEnd(), state.cursorLine),
                         static_cast<int16_t>(pad));
}

bool openAtCursor(int16_t count) {
  if (!hasRoom(padCount() + count) || !padToCursor()) return false;
  return buffer::openGap(text, state.cursorOffset, count);
}

bool putChar(uint8_t ch) {
  if (state.cursorColumn > state.lineWidth) return false;
  recomputeCursor();
  const int pad = padCount();
  // After padding the cursor stands on the line's end: its LF, or the end of the text.
  const bool open = (state.insertMode && state.lineLength < state.lineWidth) || state.atEnd ||
                    pad > 0 || text.bytes[static_cast<size_t>(state.cursorOffset)] == buffer::lineFeed;
  if (!openAtCursor(open ? 1 : 0)) return false;
  buffer::storeByte(text, state.cursorOffset, ch);
  ++state.cursorColumn;
  return true;
}

bool insertString(const pc::PString& s) {
  const int n = s.length;
  recomputeCursor();
  if (state.lineWidth - n + 1 < state.cursorColumn || state.lineWidth - n < state.lineLength) {
    return false;
  }
  if (!openAtCursor(static_cast<int16_t>(n))) return false;
  const auto* chars = reinterpret_cast<const uint8_t*>(s.chars.data());
  buffer::storeBytes(text, state.cursorOffset, std::span(chars, static_cast<size_t>(n)));
  state.cursorColumn = static_cast<int16_t>(state.cursorColumn + n);
  return true;
}

}  // namespace editor
