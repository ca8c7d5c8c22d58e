// The commands that change glyphs or the whole font, started from the main loop: each works on
// the glyph cells of the table on screen, the font's working copy, and then stores the table
// back into the image or redraws cells from it to throw changes away.
#pragma once
#include <cstdint>

namespace fontedit {

// E: the selected glyph point by point in the grid, until ENTER keeps or ESC drops the changes.
void editGlyph();
// C and X: the selected glyph copied onto, or exchanged with, the glyph chosen next.
void copyGlyph();
void exchangeGlyph();
// I: a glyph of another font file brought into the selected glyph.
void importGlyph();
// 6, 7, 8: the glyph height.
void changeHeight(uint16_t height);
// N: the empty font of height 8, without a question.
void newFont();

}  // namespace fontedit
