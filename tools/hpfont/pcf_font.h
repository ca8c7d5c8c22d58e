// A small reader of X11 PCF bitmap fonts, gzip-compressed as Debian ships them: the properties,
// and each glyph's bitmap with its metrics, found by Unicode code point.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hpfont {

struct PcfGlyph {
  int leftBearing = 0;         // first ink column relative to the origin
  int width = 0;               // columns of the bitmap (right bearing - left bearing)
  int ascent = 0;              // rows above the baseline
  int descent = 0;             // rows below it
  std::vector<uint32_t> rows;  // top row first; bit x is column leftBearing + x
  bool pixel(int x, int y) const { return (rows[y] >> x) & 1u; }
};

struct PcfFont {
  std::unordered_map<std::string, std::string> properties;  // numeric ones as decimal text
  int fontAscent = 0;
  int fontDescent = 0;
  std::unordered_map<char32_t, PcfGlyph> glyphs;  // by the encoding's code point

  const PcfGlyph* find(char32_t c) const {
    const auto it = glyphs.find(c);
    return it == glyphs.end() ? nullptr : &it->second;
  }
};

// Reads a .pcf or .pcf.gz file; on failure returns nothing and says why in error.
std::optional<PcfFont> readPcfFont(const std::string& path, std::string& error);
// The same from the uncompressed bytes.
std::optional<PcfFont> parsePcfFont(std::string_view data, std::string& error);

}  // namespace hpfont
