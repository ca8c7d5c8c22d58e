// HP48 font files as the calculator sends them, for the tests of the programs that load them
// (their test executables link hp48).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "hp48/hp_font.h"

namespace testsupport {

// A font file of 2066 bytes: the transfer header, the prologue of a 2048 x height graphics
// object, then glyph c's row r from row(c, r), given as the screen shows it (bit 7 the leftmost
// pixel) and stored in the calculator's bit order.
inline std::string fontFile(int height, uint8_t (*row)(int code, int r),
                            std::string_view header = "HPHP48-M") {
  std::string f(header);
  f += std::string("\x1E\x2B\xF0\x00\x01\x00\x08\x80\x00\x00", 10);
  f[15] = static_cast<char>(height << 4);
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) f.push_back(static_cast<char>(hp48::reverseBits(row(c, r))));
  return f;
}

}  // namespace testsupport
