// The screen as shown: graphics pages through the palette, text cells with their colours and the
// mouse cursor, and the text of a screen as UTF-8.
#include "pc/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/cp437_glyphs.h"
#include "pc/machine.h"
#include "pc/video_bios.h"
#include "support/bare_machine.h"

namespace {

using pc::Machine;

using testsupport::machineInMode;

uint32_t pixel(const pc::Frame& f, int x, int y) { return f.pixels[size_t(y) * f.width + x]; }

TEST(Palette, SixBitValuesShowAsTheirLevels) {
  struct Case {
    uint8_t value;
    uint32_t rgb;
    const char* name;
  };
  const Case cases[] = {
      {0x00, 0x000000, "black"},     {0x3F, 0xFFFFFF, "white"},      {0x12, 0x00FF00, "green"},
      {0x36, 0xFFFF00, "yellow"},    {0x26, 0xFFAA00, "orange"},     {0x09, 0x0000FF, "blue"},
      {0x1B, 0x00FFFF, "cyan"},      {0x24, 0xFF0000, "red"},        {0x14, 0xAA5500, "brown"},
      {0x38, 0x555555, "dark grey"}, {0x07, 0xAAAAAA, "light grey"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::paletteColour(c.value), c.rgb) << c.name;
  EXPECT_EQ(pc::monoPaletteColour(0x08), 0xAAAAAAu);
  EXPECT_EQ(pc::monoPaletteColour(0x18), 0xFFFFFFu);
  EXPECT_EQ(pc::monoPaletteColour(0x00), 0x000000u);
}

TEST(RenderScreen, Mode0EShowsThePageAtTheStartAddressThroughThePalette) {
  auto m = machineInMode(0x0E);
  m->ega.palette[5] = 0x36;
  m->ega.palette[4] = 0x12;
  m->ega.palette[8] = 0x24;
  // Page 1, row 3, pixels 16-23: colour 5 at x 16, colour 4 at x 23; colour 8 at (639, 199).
  const int byte = 16000 + 3 * 80 + 2;
  m->ega.planes[0][byte] = 0x80;
  m->ega.planes[2][byte] = 0x81;
  m->ega.planes[3][16000 + 199 * 80 + 79] = 0x01;
  m->ega.planes[1][3 * 80 + 2] = 0xFF;   // on page 0, not shown

  pc::Frame f;
  pc::renderScreen(*m, f);
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 200);
  ASSERT_EQ(f.pixels.size(), 640u * 200);
  EXPECT_EQ(pixel(f, 17, 3), 0x00AA00u);   // page 0 in its default palette: colour 2

  pc::selectActivePage(*m, 1);
  pc::renderScreen(*m, f);
  EXPECT_EQ(pixel(f, 16, 3), 0xFFFF00u);
  EXPECT_EQ(pixel(f, 23, 3), 0x00FF00u);
  EXPECT_EQ(pixel(f, 639, 199), 0xFF0000u);
  int lit = 0;
  for (uint32_t p : f.pixels) lit += p != 0;
  EXPECT_EQ(lit, 3);
}

TEST(RenderScreen, GraphicsAddressesWrapAtTheEndOfThePlanes) {
  auto m = machineInMode(0x0E);
  m->ega.crtc[0x0C] = 60000 >> 8;
  m->ega.crtc[0x0D] = 60000 & 0xFF;
  m->ega.planes[0][64] = 0x80;   // 60000 + 70 x 80 = 65600: byte 64 after the wrap
  pc::Frame f;
  pc::renderScreen(*m, f);
  EXPECT_EQ(pixel(f, 0, 70), 0x0000AAu);
  EXPECT_EQ(pixel(f, 0, 69), 0u);
}

TEST(RenderScreen, Mode10Is350RowsHigh) {
  auto m = machineInMode(0x10);
  m->ega.planes[3][349 * 80] = 0x80;
  pc::Frame f;
  pc::renderScreen(*m, f);
  ASSERT_EQ(f.height, 350);
  EXPECT_EQ(pixel(f, 0, 349), 0x555555u);   // colour 8 by default
}

void putCell(Machine& m, int row, int column, uint8_t character, uint8_t attribute) {
  m.ega.colourText[(row * 80 + column) * 2] = character;
  m.ega.colourText[(row * 80 + column) * 2 + 1] = attribute;
}

// Checks the 8 x 14 cell at (row, column) against a glyph in two colours.
void expectCell(const pc::Frame& f, int row, int column, uint8_t character, uint32_t ink,
                uint32_t paper) {
  const auto& glyph = pc::cp437Glyphs[character];
  for (int r = 0; r < 14; ++r)
    for (int k = 0; k < 8; ++k) {
      const uint32_t want = (glyph[r] >> (7 - k)) & 1 ? ink : paper;
      ASSERT_EQ(pixel(f, column * 8 + k, row * 14 + r), want) << "row " << r << " pixel " << k;
    }
}

TEST(RenderScreen, TextCellsShowTheirGlyphInTheAttributeColours) {
  auto m = machineInMode(0x03);
  putCell(*m, 1, 2, 'A', 0x4E);   // yellow on red, the selector's bar
  putCell(*m, 0, 0, 0xDB, 0x0F);
  putCell(*m, 24, 79, 'z', 0xC1);   // bit 7: bright background
  putCell(*m, 5, 5, 0, 0x0F);       // character 0 shows nothing
  pc::Frame f;
  pc::renderScreen(*m, f);
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 350);
  expectCell(f, 1, 2, 'A', 0xFFFF55, 0xAA0000);
  expectCell(f, 0, 0, 0xDB, 0xFFFFFF, 0);
  expectCell(f, 24, 79, 'z', 0x0000AA, 0xFF5555);
  expectCell(f, 5, 5, ' ', 0xFFFFFF, 0);
  expectCell(f, 3, 3, ' ', 0xAAAAAA, 0);   // blank cells after the mode set
}

TEST(RenderScreen, TextFollowsTheStartAddressAndTheMonochromeScreen) {
  auto m = machineInMode(0x03);
  m->ega.colourText[4096] = 'P';
  m->ega.colourText[4097] = 0x0F;
  pc::selectActivePage(*m, 1);
  pc::Frame f;
  pc::renderScreen(*m, f);
  expectCell(f, 0, 0, 'P', 0xFFFFFF, 0);

  pc::setVideoMode(*m, 0x07);
  m->ega.monoText[2] = 'M';
  m->ega.monoText[3] = 0x70;   // reverse video
  pc::renderScreen(*m, f);
  expectCell(f, 0, 1, 'M', 0, 0xAAAAAA);
}

TEST(RenderScreen, MouseCursorInvertsItsCellInTextModesOnly) {
  auto m = machineInMode(0x03);
  putCell(*m, 1, 2, 'B', 0x0F);
  putCell(*m, 3, 4, 'C', 0x4E);
  m->mouse.x = 2 * 8 + 5;   // anywhere inside cell (2, 1)
  m->mouse.y = 1 * 8 + 7;
  m->mouse.hideCount = 0;
  pc::Frame f;
  pc::renderScreen(*m, f);
  expectCell(f, 1, 2, 'B', 0, 0xAAAAAA);   // attribute 0x70
  m->mouse.x = 4 * 8;
  m->mouse.y = 3 * 8;
  pc::renderScreen(*m, f);
  expectCell(f, 1, 2, 'B', 0xFFFFFF, 0);
  expectCell(f, 3, 4, 'C', 0x0000AA, 0x00AAAA);   // 0x4E becomes 0x31

  m->mouse.hideCount = 1;
  pc::renderScreen(*m, f);
  expectCell(f, 3, 4, 'C', 0xFFFF55, 0xAA0000);

  pc::setVideoMode(*m, 0x10);
  m->mouse.hideCount = 0;
  pc::renderScreen(*m, f);
  for (uint32_t p : f.pixels) ASSERT_EQ(p, 0u);
}

TEST(RenderText, TextScreenLinesAreUtf8WithoutTrailingBlanks) {
  auto m = machineInMode(0x03);
  const std::string row0 = "Caf\x82 \xB3 x";   // é and the box's vertical bar
  for (size_t i = 0; i < row0.size(); ++i)
    putCell(*m, 0, int(i), static_cast<uint8_t>(row0[i]), 0x0F);
  putCell(*m, 2, 0, 0, 0x0F);
  putCell(*m, 2, 1, 'y', 0x0F);
  putCell(*m, 2, 2, 0, 0x0F);   // a character 0 at the end is a trailing blank
  putCell(*m, 24, 79, 'E', 0x07);
  const auto text = pc::renderText(*m);
  ASSERT_TRUE(text.has_value());
  const std::string expected =
      "Caf\u00E9 \u2502 x\n\n y\n" + std::string(21, '\n') + std::string(79, ' ') + "E\n";
  EXPECT_EQ(*text, expected);
}

TEST(RenderText, GraphicsScreensHaveTextOnlyWhereTheBiosWroteIt) {
  auto m = machineInMode(0x10);
  EXPECT_FALSE(pc::renderText(*m).has_value());
  m->ega.planes[0][0] = 0xFF;   // pixels drawn by the program are no text
  EXPECT_FALSE(pc::renderText(*m).has_value());
  pc::setCursorPosition(*m, 0, 1, 51);
  for (char c : std::string("ASCII:065")) pc::writeTeletype(*m, static_cast<uint8_t>(c));
  const auto text = pc::renderText(*m);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "\n" + std::string(51, ' ') + "ASCII:065\n" + std::string(23, '\n'));
  pc::setVideoMode(*m, 0x0E);
  EXPECT_FALSE(pc::renderText(*m).has_value());
}

TEST(RenderText, GraphicsTextGoesWhereTheProgramDrawsOverIt) {
  auto m = machineInMode(0x10);
  pc::setCursorPosition(*m, 0, 18, 0);
  for (char c : std::string("ABCD")) pc::writeTeletype(*m, static_cast<uint8_t>(c));
  // The program clears the cell of A straight in display memory, sets one pixel in the cell of
  // B and clears one ink pixel of C; D keeps its pixels, and so does its text when its colour
  // changes.
  const int top = 18 * 14 * 80;
  for (auto& plane : m->ega.planes)
    for (int r = 0; r < 14; ++r) plane[top + r * 80] = 0;
  m->ega.planes[3][top + 13 * 80 + 1] = 0x01;
  int inked = 0;
  while (pc::cp437Glyphs['C'][inked] == 0) ++inked;
  for (auto& plane : m->ega.planes) plane[top + inked * 80 + 2] = 0;
  m->ega.planes[3][top + inked * 80 + 3] = pc::cp437Glyphs['D'][inked];
  const auto text = pc::renderText(*m);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, std::string(18, '\n') + "   D\n" + std::string(6, '\n'));
}

}   // namespace
