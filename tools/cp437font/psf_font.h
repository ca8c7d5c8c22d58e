// Reading a Linux console font (PSF version 1 or 2, plain or gzip-compressed) with its Unicode
// table, for the build-time glyph generator.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace cp437font {

struct PsfFont {
  int width = 0, height = 0, count = 0;
  std::vector<uint8_t> rows;         // count x height bytes; glyphs at most 8 wide, bit 7 left
  std::map<char32_t, int> glyphOf;   // the first glyph the table gives for a character
  std::vector<char32_t> primary;     // per glyph: the first character its table entry names
};

// The whole file, gunzipped when it is compressed. False with a message when it cannot be read.
bool readFontFile(const std::string& path, std::vector<uint8_t>& data, std::string& error);
// False with a message for anything but a PSF font of at most 8 pixels' width with a table.
bool parsePsf(std::span<const uint8_t> data, PsfFont& font, std::string& error);

}   // namespace cp437font
