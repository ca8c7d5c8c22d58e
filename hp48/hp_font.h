// HP48 font files: a transfer file holding a 2048 x h graphics object of 256 glyphs.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "hp48/load_status.h"

namespace hp48 {

constexpr int fontFileSize = 2066;

// The text editor's loaded font. The file is read into fileBytes; glyphRows then holds row r of
// glyph c at 8c + r, bit 7 the leftmost pixel. Rows 0 to height - 1 are drawn.
struct HpFont {
  std::array<uint8_t, fontFileSize> fileBytes{};
  std::array<uint8_t, 2048> glyphRows{};
  int16_t height = 8;
};

uint8_t reverseBits(uint8_t b);
// Reads a font file (a DOS name) into font. On failure the previous height is kept.
LoadStatus loadHpFont(std::string_view name, HpFont& font);

// The font editor's copy of a font file.
struct FontImage {
  std::array<uint8_t, fontFileSize> bytes{};
  int16_t glyphOffset = 0;  // position of glyph row data in bytes
  int16_t height = 8;
};

LoadStatus readFontImage(std::string_view name, FontImage& image);
bool writeFontImage(std::string_view name, const FontImage& image);
void newFontImage(FontImage& image);
void setFontHeight(FontImage& image, int16_t height);

}  // namespace hp48
