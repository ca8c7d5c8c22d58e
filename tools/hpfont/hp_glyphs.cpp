#include "hp_glyphs.h"

#include <algorithm>
#include <cstdlib>

#include "hp48/charset.h"
#include "hp48/transfer_header.h"

namespace hpfont {

namespace {

std::string collapseBlanks(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

// The font's own cell width (4 for 4x6), never more than the HP48 cell's ink columns.
int inkColumns(const PcfFont& font) {
  const auto it = font.properties.find("AVERAGE_WIDTH");
  const int width =
      it == font.properties.end() ? cellInkColumns : std::atoi(it->second.c_str()) / 10;
  return std::clamp(width, 1, cellInkColumns);
}

void drawGlyph(const PcfFont& font, const PcfGlyph& g, int height, uint8_t* rows) {
  const int top = font.fontAscent - g.ascent;  // cell row of the glyph's first row
  for (int y = 0; y < g.ascent + g.descent; ++y) {
    const int row = top + y;
    if (row < 0 || row >= height) continue;
    for (int x = 0; x < g.width; ++x) {
      const int column = g.leftBearing + x;
      if (column < 0 || column >= cellInkColumns || !g.pixel(x, y)) continue;
      rows[row] = static_cast<uint8_t>(rows[row] | (1u << column));
    }
  }
}

// A combining overline the font lacks: a bar two rows above the base's ink, or right on top of
// it in a font too small for the gap.
void drawOverbar(uint8_t* rows, int columns) {
  int top = 0;
  while (top < 8 && rows[top] == 0) ++top;
  const int bar = std::max(0, top - 2);
  if (bar < top) rows[bar] = static_cast<uint8_t>((1u << columns) - 1);
}

void drawPlaceholder(uint8_t* rows, int height, int columns) {
  const uint8_t full = static_cast<uint8_t>((1u << columns) - 1);
  const uint8_t sides = static_cast<uint8_t>(1u | (1u << (columns - 1)));
  const int first = 1, last = std::max(first + 1, height - 2);
  for (int r = first; r <= last && r < height; ++r)
    rows[r] = (r == first || r == last) ? full : sides;
}

}  // namespace

bool isPublicDomain(const PcfFont& font) {
  const auto it = font.properties.find("COPYRIGHT");
  return it != font.properties.end() && collapseBlanks(it->second) == publicDomainNotice;
}

HpGlyphs buildHpGlyphs(const PcfFont& font, int height) {
  HpGlyphs out;
  const int columns = inkColumns(font);
  for (int code = 0; code < 256; ++code) {
    const hp48::HpCharacter& c = hp48::hpCharacter(static_cast<uint8_t>(code));
    uint8_t* rows = out.rows.data() + 8 * code;
    const PcfGlyph* base = font.find(c.unicode);
    if (base == nullptr) {
      drawPlaceholder(rows, height, columns);
      out.placeholders.push_back(code);
      continue;
    }
    drawGlyph(font, *base, height, rows);
    if (c.combining != 0) {
      if (const PcfGlyph* mark = font.find(c.combining))
        drawGlyph(font, *mark, height, rows);
      else
        drawOverbar(rows, columns);
    }
  }
  return out;
}

std::array<uint8_t, fontFileBytes> makeFontFile(const std::array<uint8_t, glyphRowBytes>& rows,
                                                int height) {
  std::array<uint8_t, fontFileBytes> file{};
  std::copy(hp48::transferHeader.begin(), hp48::transferHeader.end(), file.begin());
  const int object = 2 * hp48::transferHeaderSize;  // nibble index
  hp48::writeNibbles(file, object, 5, hp48::grobProlog);
  hp48::writeNibbles(file, object + 5, 5, 5 + 5 + 5 + 2 * glyphRowBytes);  // 4111
  hp48::writeNibbles(file, object + 10, 5, glyphRowBytes);
  hp48::writeNibbles(file, object + 15, 5, static_cast<uint32_t>(height));
  std::copy(rows.begin(), rows.end(), file.begin() + hp48::transferHeaderSize + 10);
  return file;
}

}  // namespace hpfont
