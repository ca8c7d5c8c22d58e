// The 8 x 14 glyphs of code page 437 that the text screens and the BIOS's graphics-mode text
// are drawn with: 14 rows a character, bit 7 the leftmost pixel. Their definition is generated
// at build time from a console font (tools/cp437font) and compiled into this library.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

extern const std::array<std::array<uint8_t, 14>, 256> cp437Glyphs;

}   // namespace pc
