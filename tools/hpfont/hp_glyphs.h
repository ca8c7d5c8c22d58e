// Turning an X11 bitmap font into the 256 glyphs of an HP48 font file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hp48/hp_font.h"
#include "pcf_font.h"

namespace hpfont {

constexpr int cellInkColumns = 5;  // of the 6-pixel cell; the sixth column stays blank
constexpr int fontFileBytes = hp48::fontFileSize;
constexpr int glyphRowBytes = hp48::fontRowBytes;

// The sources' licence line, compared with runs of blanks taken as one space.
constexpr const char* publicDomainNotice = "Public domain font. Share and enjoy.";
bool isPublicDomain(const PcfFont& font);

struct HpGlyphs {
  std::array<uint8_t, glyphRowBytes> rows{};  // glyph c's row r at 8c + r, bit 0 leftmost
  std::vector<int> placeholders;              // codes whose character the font lacks
};

// Each HP48 code gets the glyph of its Unicode character, its baseline on the font's, clipped
// to the cell's five ink columns and height rows; rows from height to 7 stay empty. Codes whose
// character is missing get a hollow box.
HpGlyphs buildHpGlyphs(const PcfFont& font, int height);

// A complete font transfer file: "HPHP48-M", a 2048 x height graphics object of size 4111.
std::array<uint8_t, fontFileBytes> makeFontFile(const std::array<uint8_t, glyphRowBytes>& rows,
                                                int height);

}  // namespace hpfont
