// The font editor's screen in mode 0x10 (640 x 350, 80 bytes a pixel row, bit 7 the leftmost
// pixel): the glyph table, the selection frame, the enlarged grid, the code display and the
// message area. Pixels are black or white: each byte is written to all four planes at once.
// Texts go through DOS console output at a place set with the BIOS, in 8 x 14 cells.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "hp48/hp_font.h"

namespace fontedit {

constexpr uint16_t bytesPerRow = 80;
constexpr uint16_t screenRows = 350;
constexpr uint16_t textCellRows = 14;   // pixel rows of a BIOS character cell in this mode
constexpr int16_t tableSize = 16;   // columns and rows of the glyph table

// Text rows of the message area (pixel rows 238 to 349) and where the help texts start.
constexpr uint8_t messageTopRow = 17, helpRow = 18;

// Draws all 256 glyphs of the image, all eight rows of each, in their table cells.
void drawGlyphTable();
// Stores every table cell on screen back into the image: the cells are the working copy.
void writeTableBack();
// Row r (0 to 7) of the glyph in a table cell, screen bit order (bit 7 leftmost).
uint8_t readCellRow(int16_t column, int16_t row, int r);
void writeCellRow(int16_t column, int16_t row, int r, uint8_t bits);

// The frame around (selColumn, selRow), which becomes the remembered cell; the erase takes it
// away from the remembered cell.
void drawSelectionFrame();
void eraseSelectionFrame();
// selectedCode from the selection, "ASCII:nnn" at row 1, column 51, then the enlarged glyph.
void showCurrentCharacter();
// "ASCII:" and the code as three digits, with the "$" that ends DOS texts.
std::array<char, 10> codeText(uint16_t code);
// Rows and columns of the grid: the image's height, which a loaded font gives from 1 to 8.
uint16_t gridSize();
// The h x h cells of the grid from the remembered cell's glyph as the table shows it.
void drawEnlargedGlyph();
// The grid frame cut to the image's height, then the main help.
void drawGridFrame();
// The 4 x 4 cursor block inverted in the grid cell (selColumn, selRow), and the place kept;
// the erase inverts the kept place again.
void drawGridCursor();
void eraseGridCursor();
// The remembered cell's eight rows from a copy of the font file (the image's bytes or the
// cancel copy), at the selected glyph's place from the image's data position.
void redrawCellFrom(std::span<const uint8_t, hp48::fontFileSize> source);

// The message area cleared, then text printed from (row, column); printAt prints without
// clearing. Texts end with "$" and may hold CR LF pairs.
void showMessage(std::string_view text, uint8_t row, uint8_t column);
void printAt(std::string_view text, uint8_t row, uint8_t column);
// All 350 pixel rows black, the text cursor at row 0, column 0.
void clearScreen();
// Table, frame, grid frame with the main help, code and enlarged glyph; on a cleared screen.
void redrawAll();

// The arrow keys move (selColumn, selRow) within low to high, wrapping at both ends; false for
// any other key.
bool stepWithArrows(uint8_t scan, int16_t low, int16_t high);

}  // namespace fontedit
