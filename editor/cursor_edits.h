// The edits that put characters at the cursor. They read and update the editor's state and
// redraw nothing: the callers redraw.
#pragma once
#include <cstdint>

#include "pc/pstring.h"

namespace editor {

// Fills the cursor's line with spaces up to the cursor when the cursor stands past its end.
// Uses lineLength, cursorLine and cursorColumn as the last recomputeCursor left them. Returns
// false, changing nothing, when the spaces would not fit in the text's 30000 bytes.
[[nodiscard]] bool padToCursor();

// padToCursor, then count spaces opened at the cursor: both or neither. Returns false, changing
// nothing, when together they would not fit in the text's 30000 bytes.
[[nodiscard]] bool openAtCursor(int16_t count);

// Puts ch at the cursor under the insert and overwrite rules and advances the cursor. Returns
// false when nothing was stored: a column past 104, or no room left for the insertion as a whole.
bool putChar(uint8_t ch);

// Inserts s at the cursor in either mode when it ends by column 104 and the line stays within
// 104 characters, and when the text has room for it; the column advances by its length.
[[nodiscard]] bool insertString(const pc::PString& s);

}  // namespace editor
