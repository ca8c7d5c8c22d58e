// A machine in mode 0x0E with a small font whose glyphs can be read back from the pixels, and
// helpers that read and write pixels of the planes directly.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/buffer/text_buffer.h"
#include "editor/display/display.h"
#include "hp48/hp_font.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace displaytest {

using Planes = std::array<std::array<uint8_t, pc::Ega::planeSize>, 4>;

// Glyph c: row 0 one pixel at the cell's left edge, row 1 the low six bits of c, row 2 its two
// high bits, rows 3-5 empty, rows 6 and 7 the full cell (so a row drawn past h shows). The space
// is blank. All ink stays inside the six pixels of the cell.
inline hp48::HpFont makeTestFont(int16_t height) {
  hp48::HpFont font;
  for (unsigned c = 0; c < 256; ++c) {
    if (c == ' ') continue;
    uint8_t* g = &font.glyphRows[8 * c];
    g[0] = 0x80;
    g[1] = static_cast<uint8_t>((c & 0x3F) << 2);
    g[2] = static_cast<uint8_t>((c >> 6) << 2);
    g[6] = g[7] = 0xFC;
  }
  font.height = height;
  return font;
}

inline int colourAt(const Planes& planes, uint16_t page, int x, int y) {
  const int offset = page + 80 * y + x / 8, bit = 7 - x % 8;
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((planes[p][offset] >> bit) & 1) << p;
  return colour;
}

inline void putColour(Planes& planes, uint16_t page, int x, int y, int colour) {
  const int offset = page + 80 * y + x / 8, bit = 7 - x % 8;
  for (int p = 0; p < 4; ++p) {
    planes[p][offset] = static_cast<uint8_t>((planes[p][offset] & ~(1 << bit)) |
                                             ((colour >> p) & 1) << bit);
  }
}

class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    display::attachFont(font);
    display::attachText(text);
    display::setGraphicsMode();
    display::selectDrawPage(0);
    display::currentColour = display::inkColour;
  }

  pc::Ega& ega() { return tm.machine().ega; }
  Planes& planes() { return ega().planes; }
  int pixel(int x, int y, uint16_t page = 0) { return colourAt(planes(), page, x, y); }

  void useHeight(int16_t h) { font = makeTestFont(h); }
  void setText(std::string_view s) {
    std::copy(s.begin(), s.end(), text.bytes.begin());
    text.length = static_cast<int16_t>(s.size());
  }

  // Fills pixel rows [fromY, toY) of page 0 with a pattern that has every colour in every
  // cell, so that a change to any bit of any pixel shows.
  void fillBackground(int fromY, int toY) {
    for (int y = fromY; y < toY; ++y)
      for (int x = 0; x < 640; ++x) putColour(planes(), 0, x, y, (x * 7 + y * 3 + x / 5) % 16);
  }

  // The characters of a screen row as the test font shows them, columns 0-105: ' ' for a blank
  // cell, '?' for a cell that is not exactly one glyph of h rows.
  std::string rowText(int row) {
    const int h = font.height;
    std::string s;
    for (int col = 0; col < 106; ++col) {
      uint8_t r[8] = {};
      for (int y = 0; y < h; ++y)
        for (int i = 0; i < 6; ++i) r[y] |= (pixel(6 * col + i, row * h + y) & 1) << (7 - i);
      bool blank = true;
      for (int y = 0; y < h; ++y) blank = blank && r[y] == 0;
      bool glyph = r[0] == 0x80 && (r[2] & 0xF0) == 0;
      for (int y = 3; y < h; ++y) glyph = glyph && r[y] == (y < 6 ? 0 : 0xFC);
      s.push_back(blank ? ' ' : glyph ? static_cast<char>(r[1] >> 2 | (r[2] >> 2) << 6) : '?');
    }
    return s;
  }

  testsupport::TestMachine tm{""};
  hp48::HpFont font = makeTestFont(8);
  buffer::TextBuffer text;
  Planes expected{};   // a model of the planes for whole-memory comparisons
};

}  // namespace displaytest
