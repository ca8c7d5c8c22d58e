// HP48 font files: a transfer file holding a 2048 x h graphics object of 256 glyphs.
//
// With the object at byte 8: the prolog 02B1Eh (bytes 8, 9 and the low half of 10), the size
// field (5 nibbles, 4111 for a font, never checked), the first dimension 2048 (the number of row
// bytes), the second dimension h (1 to 8), then 2048 row bytes from byte 18: glyph c's row r at
// 8c + r, bit 0 the leftmost pixel.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "hp48/load_status.h"

namespace hp48 {

constexpr int fontFileSize = 2066;
constexpr int fontRowBytes = 2048;
constexpr int fontDataOffset = 18;  // the data position of a file whose object starts at byte 8

// The text editor's loaded font. The file is read into fileBytes; glyphRows then holds row r of
// glyph c at 8c + r, bit 7 the leftmost pixel. Rows 0 to height - 1 are drawn.
struct HpFont {
  std::array<uint8_t, fontFileSize> fileBytes{};
  std::array<uint8_t, fontRowBytes> glyphRows{};
  uint16_t height = 8;
};

// The byte with its bits in the opposite order (bit 0 becomes bit 7).
uint8_t reverseBits(uint8_t b);

// Reads a font file (a DOS name). success, or fileError, noTransferHeader, noGraphicsPrologue,
// wrongFontDimensions; only success changes glyphRows and height. Only bytes the file delivered
// are examined: a file whose 2048 row bytes do not all lie within its first 2066 bytes (a short
// file, an object that starts after byte 8) is wrongFontDimensions.
[[nodiscard]] LoadStatus loadHpFont(std::string_view name, HpFont& font);

// The font editor's copy of a font file: its 2066 bytes as read or created, the glyph rows in
// the file's bit order from dataOffset on.
struct FontImage {
  std::array<uint8_t, fontFileSize> bytes{};
  uint16_t dataOffset = fontDataOffset;
  uint16_t height = 8;
};

// The same reading and statuses as loadHpFont, without conversion; on success image holds the
// file (bytes past a file's end are zero), dataOffset and height. On failure image is unusable.
[[nodiscard]] LoadStatus readFontImage(std::string_view name, FontImage& image);
// Writes the 2066 bytes; the old file stays until the new one is complete.
[[nodiscard]] bool writeFontImage(std::string_view name, const FontImage& image);
// The empty font: "HPHP48-M", a 2048 x 8 graphics object of size 4111, all rows 0.
void newFontImage(FontImage& image);
// height 6 to 8: sets height and the second dimension field.
void setFontHeight(FontImage& image, uint16_t height);

}  // namespace hp48
