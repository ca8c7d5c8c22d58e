// The text styles of F3, made of ordinary characters written into the text: spaces and the
// seven style characters of the parameter file. They work on the lines of the block's marks.
#pragma once
#include <cstdint>

namespace editor {

// The calculator's screen is 22 columns of the font wide.
constexpr int16_t screenColumns = 22;

// Centres the text of each line from the begin mark's to the end mark's within width columns.
// A line without text, or whose text is wider than width - 2, stays as it is; so does one that
// the text has no room left to indent. True when no line stayed.
bool centreLines(int16_t width);

// Frames the lines of the marks with sides at columns left and right (a left of -1 inserts the
// left side at column 0 and moves the text one column right), a top line above them and a
// bottom line below them. Leaves the cursor on the last framed line.
void frameLines(int16_t left, int16_t right);

// F3: the styles menu, then the chosen style on the block's lines.
void stylesMenu();

}  // namespace editor
