// The reading shared by the two font readers: the 2066 bytes of a font file and where its
// glyph rows are.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "hp48/hp_font.h"
#include "hp48/load_status.h"

namespace hp48 {

struct FontCheck {
  uint16_t dataOffset = 0;  // position of the first row byte in bytes
  uint16_t height = 0;
};

// Tests the header, the graphics prolog (the first 1Eh 2Bh pair from byte 6 on) and the
// dimensions 2048 x 1..8 of a font file's bytes (its first 2066 count), in that order.
[[nodiscard]]
LoadStatus checkFontFile(std::span<const uint8_t> bytes, FontCheck& check);

// Opens name in access mode 2, reads up to 2066 bytes into bytes (zero past the file's end),
// closes, then checks them as checkFontFile does, looking only at the bytes the file delivered.
[[nodiscard]]
LoadStatus readFontFile(std::string_view name, std::span<uint8_t, fontFileSize> bytes,
                        FontCheck& check);

}  // namespace hp48
