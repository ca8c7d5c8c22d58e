// Moving the cursor over the text and scrolling the view. Moves never change the text; a scroll
// is followed by a full redraw, and after a move inside the view the caller moves the cursor
// mark.
#pragma once
#include <cstdint>

namespace editor {

// Removes the mark at (markX, markY) and draws it at the cursor's cell, on the drawing page.
void moveCursorMark();

void cursorRight(int16_t n);   // stops at column lineWidth + 1 (105)
void cursorLeft(int16_t n);    // stops at column 0
void cursorUp(int16_t n);      // scrolls when the cursor would leave the top row
void cursorDown(int16_t n);    // stops at the last line, scrolls at the bottom row
void lineHome();               // column 0
void screenTop();              // row 0, the column stays
void lineEnd();                // column lineLength (at most 104)
void screenBottom();           // bottom row, or the last line when it is above it
void pageUp();
void pageDown();
void textTop();                // line 0, column 0
void textEnd();                // the end of the last line, on the bottom row when the text fills the view

}  // namespace editor
