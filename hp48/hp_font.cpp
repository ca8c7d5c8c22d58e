#include "hp48/hp_font.h"

#include <span>

#include "hp48/font_file.h"

namespace hp48 {

uint8_t reverseBits(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  b = static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
  return b;
}

LoadStatus loadHpFont(std::string_view name, HpFont& font) {
  FontCheck check;
  const LoadStatus status = readFontFile(name, font.fileBytes, check);
  if (status != LoadStatus::success) return status;
  for (int k = 0; k < fontRowBytes; ++k)
    font.glyphRows[k] = reverseBits(font.fileBytes[check.dataOffset + k]);
  font.height = check.height;
  return status;
}

}  // namespace hp48
