// The 256 code page 437 glyphs in 8 x 14 cells, taken from a console font through its Unicode
// table, with the line, block and symbol characters drawn here.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tools/cp437font/psf_font.h"

namespace cp437font {

constexpr int glyphHeight = 14;
using Glyph = std::array<uint8_t, glyphHeight>;   // bit 7 the leftmost pixel
using GlyphSet = std::array<Glyph, 256>;

// Box-drawing and block characters, always drawn here so that neighbouring cells join exactly
// (console fonts often show double lines as single ones); nullopt for any other character.
std::optional<Glyph> drawShape(char32_t c);
// Pictures of the symbols of bytes 1-31 and 127 that a console font may lack or only
// approximate with another character's glyph; nullopt for characters without one.
std::optional<Glyph> drawSymbol(char32_t c);

// unicodeOf: the character of each byte. Byte 0 is blank. A character comes from the font when
// the font has it as its own glyph, from drawSymbol when the font lacks it or lends it another
// character's glyph, and from the font's stand-in glyph otherwise. False, naming the
// characters, when some have no glyph at all or the font is not 14 rows high.
bool buildGlyphSet(const PsfFont& font, std::span<const char32_t, 256> unicodeOf, GlyphSet& out,
                   std::string& error);

}   // namespace cp437font
