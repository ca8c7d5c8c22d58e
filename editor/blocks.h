// The block between two marks, and the clipboard.
#pragma once
#include <cstdint>

namespace editor {

void updateBlockOffsets();        // every turn: startOffset, endOffset, blockValid
void markBlockBegin();            // F1
void markBlockEnd();              // F2
void copyBlock();                 // F4
void pasteClipboard();            // F5
void cutBlock();                  // F6
void gotoBlockBegin();            // SHIFT+F1
void gotoBlockEnd();              // SHIFT+F2
// Highlights the block on screen rows firstRow to firstRow + rowCount - 1 of the drawing page.
void drawBlockHighlight(int16_t firstRow, int16_t rowCount);
// The clipboard as at start-up (one byte), and released on the way out.
void createClipboard();
void freeClipboard();

}  // namespace editor
