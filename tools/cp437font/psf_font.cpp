#include "tools/cp437font/psf_font.h"

#include <zlib.h>

#include <algorithm>

namespace cp437font {

namespace {

constexpr size_t maxFileSize = 16u << 20;   // console fonts are a few kilobytes

uint32_t readLe32(std::span<const uint8_t> d, size_t at) {
  return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8 | uint32_t{d[at + 2]} << 16 |
         uint32_t{d[at + 3]} << 24;
}

// One UTF-8 character of a PSF2 table entry; false at a malformed or cut sequence.
bool decodeUtf8(std::span<const uint8_t> d, size_t& at, size_t end, char32_t& c) {
  const uint8_t lead = d[at++];
  int extra;
  if (lead < 0x80) {
    c = lead;
    return true;
  }
  if (lead >= 0xF0 && lead < 0xF8) {
    c = lead & 0x07;
    extra = 3;
  } else if (lead >= 0xE0) {
    c = lead & 0x0F;
    extra = 2;
  } else if (lead >= 0xC0) {
    c = lead & 0x1F;
    extra = 1;
  } else
    return false;
  for (; extra > 0; --extra) {
    if (at >= end || (d[at] & 0xC0) != 0x80) return false;
    c = c << 6 | (d[at++] & 0x3F);
  }
  return true;
}

void addMapping(PsfFont& font, int glyph, char32_t c) {
  font.glyphOf.try_emplace(c, glyph);
  if (font.primary[glyph] == 0xFFFFFFFF) font.primary[glyph] = c;
}

struct Layout {
  size_t glyphStart, charSize, tableStart;
  int bytesPerRow;
  bool hasTable;
};

bool copyGlyphs(std::span<const uint8_t> data, const Layout& l, PsfFont& font, std::string& error) {
  if (font.count <= 0 || font.count > 65536 || font.height <= 0 || font.height > 64 ||
      font.width <= 0) {
    error = "implausible font dimensions";
    return false;
  }
  if (font.width > 8) {
    error = "glyphs wider than 8 pixels";
    return false;
  }
  if (l.charSize < size_t(font.height) * l.bytesPerRow ||
      l.glyphStart + size_t(font.count) * l.charSize > data.size()) {
    error = "the glyph data is cut short";
    return false;
  }
  if (!l.hasTable) {
    error = "the font has no Unicode table";
    return false;
  }
  font.rows.resize(size_t(font.count) * font.height);
  for (int g = 0; g < font.count; ++g)
    for (int r = 0; r < font.height; ++r)
      font.rows[size_t(g) * font.height + r] = data[l.glyphStart + g * l.charSize + r];
  font.primary.assign(font.count, 0xFFFFFFFF);
  return true;
}

bool parseTable1(std::span<const uint8_t> data, size_t at, PsfFont& font, std::string& error) {
  for (int g = 0; g < font.count; ++g) {
    bool inSequences = false;   // after the first 0xFFFE only sequences follow
    for (;;) {
      if (at + 2 > data.size()) {
        error = "the Unicode table is cut short";
        return false;
      }
      const char32_t u = data[at] | data[at + 1] << 8;
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE)
        inSequences = true;
      else if (!inSequences)
        addMapping(font, g, u);
    }
  }
  return true;
}

bool parseTable2(std::span<const uint8_t> data, size_t at, PsfFont& font, std::string& error) {
  for (int g = 0; g < font.count; ++g) {
    bool inSequences = false;
    for (;;) {
      if (at >= data.size()) {
        error = "the Unicode table is cut short";
        return false;
      }
      const uint8_t b = data[at];
      if (b == 0xFF) {
        ++at;
        break;
      }
      if (b == 0xFE) {
        ++at;
        inSequences = true;
        continue;
      }
      char32_t c;
      if (!decodeUtf8(data, at, data.size(), c)) {
        error = "malformed UTF-8 in the Unicode table";
        return false;
      }
      if (!inSequences) addMapping(font, g, c);
    }
  }
  return true;
}

}   // namespace

bool readFontFile(const std::string& path, std::vector<uint8_t>& data, std::string& error) {
  gzFile file = gzopen(path.c_str(), "rb");   // reads an uncompressed file as it is
  if (file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  data.clear();
  uint8_t chunk[8192];
  int n;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) {
    data.insert(data.end(), chunk, chunk + n);
    if (data.size() > maxFileSize) {
      gzclose(file);
      error = path + " is too large for a console font";
      return false;
    }
  }
  const bool failed = n < 0;
  gzclose(file);
  if (failed) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

bool parsePsf(std::span<const uint8_t> data, PsfFont& font, std::string& error) {
  font = PsfFont{};
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    const uint8_t mode = data[2];
    font.width = 8;
    font.height = data[3];
    font.count = (mode & 0x01) ? 512 : 256;
    const Layout l{4, data[3], 4 + size_t(font.count) * data[3], 1, (mode & 0x06) != 0};
    return copyGlyphs(data, l, font, error) && parseTable1(data, l.tableStart, font, error);
  }
  if (data.size() >= 32 && readLe32(data, 0) == 0x864AB572) {
    const uint32_t headerSize = readLe32(data, 8), flags = readLe32(data, 12);
    const uint32_t length = readLe32(data, 16), charSize = readLe32(data, 20);
    font.height = static_cast<int>(std::min<uint32_t>(readLe32(data, 24), 1u << 16));
    font.width = static_cast<int>(std::min<uint32_t>(readLe32(data, 28), 1u << 16));
    font.count = static_cast<int>(std::min<uint32_t>(length, 1u << 20));
    const Layout l{headerSize, charSize, headerSize + size_t(length) * charSize,
                   (font.width + 7) / 8, (flags & 1) != 0};
    return copyGlyphs(data, l, font, error) && parseTable2(data, l.tableStart, font, error);
  }
  error = "not a PSF font";
  return false;
}

}   // namespace cp437font
