// The block between two marks, and the clipboard.
//
// The marks are (column, line) pairs, never buffer positions: an edit before a mark leaves the
// mark where it is and the text under it changes. The block is the bytes from the begin mark's
// position up to, not including, the end mark's; it may span lines and then holds their LFs.
#pragma once
#include <cstdint>

#include "pc/pstring.h"

namespace editor {

// What the clipboard holds before the first copy, so that F5 then inserts a harmless blank.
constexpr uint8_t initialClipboardByte = 32;

// Every turn: startOffset and endOffset from the marks, and blockValid (start before end). The
// offsets never pass the end of the text, so that a mark left behind by a deletion never
// brings bytes that are not text into a copy or a cut.
void updateBlockOffsets();
// Makes the block empty: the begin mark onto the end mark (ontoEnd) or the end onto the begin.
void collapseBlock(bool ontoEnd);
// The block's characters when it is valid and lies on one line (at most 255 of them), else "".
pc::PString blockText();

void markBlockBegin();            // F1
void markBlockEnd();              // F2
void copyBlock();                 // F4
void pasteClipboard();            // F5
void cutBlock();                  // F6
void gotoBlockBegin();            // SHIFT+F1
void gotoBlockEnd();              // SHIFT+F2
// The cursor onto the end mark as SHIFT+F2 puts it, without the redraw.
void moveToBlockEnd();
// Highlights the block on screen rows firstRow to firstRow + rowCount - 1 of the drawing page.
// First moves marks that lie past the last line to its end.
void drawBlockHighlight(int16_t firstRow, int16_t rowCount);
// The clipboard as at start-up (one byte), and released on the way out.
void createClipboard();
void freeClipboard();

}  // namespace editor
