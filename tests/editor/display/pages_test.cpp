#include <gtest/gtest.h>

#include "display_fixture.h"
#include "pc/services.h"

namespace {

using displaytest::DisplayTest;
using displaytest::Planes;

void fillPlanes(Planes& planes, int from, int to) {
  for (int p = 0; p < 4; ++p)
    for (int i = from; i < to; ++i) planes[p][i] = static_cast<uint8_t>(i * (p + 3) + p * 61);
}

TEST_F(DisplayTest, GraphicsModeStartsWithFourClearPagesAndPageZeroShown) {
  fillPlanes(planes(), 0, pc::Ega::planeSize);
  display::showPage(2);
  display::setGraphicsMode();
  EXPECT_EQ(tm.machine().video.mode, 0x0E);
  EXPECT_EQ(pc::egaStartAddress(ega()), 0);
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(planes()[p][i], 0) << "plane " << p << " byte " << i;
  }
}

TEST_F(DisplayTest, ShowPagePointsTheStartAddressAtThePage) {
  for (uint8_t page : {1, 3, 2, 0}) {
    display::showPage(page);
    EXPECT_EQ(pc::egaStartAddress(ega()), page * 16000);
  }
}

TEST_F(DisplayTest, SelectDrawPageMovesEveryDrawingToThatPage) {
  display::selectDrawPage(2);
  EXPECT_EQ(display::drawPageAddress(), 32000);
  display::cursorOn(6, 0);
  EXPECT_EQ(displaytest::colourAt(planes(), 32000, 6, 0), 2);
  EXPECT_EQ(pixel(6, 0), 0);
}

// The scratch band of page 3 onto the status area of page 1: the 16 rows in all planes, and
// nothing else. Registers left by other drawing (a narrow bit mask) must not matter.
TEST_F(DisplayTest, CopyVideoMovesTheStatusBandInAllPlanes) {
  fillPlanes(planes(), 0, 64000);
  pc::outw(0x3CE, 0x0108);   // bit mask 0x01
  pc::outw(0x3CE, 0x1803);   // function XOR
  expected = planes();
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 1280; ++i) expected[p][16000 + 14720 + i] = expected[p][62720 + i];
  display::copyVideo(display::scratchAddress, display::pageAddress(1) + display::textAreaBytes,
                     display::statusAreaBytes);
  EXPECT_TRUE(planes() == expected);
}

TEST_F(DisplayTest, ClearVideoZeroesTheRunWhateverTheRegistersHeld) {
  fillPlanes(planes(), 0, 64000);
  pc::outw(0x3CE, 0x0205);   // write mode 2
  pc::outw(0x3CE, 0x0F08);   // bit mask 0x0F
  pc::outw(0x3CE, 0x1003);   // function OR
  pc::outw(0x3CE, 0x0700);   // set/reset 7
  pc::outw(0x3CE, 0x0F01);
  expected = planes();
  for (int p = 0; p < 4; ++p)
    for (int i = 48000; i < 48000 + 14720; ++i) expected[p][i] = 0;
  display::clearVideo(48000, 14720);
  EXPECT_TRUE(planes() == expected);
}

// The margin on the template page: bit 4 of byte 16 of rows 0-183 gets colour 4 in all four
// planes (over a pixel that had every bit set), and nothing else moves.
TEST_F(DisplayTest, MarginLineChangesOnlyItsPixelInRowsOfTheTextArea) {
  fillPlanes(planes(), 0, 64000);
  for (int p = 0; p < 4; ++p)
    for (int y = 0; y < 200; ++y) planes()[p][48000 + 80 * y + 16] = 0xFF;
  expected = planes();
  for (int y = 0; y < 184; ++y) displaytest::putColour(expected, 48000, 131, y, 4);
  display::selectDrawPage(display::templatePage);
  display::drawVerticalLine(display::marginX, display::marginColour);
  EXPECT_TRUE(planes() == expected);
  for (int y : {0, 183}) EXPECT_EQ(planes()[2][48000 + 80 * y + 16], 0xFF);
  for (int y : {0, 183}) EXPECT_EQ(planes()[0][48000 + 80 * y + 16], 0xEF);
  // Later drawing that relies on the full mask and write mode 0 still works.
  EXPECT_EQ(ega().gc[8], 0xFF);
  EXPECT_EQ(ega().gc[5], 0x00);
}

TEST(PaletteValue, IsTheRgbRGBLayout) {
  struct { uint8_t r, g, b, value; } cases[] = {
      {3, 3, 3, 0x3F}, {0, 3, 0, 0x12}, {3, 3, 0, 0x36}, {3, 2, 0, 0x26}, {0, 0, 3, 0x09},
      {0, 3, 3, 0x1B}, {3, 0, 0, 0x24}, {0, 0, 0, 0x00}, {1, 0, 0, 0x20}, {2, 0, 0, 0x04},
      {0, 1, 0, 0x10}, {0, 0, 2, 0x01},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(display::paletteValue(c.r, c.g, c.b), c.value)
        << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST_F(DisplayTest, EditorPaletteInBothModesLeavesEntryZero) {
  pc::bios::setPaletteRegister(0, 0x15);
  const uint8_t g = 0x12;
  using Table = std::array<uint8_t, 16>;
  const Table insert = {0x15, 0x3F, 0x09, 0x1B, g, g, g, g, 0x36, 0x26, 0x09, 0x1B, g, g, g, g};
  const Table overwrite = {0x15, 0x3F, 0x24, 0x24, g, g, g, g, 0x36, 0x26, 0x24, 0x24, g, g, g, g};
  display::setEditorPalette(true);
  EXPECT_EQ(ega().palette, insert);
  display::setEditorPalette(false);
  EXPECT_EQ(ega().palette, overwrite);
  display::setEditorPalette(true);
  EXPECT_EQ(ega().palette, insert);
}

TEST_F(DisplayTest, RestorePaletteGivesBackWhatSavePaletteRead) {
  ega().overscan = 0x07;
  const auto before = ega().palette;
  display::savePalette();
  display::setEditorPalette(false);
  ega().overscan = 0;
  display::restorePalette();
  EXPECT_EQ(ega().palette, before);
  EXPECT_EQ(ega().overscan, 0x07);
  EXPECT_EQ(display::savedPalette[16], 0x07);
}

}  // namespace
