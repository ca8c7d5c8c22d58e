// Drawing the font editor's screen. Every pixel is black or white, so a byte read from the window
// (plane 0, as the mode set leaves the read map) tells all four planes, and a byte written goes to
// all four: reading, changing and writing back a byte sets or clears single pixels.
#include "fontedit/screen.h"

#include <algorithm>

#include "fontedit/font_editor.h"
#include "fontedit/texts.h"
#include "hp48/hp_font.h"
#include "pc/services.h"

namespace fontedit {

namespace {

// ---- Layout -------------------------------------------------------------------------------
// Glyph table: code c in column c div 16, row c mod 16; its 8 x 8 pixels from
// (16 column + 8, 14 row + 3), one byte a row.
constexpr int tableColumnPitch = 16, tableRowPitch = 14, glyphTop = 3;
// Selection frame: lines at y = 14 row + 1 and + 12, x = 16 column + 4 and + 16.
constexpr int frameTop = 1, frameBottom = 12;
// Grid: lines every 16 pixels from (384, 48); cell (c, r) at (384 + 16c, 49 + 16r), 16 x 15.
constexpr int gridLeft = 384, gridTop = 48, gridPitch = 16, gridCells = 8;
constexpr int cellRows = 15;
// Grid cursor: a 4 x 4 block from (390 + 16c, 54 + 16r) inside cell (c, r).
constexpr int cursorInset = 6, cursorSize = 4;
// The grid frame image: 144 x 144 pixels from (376, 40), whole bytes.
constexpr int frameImageX = 376, frameImageY = 40, frameImageSize = 144;
constexpr int frameImageBytes = frameImageSize / 8;
// Small digits: 5 x 6, column numbers at y = 41, row numbers at x = 377.
constexpr int digitWidth = 5, digitHeight = 6;
constexpr int columnDigitY = 41, rowDigitX = 377;
// Code display: "ASCII:nnn" at text row 1, column 51.
constexpr uint8_t codeRow = 1, codeColumn = 51;
constexpr uint16_t messageAreaTop = messageTopRow * textCellRows;

uint16_t addressOf(int x, int y) { return static_cast<uint16_t>(y * bytesPerRow + x / 8); }

void setBits(uint16_t address, uint8_t bits) {
  pc::writeVideo(address, static_cast<uint8_t>(pc::readVideo(address) | bits));
}
void clearBits(uint16_t address, uint8_t bits) {
  pc::writeVideo(address, static_cast<uint8_t>(pc::readVideo(address) & ~bits));
}
void invertBits(uint16_t address, uint8_t bits) {
  pc::writeVideo(address, static_cast<uint8_t>(pc::readVideo(address) ^ bits));
}

uint16_t glyphRowAddress(int16_t column, int16_t row, int r) {
  return addressOf(tableColumnPitch * column + 8, tableRowPitch * row + glyphTop + r);
}

// ---- The grid frame image -------------------------------------------------------------------
using FrameImage = std::array<std::array<uint8_t, frameImageBytes>, frameImageSize>;

// Rows of the digits 1 to 8, bit 4 the leftmost pixel.
constexpr std::array<std::array<uint8_t, digitHeight>, gridCells> digits = {{
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x0E},   // 1
    {0x0E, 0x11, 0x02, 0x04, 0x08, 0x1F},   // 2
    {0x1E, 0x01, 0x0E, 0x01, 0x01, 0x1E},   // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02},   // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x11, 0x0E},   // 5
    {0x0E, 0x10, 0x1E, 0x11, 0x11, 0x0E},   // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08},   // 7
    {0x0E, 0x11, 0x0E, 0x11, 0x11, 0x0E},   // 8
}};

constexpr void setImagePixel(FrameImage& image, int x, int y) {
  const int ix = x - frameImageX, iy = y - frameImageY;
  image[iy][ix / 8] = static_cast<uint8_t>(image[iy][ix / 8] | 0x80 >> (ix % 8));
}

constexpr void drawDigit(FrameImage& image, int digit, int x, int y) {
  for (int r = 0; r < digitHeight; ++r)
    for (int c = 0; c < digitWidth; ++c)
      if (digits[digit - 1][r] >> (digitWidth - 1 - c) & 1) setImagePixel(image, x + c, y + r);
}

constexpr FrameImage makeFrameImage() {
  FrameImage image{};
  const int far = gridLeft + gridCells * gridPitch, bottom = gridTop + gridCells * gridPitch;
  for (int k = 0; k <= gridCells; ++k) {
    for (int x = gridLeft; x <= far; ++x) setImagePixel(image, x, gridTop + k * gridPitch);
    for (int y = gridTop; y <= bottom; ++y) setImagePixel(image, gridLeft + k * gridPitch, y);
  }
  for (int k = 0; k < gridCells; ++k) {
    // Centred on the 15 pixels inside a column, and on the 15 rows of a row's cells.
    drawDigit(image, k + 1, gridLeft + k * gridPitch + 6, columnDigitY);
    drawDigit(image, k + 1, rowDigitX, gridTop + k * gridPitch + 5);
  }
  return image;
}

constexpr FrameImage frameImage = makeFrameImage();

// The pixels of a frame image byte that stay for height h: none below the line under row h,
// none right of the line after column h (numbers included).
uint8_t keptBits(uint16_t h, int byte, int y) {
  const int lastLine = gridTop + h * gridPitch, lastColumn = gridLeft + h * gridPitch;
  if (y > lastLine) return 0;
  uint8_t bits = 0;
  for (int k = 0; k < 8; ++k)
    if (frameImageX + 8 * byte + k <= lastColumn) bits = static_cast<uint8_t>(bits | 0x80 >> k);
  return bits;
}

}  // namespace

uint16_t gridSize() { return std::clamp<uint16_t>(state.image.height, 1, gridCells); }

uint8_t readCellRow(int16_t column, int16_t row, int r) {
  return pc::readVideo(glyphRowAddress(column, row, r));
}

void writeCellRow(int16_t column, int16_t row, int r, uint8_t bits) {
  pc::writeVideo(glyphRowAddress(column, row, r), bits);
}

void drawGlyphTable() {
  const hp48::FontImage& image = state.image;
  for (int code = 0; code < 256; ++code) {
    const auto column = static_cast<int16_t>(code / tableSize);
    const auto row = static_cast<int16_t>(code % tableSize);
    for (int r = 0; r < 8; ++r)
      writeCellRow(column, row, r, hp48::reverseBits(image.bytes[image.dataOffset + 8 * code + r]));
  }
}

void writeTableBack() {
  hp48::FontImage& image = state.image;
  for (int code = 0; code < 256; ++code) {
    const auto column = static_cast<int16_t>(code / tableSize);
    const auto row = static_cast<int16_t>(code % tableSize);
    for (int r = 0; r < 8; ++r)
      image.bytes[image.dataOffset + 8 * code + r] = hp48::reverseBits(readCellRow(column, row, r));
  }
}

namespace {

// The frame's pixels around a cell, set or cleared: three bytes a line, from x = 16 column.
void paintFrame(int16_t column, int16_t row, void (*paint)(uint16_t, uint8_t)) {
  const int x = tableColumnPitch * column;
  const int top = tableRowPitch * row + frameTop, bottom = tableRowPitch * row + frameBottom;
  for (const int y : {top, bottom}) {
    paint(addressOf(x, y), 0x0F);       // x + 4 to x + 7
    paint(addressOf(x + 8, y), 0xFF);   // x + 8 to x + 15
    paint(addressOf(x + 16, y), 0x80);  // x + 16
  }
  for (int y = top + 1; y < bottom; ++y) {
    paint(addressOf(x, y), 0x08);
    paint(addressOf(x + 16, y), 0x80);
  }
}

}  // namespace

void drawSelectionFrame() {
  state.frameColumn = state.selColumn;
  state.frameRow = state.selRow;
  paintFrame(state.frameColumn, state.frameRow, setBits);
}

void eraseSelectionFrame() { paintFrame(state.frameColumn, state.frameRow, clearBits); }

std::array<char, 10> codeText(uint16_t code) {
  std::array<char, 10> text = {'A', 'S', 'C', 'I', 'I', ':', '0', '0', '0', '$'};
  text[6] = static_cast<char>('0' + code / 100 % 10);
  text[7] = static_cast<char>('0' + code / 10 % 10);
  text[8] = static_cast<char>('0' + code % 10);
  return text;
}

void showCurrentCharacter() {
  state.selectedCode = static_cast<uint16_t>(tableSize * state.selColumn + state.selRow);
  const std::array<char, 10> text = codeText(state.selectedCode);
  printAt(std::string_view(text.data(), text.size()), codeRow, codeColumn);
  drawEnlargedGlyph();
}

void drawEnlargedGlyph() {
  const uint16_t h = gridSize();
  for (int r = 0; r < h; ++r) {
    const uint8_t bits = readCellRow(state.frameColumn, state.frameRow, r);
    for (int c = 0; c < h; ++c) {
      const bool set = (bits & (0x80 >> c)) != 0;
      // A clear cell keeps its leftmost pixel column: the grid line.
      const uint8_t left = set ? 0xFF : 0x80, right = set ? 0xFF : 0x00;
      const int x = gridLeft + gridPitch * c, y = gridTop + 1 + gridPitch * r;
      for (int k = 0; k < cellRows; ++k) {
        pc::writeVideo(addressOf(x, y + k), left);
        pc::writeVideo(addressOf(x + 8, y + k), right);
      }
    }
  }
}

void drawGridFrame() {
  const uint16_t h = gridSize();
  for (int iy = 0; iy < frameImageSize; ++iy) {
    const int y = frameImageY + iy;
    for (int b = 0; b < frameImageBytes; ++b)
      pc::writeVideo(addressOf(frameImageX + 8 * b, y),
                     static_cast<uint8_t>(frameImage[iy][b] & keptBits(h, b, y)));
  }
  showMessage(texts::mainHelp.view(), helpRow, 0);
}

void drawGridCursor() {
  state.cursorX = static_cast<uint16_t>(gridLeft + gridPitch * state.selColumn + cursorInset);
  state.cursorY = static_cast<uint16_t>(gridTop + gridPitch * state.selRow + cursorInset);
  eraseGridCursor();
}

void eraseGridCursor() {
  // Pixels x to x + 3: the last two of one byte and the first two of the next.
  for (int k = 0; k < cursorSize; ++k) {
    invertBits(addressOf(state.cursorX, state.cursorY + k), 0x03);
    invertBits(addressOf(state.cursorX + 8, state.cursorY + k), 0xC0);
  }
}

void redrawCellFrom(std::span<const uint8_t, hp48::fontFileSize> source) {
  const size_t glyph = state.image.dataOffset + size_t{8} * state.selectedCode;
  for (int r = 0; r < 8; ++r)
    writeCellRow(state.frameColumn, state.frameRow, r, hp48::reverseBits(source[glyph + r]));
}

void showMessage(std::string_view text, uint8_t row, uint8_t column) {
  pc::fillVideo(messageAreaTop * bytesPerRow, 0,
                static_cast<uint16_t>((screenRows - messageAreaTop) * bytesPerRow));
  printAt(text, row, column);
}

void printAt(std::string_view text, uint8_t row, uint8_t column) {
  pc::bios::setCursorPosition(0, row, column);
  pc::dos::printString(text);
}

void clearScreen() {
  pc::fillVideo(0, 0, screenRows * bytesPerRow);
  pc::bios::setCursorPosition(0, 0, 0);
}

void redrawAll() {
  drawGlyphTable();
  drawSelectionFrame();
  drawGridFrame();
  showCurrentCharacter();
}

bool stepWithArrows(uint8_t scan, int16_t low, int16_t high) {
    const auto step = [low, high](int16_t& value, int delta) {
    value = static_cast<int16_t>(value + delta);
    if (value < low) value = high;
    if (value > high) value = low;
  };
  switch (scan) {
    case pc::extendedCode::left: step(state.selColumn, -1); return true;
    case pc::extendedCode::right: step(state.selColumn, 1); return true;
    case pc::extendedCode::up: step(state.selRow, -1); return true;
    case pc::extendedCode::down: step(state.selRow, 1); return true;
    default: return false;
  }
}

}  // namespace fontedit
