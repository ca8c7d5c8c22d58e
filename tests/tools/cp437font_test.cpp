// The code page 437 glyphs: what the build generated from the console font, and the reading and
// assembly steps on small hand-made fonts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "pc/cp437.h"
#include "pc/cp437_glyphs.h"
#include "tools/cp437font/cp437_glyph_set.h"
#include "tools/cp437font/psf_font.h"

namespace {

using cp437font::Glyph;

int ink(const std::array<uint8_t, 14>& g) {
  return std::accumulate(g.begin(), g.end(), 0,
                         [](int n, uint8_t r) { return n + std::popcount(r); });
}

Glyph rowsOf(std::initializer_list<std::pair<int, uint8_t>> rows) {
  Glyph g{};
  for (auto [r, bits] : rows) g[r] = bits;
  return g;
}
Glyph every(uint8_t bits) {
  Glyph g;
  g.fill(bits);
  return g;
}

TEST(GeneratedGlyphs, BlanksLettersAndBlocks) {
  const auto& glyphs = pc::cp437Glyphs;
  EXPECT_EQ(ink(glyphs[0x00]), 0);
  EXPECT_EQ(ink(glyphs[0x20]), 0);
  EXPECT_EQ(ink(glyphs[0xFF]), 0);   // the no-break space
  EXPECT_EQ(glyphs[0xDB], every(0xFF));
  for (int b = 1; b < 256; ++b) {
    if (b == 0x20 || b == 0xFF) continue;
    EXPECT_GT(ink(glyphs[b]), 0) << "byte " << b;
  }
  EXPECT_GT(ink(glyphs['A']), 10);
  EXPECT_NE(glyphs['A'], glyphs['B']);
  // Halves of the full block fit together; shades darken in order.
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(glyphs[0xDC][r] | glyphs[0xDF][r], 0xFF);
    EXPECT_EQ(glyphs[0xDC][r] & glyphs[0xDF][r], 0);
    EXPECT_EQ(glyphs[0xDD][r] ^ glyphs[0xDE][r], 0xFF);
  }
  EXPECT_LT(ink(glyphs[0xB0]), ink(glyphs[0xB1]));
  EXPECT_LT(ink(glyphs[0xB1]), ink(glyphs[0xB2]));
}

// Lines run to the cell's edges so that neighbouring cells join: hand-drawn expectations.
TEST(GeneratedGlyphs, BoxCharactersJoinAcrossCells) {
  struct Case {
    uint8_t byte;
    Glyph rows;
    const char* name;
  };
  const Glyph cornerDouble = [] {
    Glyph g = rowsOf({{5, 0x3F}, {6, 0x20}, {7, 0x2F}});
    for (int r = 8; r < 14; ++r) g[r] = 0x28;
    return g;
  }();
  const Glyph cornerSingle = [] {
    Glyph g = rowsOf({{6, 0x1F}});
    for (int r = 7; r < 14; ++r) g[r] = 0x10;
    return g;
  }();
  const Case cases[] = {
      {0xC4, rowsOf({{6, 0xFF}}), "single horizontal"},
      {0xB3, every(0x10), "single vertical"},
      {0xCD, rowsOf({{5, 0xFF}, {7, 0xFF}}), "double horizontal"},
      {0xBA, every(0x28), "double vertical"},
      {0xDA, cornerSingle, "single top left corner"},
      {0xC9, cornerDouble, "double top left corner"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::cp437Glyphs[c.byte], c.rows) << c.name;
  // The double-line characters are their own, not the single ones a console font lends them.
  for (auto [doubled, single] :
       {std::pair{0xBB, 0xBF}, {0xBC, 0xD9}, {0xCE, 0xC5}, {0xB9, 0xB4}, {0xCB, 0xC2}})
    EXPECT_NE(pc::cp437Glyphs[doubled], pc::cp437Glyphs[single]) << doubled;
  // A vertical double line crossing a single horizontal one stays whole, and so does the other.
  for (int r = 0; r < 14; ++r) EXPECT_EQ(pc::cp437Glyphs[0xD7][r] & 0x28, 0x28) << r;
  EXPECT_EQ(pc::cp437Glyphs[0xD7][6], 0xFF);
}

TEST(GeneratedGlyphs, SymbolsAreTheirOwnShapes) {
  EXPECT_NE(pc::cp437Glyphs[0x1E], pc::cp437Glyphs[0x18]);   // triangle, not the up arrow
  EXPECT_NE(pc::cp437Glyphs[0x1F], pc::cp437Glyphs[0x19]);
  EXPECT_NE(pc::cp437Glyphs[0x03], pc::cp437Glyphs[0x04]);   // heart, diamond
  EXPECT_NE(pc::cp437Glyphs[0x05], pc::cp437Glyphs[0x06]);   // club, spade
}

// ---- Hand-made fonts --------------------------------------------------------------------------

constexpr uint16_t seqStart1 = 0xFFFE;

// A PSF1 font: glyph g has every row equal to g's low byte; table[g] lists its characters.
std::vector<uint8_t> makePsf1(int count, int height,
                              const std::vector<std::vector<uint16_t>>& table,
                              bool withTable = true) {
  std::vector<uint8_t> d = {0x36, 0x04,
                            static_cast<uint8_t>((count == 512 ? 1 : 0) | (withTable ? 2 : 0)),
                            static_cast<uint8_t>(height)};
  for (int g = 0; g < count; ++g)
    for (int r = 0; r < height; ++r) d.push_back(static_cast<uint8_t>(g));
  if (!withTable) return d;
  for (int g = 0; g < count; ++g) {
    if (g < int(table.size()))
      for (uint16_t u : table[g]) {
        d.push_back(u & 0xFF);
        d.push_back(u >> 8);
      }
    d.push_back(0xFF);
    d.push_back(0xFF);
  }
  return d;
}

std::vector<uint8_t> makePsf2(int count, int height, int width,
                              const std::vector<std::string>& table) {
  std::vector<uint8_t> d;
  const auto le32 = [&d](uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const int rowBytes = (width + 7) / 8;
  le32(0x864AB572);
  le32(0);
  le32(32);
  le32(1);
  le32(count);
  le32(height * rowBytes);
  le32(height);
  le32(width);
  for (int g = 0; g < count; ++g)
    for (int r = 0; r < height * rowBytes; ++r) d.push_back(static_cast<uint8_t>(g));
  for (int g = 0; g < count; ++g) {
    if (g < int(table.size())) d.insert(d.end(), table[g].begin(), table[g].end());
    d.push_back(0xFF);
  }
  return d;
}

TEST(PsfFont, ReadsVersion1WithItsUnicodeTable) {
  std::vector<std::vector<uint16_t>> table(66);
  table[65] = {'A', 0x0391};
  table.push_back({'B', seqStart1, 'B', 0x0301});   // glyph 66: B, then a sequence B + accent
  cp437font::PsfFont font;
  std::string error;
  ASSERT_TRUE(cp437font::parsePsf(makePsf1(512, 14, table), font, error)) << error;
  EXPECT_EQ(font.count, 512);
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 14);
  EXPECT_EQ(font.glyphOf.at(U'A'), 65);
  EXPECT_EQ(font.glyphOf.at(U'\u0391'), 65);
  EXPECT_EQ(font.primary[65], U'A');
  EXPECT_EQ(font.glyphOf.at(U'B'), 66);
  EXPECT_EQ(font.glyphOf.count(U'\u0301'), 0u);   // only part of a sequence
  EXPECT_EQ(font.rows[66 * 14 + 13], 66);
}

TEST(PsfFont, ReadsVersion2WithAUtf8Table) {
  std::vector<std::string> table(3);
  table[1] = "\xC3\xA9";   // é
  table[2] =
      "\xE2\x94\x80\xFE"
      "e\xCC\x81";   // ─, then the sequence e + accent
  cp437font::PsfFont font;
  std::string error;
  ASSERT_TRUE(cp437font::parsePsf(makePsf2(3, 14, 6, table), font, error)) << error;
  EXPECT_EQ(font.width, 6);
  EXPECT_EQ(font.glyphOf.at(U'\u00E9'), 1);
  EXPECT_EQ(font.glyphOf.at(U'\u2500'), 2);
  EXPECT_EQ(font.glyphOf.count(U'e'), 0u);
  EXPECT_EQ(font.rows[2 * 14], 2);
}

TEST(PsfFont, RefusesWhatItCannotUse) {
  std::vector<uint8_t> cutGlyphs = makePsf1(256, 14, {});
  cutGlyphs.resize(4 + 100 * 14);
  std::vector<uint8_t> cutTable = makePsf1(256, 14, {});
  cutTable.resize(cutTable.size() - 3);
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    const char* message;
  } cases[] = {
      {"not a font", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {"empty", {}, "not a PSF font"},
      {"glyphs cut short", cutGlyphs, "cut short"},
      {"table cut short", cutTable, "cut short"},
      {"no table", makePsf1(256, 14, {}, false), "no Unicode table"},
      {"too wide", makePsf2(2, 14, 9, {}), "wider"},
      {"bad UTF-8", makePsf2(2, 14, 8, {"\xC3", "x"}), "malformed"},
      {"absurd count",
       [] {
         auto d = makePsf2(1, 14, 8, {});
         d[16] = 0xFF;
         d[17] = 0xFF;
         d[18] = 0xFF;
         return d;
       }(),
       "implausible"},
  };
  for (const auto& c : cases) {
    cp437font::PsfFont font;
    std::string error;
    EXPECT_FALSE(cp437font::parsePsf(c.data, font, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cp437font-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(PsfFont, ReadsCompressedAndPlainFiles) {
  TempDir dir;
  const std::vector<uint8_t> bytes = makePsf1(256, 14, {{0x20}});
  const std::string gz = (dir.path / "f.psf.gz").string(), plain = (dir.path / "f.psf").string();
  gzFile out = gzopen(gz.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gzwrite(out, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
  gzclose(out);
  std::ofstream(plain, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  for (const std::string& path : {gz, plain}) {
    std::vector<uint8_t> data;
    std::string error;
    ASSERT_TRUE(cp437font::readFontFile(path, data, error)) << error;
    EXPECT_EQ(data, bytes) << path;
  }
  std::vector<uint8_t> data;
  std::string error;
  EXPECT_FALSE(cp437font::readFontFile((dir.path / "none.psf.gz").string(), data, error));
  EXPECT_NE(error.find("none.psf.gz"), std::string::npos);
}

// A font holding every code page 437 character as its own glyph (glyph b for byte b), except:
// the heart is missing, the up triangle is only lent the up arrow's glyph, and so is the
// no-break space the space's.
struct AssemblyFixture {
  std::array<char32_t, 256> unicodeOf{};
  std::vector<std::vector<uint16_t>> table = std::vector<std::vector<uint16_t>>(256);
  AssemblyFixture() {
    for (int b = 0; b < 256; ++b) unicodeOf[b] = pc::cp437ToUnicode(static_cast<uint8_t>(b));
    for (int b = 1; b < 256; ++b) table[b] = {static_cast<uint16_t>(unicodeOf[b])};
    table[0x03] = {};
    table[0x1E] = {};
    table[0x18].push_back(0x25B2);
    table[0xFF] = {};
    table[0x20].push_back(0x00A0);
  }
  bool build(cp437font::GlyphSet& set, std::string& error, int height = 14) {
    cp437font::PsfFont font;
    if (!cp437font::parsePsf(makePsf1(256, height, table), font, error)) return false;
    return cp437font::buildGlyphSet(font, unicodeOf, set, error);
  }
};

TEST(GlyphAssembly, TakesOwnGlyphsAndDrawsWhatTheFontLacks) {
  AssemblyFixture f;
  cp437font::GlyphSet set{};
  std::string error;
  ASSERT_TRUE(f.build(set, error)) << error;
  EXPECT_EQ(set[0], Glyph{});
  EXPECT_EQ(set['A'], every('A'));
  EXPECT_EQ(set[0x18], every(0x18));                      // the arrow's own glyph
  EXPECT_EQ(set[0x1E], *cp437font::drawSymbol(0x25B2));   // not the arrow lent to it
  EXPECT_EQ(set[0x03], *cp437font::drawSymbol(0x2665));   // missing: drawn
  EXPECT_EQ(set[0xFF], every(0x20));                      // lent, but nothing to draw
  EXPECT_EQ(set[0xB3], *cp437font::drawShape(0x2502));    // lines always drawn
  EXPECT_EQ(set[0xB1], *cp437font::drawShape(0x2592));
}

TEST(GlyphAssembly, NamesCharactersWithoutAnyGlyph) {
  AssemblyFixture f;
  f.table[0x82] = {};   // é
  f.table[0xE1] = {};   // ß
  cp437font::GlyphSet set{};
  std::string error;
  EXPECT_FALSE(f.build(set, error));
  EXPECT_NE(error.find("U+00E9"), std::string::npos) << error;
  EXPECT_NE(error.find("U+00DF"), std::string::npos) << error;

  AssemblyFixture low;
  EXPECT_FALSE(low.build(set, error, 8));
  EXPECT_NE(error.find("not 14"), std::string::npos) << error;
}

}   // namespace
