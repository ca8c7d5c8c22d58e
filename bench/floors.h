// The floors the benchmarks hold their figures against, written plainly: no adapter, no
// registers, only the pixels a redraw must end with. Each floor gives exactly the planes the
// program gives (the benchmarks check it before they time anything).
//
// Text is merged as the program draws it: glyph rows h pixels high, 6 pixels apart, 8 pixels
// wide from their cell's left edge, ink replacing the colour under it; a line ends at LF and
// shows its first 105 characters.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "pc/ega.h"

namespace floors {

using Planes = std::array<std::array<uint8_t, pc::Ega::planeSize>, 4>;
constexpr int rowBytes = 80;

// One pixel row of masks, 8 bytes longer so that the merge reads whole words and a glyph's last
// two pixels may pass column 639.
using RowMasks = std::array<uint8_t, rowBytes + 8>;

// Adds a glyph row pattern at pixel x.
inline void addPattern(RowMasks& row, uint8_t pattern, unsigned x) {
  const unsigned placed = static_cast<unsigned>(pattern) << 8 >> (x % 8);
  row[x / 8] |= static_cast<uint8_t>(placed >> 8);
  row[x / 8 + 1] |= static_cast<uint8_t>(placed);
}

// Each plane takes the colour's bit under the row's masks, 8 bytes at a time; the masks are
// cleared for the next row.
inline void mergeRow(Planes& planes, uint16_t address, RowMasks& row, uint8_t colour) {
  for (int i = 0; i < rowBytes; i += 8) {
    uint64_t m;
    std::memcpy(&m, &row[i], 8);
    if (m == 0) continue;
    std::memset(&row[i], 0, 8);
    for (int p = 0; p < 4; ++p) {
      const uint64_t ink = (colour >> p) & 1 ? ~uint64_t{0} : 0;
      uint64_t v;
      std::memcpy(&v, &planes[p][address + i], 8);
      v = (v & ~m) | (ink & m);
      std::memcpy(&planes[p][address + i], &v, 8);
    }
  }
  std::memset(&row[rowBytes], 0, 8);
}

// count text lines from position start of the text, the first with its top row at byte address
// of the window: what drawTextLines leaves. Four cells are 24 pixels, three whole bytes: a row of
// four glyphs is one 26-bit value whose last two bits reach into the next group's first byte.
inline void drawTextLines(Planes& planes, uint16_t address, std::span<const uint8_t> text,
                          int start, int count, int h, const uint8_t* glyphs, uint8_t colour) {
  const int length = static_cast<int>(text.size());
  RowMasks row{};
  int pos = start;
  for (int line = 0; line < count && pos < length; ++line) {
    // The line's cells, each its eight glyph rows with row r in byte r; none past the last.
    std::array<uint64_t, 108> cells{};
    size_t n = 0;
    for (; pos < length && text[pos] != 10; ++pos) {
      if (n < 105) std::memcpy(&cells[n++], glyphs + 8 * text[pos], 8);
    }
    ++pos;   // the LF
    const uint16_t lineAddress = static_cast<uint16_t>(address + line * h * rowBytes);
    for (int r = 0; r < h; ++r) {
      const unsigned down = 8 * static_cast<unsigned>(r);
      unsigned spill = 0;   // the last two pixels of the group before
      size_t k = 0;
      for (; 4 * k < n; ++k) {
        const auto g = [&](size_t i) { return static_cast<unsigned>(cells[i] >> down) & 0xFF; };
        const unsigned w = g(4 * k) << 18 | g(4 * k + 1) << 12 | g(4 * k + 2) << 6 | g(4 * k + 3);
        row[3 * k] = static_cast<uint8_t>(w >> 18 | spill);
        row[3 * k + 1] = static_cast<uint8_t>(w >> 10);
        row[3 * k + 2] = static_cast<uint8_t>(w >> 2);
        spill = (w << 6) & 0xC0;
      }
      row[3 * k] = static_cast<uint8_t>(spill);
      mergeRow(planes, static_cast<uint16_t>(lineAddress + r * rowBytes), row, colour);
    }
  }
}

// A run of glyphs at (x, y) of a page, as drawString leaves it.
inline void drawGlyphRun(Planes& planes, uint16_t page, std::span<const uint8_t> codes,
                         unsigned x, int y, int h, const uint8_t* glyphs, uint8_t colour) {
  RowMasks row{};
  for (int r = 0; r < h; ++r) {
    for (size_t i = 0; i < codes.size(); ++i) {
      addPattern(row, glyphs[8 * codes[i] + r], x + 6 * static_cast<unsigned>(i));
    }
    mergeRow(planes, static_cast<uint16_t>(page + (y + r) * rowBytes), row, colour);
  }
}

// The six pixels of each of h rows at (x, y) of a page: colour ORed into them (set) or its bits
// cleared in them (set false).
inline void markCell(Planes& planes, uint16_t page, unsigned x, int y, int h, uint8_t colour,
                     bool set) {
  const unsigned placed = 0xFCu << 8 >> (x % 8);
  for (int r = 0; r < h; ++r) {
    const int at = page + (y + r) * rowBytes + static_cast<int>(x / 8);
    for (int b = 0; b < 2; ++b) {
      const auto m = static_cast<uint8_t>(b == 0 ? placed >> 8 : placed);
      for (int p = 0; p < 4; ++p) {
        if (!((colour >> p) & 1)) continue;
        uint8_t& byte = planes[p][at + b];
        byte = static_cast<uint8_t>(set ? byte | m : byte & ~m);
      }
    }
  }
}

// count bytes of every plane from source to destination.
inline void copyBytes(Planes& planes, uint16_t source, uint16_t destination, uint16_t count) {
  for (auto& plane : planes) std::memcpy(plane.data() + destination, plane.data() + source, count);
}

inline void clearBytes(Planes& planes, uint16_t address, uint16_t count) {
  for (auto& plane : planes) std::memset(plane.data() + address, 0, count);
}

}  // namespace floors
