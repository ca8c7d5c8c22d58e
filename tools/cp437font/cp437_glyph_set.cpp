#include "tools/cp437font/cp437_glyph_set.h"

#include <cstdio>
#include <string_view>

namespace cp437font {

namespace {

constexpr int width = 8;
constexpr int centreX = 3, centreY = 6;   // where single lines run, as in the console fonts

void setPixel(Glyph& g, int x, int y) { g[y] |= static_cast<uint8_t>(0x80 >> x); }
void horizontal(Glyph& g, int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x) setPixel(g, x, y);
}
void vertical(Glyph& g, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) setPixel(g, x, y);
}

// A box-drawing character: the style of each arm, 0 none, 1 single, 2 double.
struct Arms {
  char32_t c;
  uint8_t up, down, left, right;
};

constexpr Arms boxes[] = {
    {0x2500, 0, 0, 1, 1}, {0x2502, 1, 1, 0, 0}, {0x250C, 0, 1, 0, 1}, {0x2510, 0, 1, 1, 0},
    {0x2514, 1, 0, 0, 1}, {0x2518, 1, 0, 1, 0}, {0x251C, 1, 1, 0, 1}, {0x2524, 1, 1, 1, 0},
    {0x252C, 0, 1, 1, 1}, {0x2534, 1, 0, 1, 1}, {0x253C, 1, 1, 1, 1}, {0x2550, 0, 0, 2, 2},
    {0x2551, 2, 2, 0, 0}, {0x2552, 0, 1, 0, 2}, {0x2553, 0, 2, 0, 1}, {0x2554, 0, 2, 0, 2},
    {0x2555, 0, 1, 2, 0}, {0x2556, 0, 2, 1, 0}, {0x2557, 0, 2, 2, 0}, {0x2558, 1, 0, 0, 2},
    {0x2559, 2, 0, 0, 1}, {0x255A, 2, 0, 0, 2}, {0x255B, 1, 0, 2, 0}, {0x255C, 2, 0, 1, 0},
    {0x255D, 2, 0, 2, 0}, {0x255E, 1, 1, 0, 2}, {0x255F, 2, 2, 0, 1}, {0x2560, 2, 2, 0, 2},
    {0x2561, 1, 1, 2, 0}, {0x2562, 2, 2, 1, 0}, {0x2563, 2, 2, 2, 0}, {0x2564, 0, 1, 2, 2},
    {0x2565, 0, 2, 1, 1}, {0x2566, 0, 2, 2, 2}, {0x2567, 1, 0, 2, 2}, {0x2568, 2, 0, 1, 1},
    {0x2569, 2, 0, 2, 2}, {0x256A, 1, 1, 2, 2}, {0x256B, 2, 2, 1, 1}, {0x256C, 2, 2, 2, 2},
};

// Double lines lie one pixel either side of the single line. Where a double arm meets lines
// across it, its outer line runs to the far line and its inner line stops at the near one, so
// corners and junctions close; a line that crosses straight through stays unbroken.
Glyph drawBox(const Arms& a) {
  Glyph g{};
  const int cx = centreX, cy = centreY, last = width - 1, bottom = glyphHeight - 1;
  const uint8_t hStyle = a.left > a.right ? a.left : a.right;
  const uint8_t vStyle = a.up > a.down ? a.up : a.down;
  // How far past the centre one line of a double arm reaches: short of it (-1) when the arm
  // crossing on its own side is double, beyond it (+1) when only the arm on the far side is.
  const auto doubleReach = [&](bool nearArm, bool farArm, int thickness) {
    if (nearArm) return thickness == 2 ? -1 : 0;
    if (farArm) return thickness == 2 ? +1 : 0;
    return 0;
  };
  if (a.left == 1) {
    int end = cx;
    if (vStyle == 2 && !a.right) end = (a.up && a.down) ? cx - 1 : cx + 1;
    horizontal(g, cy, 0, end);
  } else if (a.left == 2) {
    horizontal(g, cy - 1, 0, cx + doubleReach(a.up, a.down, vStyle));
    horizontal(g, cy + 1, 0, cx + doubleReach(a.down, a.up, vStyle));
  }
  if (a.right == 1) {
    int start = cx;
    if (vStyle == 2 && !a.left) start = (a.up && a.down) ? cx + 1 : cx - 1;
    horizontal(g, cy, start, last);
  } else if (a.right == 2) {
    horizontal(g, cy - 1, cx - doubleReach(a.up, a.down, vStyle), last);
    horizontal(g, cy + 1, cx - doubleReach(a.down, a.up, vStyle), last);
  }
  if (a.up == 1) {
    int end = cy;
    if (hStyle == 2 && !a.down) end = (a.left && a.right) ? cy - 1 : cy + 1;
    vertical(g, cx, 0, end);
  } else if (a.up == 2) {
    vertical(g, cx - 1, 0, cy + doubleReach(a.left, a.right, hStyle));
    vertical(g, cx + 1, 0, cy + doubleReach(a.right, a.left, hStyle));
  }
  if (a.down == 1) {
    int start = cy;
    if (hStyle == 2 && !a.up) start = (a.left && a.right) ? cy + 1 : cy - 1;
    vertical(g, cx, start, bottom);
  } else if (a.down == 2) {
    vertical(g, cx - 1, cy - doubleReach(a.left, a.right, hStyle), bottom);
    vertical(g, cx + 1, cy - doubleReach(a.right, a.left, hStyle), bottom);
  }
  return g;
}

Glyph rowsOf(uint8_t even, uint8_t odd) {
  Glyph g{};
  for (int r = 0; r < glyphHeight; ++r) g[r] = (r % 2) ? odd : even;
  return g;
}

Glyph band(int firstRow, int lastRow, uint8_t bits) {
  Glyph g{};
  for (int r = firstRow; r <= lastRow; ++r) g[r] = bits;
  return g;
}

struct Picture {
  char32_t c;
  std::string_view rows[glyphHeight];
};

// '#' is ink. Shapes sit on the same rows as the fonts' letters (2 to 11).
constexpr Picture pictures[] = {
    {0x263A,
     {"........", "........", "..####..", ".#....#.", "#.#..#.#", "#......#", "#......#",
      "#.####.#", "#..##..#", ".#....#.", "..####..", "........", "........", "........"}},
    {0x263B,
     {"........", "........", "..####..", ".######.", "##.##.##", "########", "########",
      "##....##", "###..###", ".######.", "..####..", "........", "........", "........"}},
    {0x2665,
     {"........", "........", "........", ".##.##..", "#######.", "#######.", "#######.",
      ".#####..", "..###...", "...#....", "........", "........", "........", "........"}},
    {0x2666,
     {"........", "........", "........", "...#....", "..###...", ".#####..", "#######.",
      ".#####..", "..###...", "...#....", "........", "........", "........", "........"}},
    {0x2663,
     {"........", "........", "...##...", "..####..", "..####..", "...##...", "##.##.##",
      "########", "##.##.##", "...##...", "..####..", "........", "........", "........"}},
    {0x2660,
     {"........", "........", "...##...", "..####..", ".######.", "########", "########",
      ".######.", "...##...", "..####..", "........", "........", "........", "........"}},
    {0x2022,
     {"........", "........", "........", "........", "........", "...##...", "..####..",
      "..####..", "...##...", "........", "........", "........", "........", "........"}},
    {0x25D8,
     {"########", "########", "########", "########", "########", "###..###", "##....##",
      "##....##", "###..###", "########", "########", "########", "########", "########"}},
    {0x25CB,
     {"........", "........", "........", "........", "..####..", ".##..##.", ".#....#.",
      ".#....#.", ".##..##.", "..####..", "........", "........", "........", "........"}},
    {0x25D9,
     {"########", "########", "########", "########", "##....##", "#..##..#", "#.####.#",
      "#.####.#", "#..##..#", "##....##", "########", "########", "########", "########"}},
    {0x2642,
     {"........", "........", "....####", "......##", ".....#.#", "..###..#", ".##.##..",
      "##...##.", "##...##.", ".##.##..", "..###...", "........", "........", "........"}},
    {0x2640,
     {"........", "........", "..####..", ".##..##.", ".##..##.", ".##..##.", "..####..",
      "...##...", ".######.", "...##...", "...##...", "........", "........", "........"}},
    {0x266A,
     {"........", "........", "...##...", "...###..", "...#.##.", "...#..#.", "...#....",
      "...#....", ".###....", "####....", ".##.....", "........", "........", "........"}},
    {0x266B,
     {"........", "........", "..######", "..#....#", "..######", "..#....#", "..#....#",
      "..#...##", ".##..###", "###..##.", "##......", "........", "........", "........"}},
    {0x263C,
     {"........", "........", "...##...", "#..##..#", ".##..##.", ".#....#.", "##....##",
      ".#....#.", ".##..##.", "#..##..#", "...##...", "........", "........", "........"}},
    {0x25BA,
     {"........", "........", "........", "#.......", "###.....", "#####...", "#######.",
      "#####...", "###.....", "#.......", "........", "........", "........", "........"}},
    {0x25C4,
     {"........", "........", "........", "......#.", "....###.", "..#####.", "#######.",
      "..#####.", "....###.", "......#.", "........", "........", "........", "........"}},
    {0x2195,
     {"........", "........", "...##...", "..####..", ".######.", "...##...", "...##...",
      "...##...", ".######.", "..####..", "...##...", "........", "........", "........"}},
    {0x25AC,
     {"........", "........", "........", "........", "........", "........", "........",
      "........", "#######.", "#######.", "#######.", "........", "........", "........"}},
    {0x21A8,
     {"........", "........", "...##...", "..####..", ".######.", "...##...", "...##...",
      ".######.", "..####..", "...##...", ".######.", "........", "........", "........"}},
    {0x221F,
     {"........", "........", "........", "........", "........", "........", "##......",
      "##......", "##......", "#######.", "........", "........", "........", "........"}},
    {0x2194,
     {"........", "........", "........", "........", "..#..#..", ".##..##.", "########",
      ".##..##.", "..#..#..", "........", "........", "........", "........", "........"}},
    {0x25B2,
     {"........", "........", "........", "...#....", "...#....", "..###...", "..###...",
      ".#####..", ".#####..", "#######.", "........", "........", "........", "........"}},
    {0x25BC,
     {"........", "........", "........", "#######.", ".#####..", ".#####..", "..###...",
      "..###...", "...#....", "...#....", "........", "........", "........", "........"}},
    {0x2302,
     {"........", "........", "........", "...#....", "..#.#...", ".#...#..", "#.....#.",
      "#.....#.", "#.....#.", "#######.", "........", "........", "........", "........"}},
};

Glyph fromPicture(const Picture& p) {
  Glyph g{};
  for (int r = 0; r < glyphHeight; ++r)
    for (int x = 0; x < width; ++x)
      if (p.rows[r][x] == '#') setPixel(g, x, r);
  return g;
}

}   // namespace

std::optional<Glyph> drawShape(char32_t c) {
  for (const Arms& a : boxes)
    if (a.c == c) return drawBox(a);
  const int half = glyphHeight / 2;
  switch (c) {
    case 0x2580: return band(0, half - 1, 0xFF);             // upper half
    case 0x2584: return band(half, glyphHeight - 1, 0xFF);   // lower half
    case 0x2588: return band(0, glyphHeight - 1, 0xFF);      // full block
    case 0x258C: return band(0, glyphHeight - 1, 0xF0);      // left half
    case 0x2590: return band(0, glyphHeight - 1, 0x0F);      // right half
    case 0x2591: return rowsOf(0x88, 0x22);                  // light shade, a quarter inked
    case 0x2592: return rowsOf(0xAA, 0x55);                  // medium shade, half
    case 0x2593: return rowsOf(0x77, 0xDD);                  // dark shade, three quarters
    default: return std::nullopt;
  }
}

std::optional<Glyph> drawSymbol(char32_t c) {
  for (const Picture& p : pictures)
    if (p.c == c) return fromPicture(p);
  return std::nullopt;
}

bool buildGlyphSet(const PsfFont& font, std::span<const char32_t, 256> unicodeOf, GlyphSet& out,
                   std::string& error) {
  if (font.height != glyphHeight) {
    error = "the font is " + std::to_string(font.height) + " rows high, not 14";
    return false;
  }
  std::string missing;
  out[0] = Glyph{};
  for (int b = 1; b < 256; ++b) {
    const char32_t c = unicodeOf[b];
    if (const auto shape = drawShape(c)) {
      out[b] = *shape;
      continue;
    }
    const auto found = font.glyphOf.find(c);
    const bool own = found != font.glyphOf.end() && font.primary[found->second] == c;
    const auto symbol = own ? std::nullopt : drawSymbol(c);
    if (symbol) {
      out[b] = *symbol;
    } else if (found != font.glyphOf.end()) {
      for (int r = 0; r < glyphHeight; ++r)
        out[b][r] = font.rows[size_t(found->second) * glyphHeight + r];
    } else {
      char name[16];
      std::snprintf(name, sizeof name, " U+%04X", static_cast<unsigned>(c));
      missing += name;
    }
  }
  if (!missing.empty()) {
    error = "no glyph for" + missing;
    return false;
  }
  return true;
}

}   // namespace cp437font
