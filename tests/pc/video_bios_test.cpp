// The BIOS video service: mode sets, pages, cursors, the palette calls, teletype output in the
// text modes and in the graphics modes, and the BIOS data area.
#include "pc/video_bios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "pc/cp437_glyphs.h"
#include "pc/machine.h"
#include "pc/render.h"
#include "pc/services.h"
#include "support/bare_machine.h"

namespace {

using pc::Machine;

using testsupport::machineInMode;

// Leaves a mark on everything a mode set must put back.
void scribble(Machine& m) {
  for (auto& plane : m.ega.planes) plane.fill(0x5A);
  m.ega.colourText.fill(0x41);
  m.ega.monoText.fill(0x42);
  m.ega.palette.fill(0x3F);
  m.ega.overscan = 0x12;
  m.ega.gc[5] = 0x01;
  m.ega.gc[8] = 0x10;
  m.ega.crtc[0x0C] = 0x3E;
  m.ega.crtc[0x0D] = 0x80;
  m.video.activePage = 1;
  m.video.cursorRow.fill(5);
  m.video.cursorColumn.fill(9);
  m.video.graphicsText[3][4] = 'x';
  m.video.graphicsTextUsed = true;
}

int countNot(std::span<const uint8_t> bytes, uint8_t value) {
  int n = 0;
  for (uint8_t b : bytes) n += b != value;
  return n;
}

TEST(VideoMode, SettingAModeClearsItsMemoryAndRestoresTheDefaults) {
  for (uint8_t mode : {0x0E, 0x10, 0x03, 0x07}) {
    SCOPED_TRACE(int(mode));
    auto m = std::make_unique<Machine>();
    scribble(*m);
    pc::setVideoMode(*m, mode);

    EXPECT_EQ(m->video.mode, mode);
    EXPECT_EQ(m->video.activePage, 0);
    EXPECT_EQ(pc::egaStartAddress(m->ega), 0);
    EXPECT_EQ(m->ega.gc[5], 0);
    EXPECT_EQ(m->ega.gc[8], 0xFF);
    EXPECT_EQ(m->ega.overscan, 0);
    EXPECT_EQ(m->ega.palette[1], mode == 0x07 ? 0x08 : 0x01);
    EXPECT_EQ(m->video.cursorRow, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(m->video.cursorColumn, (std::array<uint8_t, 8>{}));
    EXPECT_FALSE(m->video.graphicsTextUsed);
    EXPECT_EQ(m->video.graphicsText[3][4], 0);
    if (mode == 0x0E || mode == 0x10) {
      for (const auto& plane : m->ega.planes) EXPECT_EQ(countNot(plane, 0), 0);
    } else {
      const std::span<const uint8_t> text =
          mode == 0x07 ? std::span<const uint8_t>(m->ega.monoText) : m->ega.colourText;
      for (size_t i = 0; i < text.size(); i += 2) {
        ASSERT_EQ(text[i], ' ') << i;
        ASSERT_EQ(text[i + 1], 0x07) << i;
      }
    }
  }
}

TEST(VideoMode, Bit7KeepsMemoryAndUnknownModesChangeNothing) {
  auto m = std::make_unique<Machine>();
  scribble(*m);
  pc::setVideoMode(*m, 0x8E);
  EXPECT_EQ(m->video.mode, 0x0E);
  EXPECT_EQ(m->ega.planes[2][12345], 0x5A);
  EXPECT_EQ(m->ega.gc[8], 0xFF);   // registers are reset all the same
  EXPECT_EQ(pc::peekByte(*m, 0x40, 0x87) & 0x80, 0x80);

  pc::setVideoMode(*m, 0x13);   // a VGA mode this adapter lacks
  EXPECT_EQ(m->video.mode, 0x0E);
  EXPECT_EQ(m->ega.planes[2][12345], 0x5A);
}

TEST(VideoMode, GetModeReportsModeColumnsAndPage) {
  auto m = machineInMode(0x10);
  pc::selectActivePage(*m, 1);
  const pc::bios::VideoModeInfo info = pc::getVideoMode(*m);
  EXPECT_EQ(info.mode, 0x10);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.page, 1);
}

TEST(VideoPages, SelectingAPageMovesTheStartAddress) {
  struct Case {
    uint8_t mode, page;
    uint16_t start;
  };
  const Case cases[] = {
      {0x0E, 3, 48000}, {0x10, 1, 28000}, {0x03, 2, 2 * 4096 / 2},   // text: counted in words
      {0x10, 2, 0},     {0x07, 1, 0},                                // pages the mode lacks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode) * 100 + c.page);
    auto m = machineInMode(c.mode);
    pc::selectActivePage(*m, c.page);
    EXPECT_EQ(pc::egaStartAddress(m->ega), c.start);
    EXPECT_EQ(m->video.activePage, c.start == 0 ? 0 : c.page);
  }
}

TEST(VideoCursor, PositionIsKeptPerPageAndShownOnTheActiveOne) {
  auto m = machineInMode(0x03);
  pc::setCursorPosition(*m, 0, 24, 79);
  pc::setCursorPosition(*m, 3, 2, 7);
  EXPECT_EQ(m->ega.crtc[0x0E] << 8 | m->ega.crtc[0x0F], 24 * 80 + 79);
  EXPECT_EQ(pc::peekWord(*m, 0x40, 0x50), 24 << 8 | 79);   // row high, column low
  EXPECT_EQ(pc::peekWord(*m, 0x40, 0x56), 2 << 8 | 7);
  pc::selectActivePage(*m, 3);
  EXPECT_EQ(m->ega.crtc[0x0E] << 8 | m->ega.crtc[0x0F], 3 * 2048 + 2 * 80 + 7);
  pc::setCursorPosition(*m, 9, 1, 1);   // no such page: ignored
  EXPECT_EQ(pc::peekByte(*m, 0x40, 0x62), 3);
}

TEST(VideoPalette, RegistersAreSetOneByOneOrAllAtOnce) {
  auto m = machineInMode(0x0E);
  pc::setPaletteRegister(*m, 2, 0x24);
  pc::setPaletteRegister(*m, 0x11, 0x09);   // the border
  pc::setPaletteRegister(*m, 0x10, 0x3F);   // mode control: no colour
  pc::setPaletteRegister(*m, 0x12, 0x3F);   // plane enable: no colour
  std::array<uint8_t, 17> all{};
  pc::readAllPalette(*m, all);
  EXPECT_EQ(all, (std::array<uint8_t, 17>{0x00, 0x01, 0x24, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                          0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x09}));

  std::array<uint8_t, 17> mine{};
  for (int i = 0; i < 17; ++i)
    mine[i] = static_cast<uint8_t>(0x40 | (i * 3));   // bit 6 is no colour
  pc::setAllPalette(*m, mine);
  pc::readAllPalette(*m, all);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(all[i], (i * 3) & 0x3F) << i;
}

// The characters of one text row of page 0 in mode 3.
std::string textRow(Machine& m, int row, int count = 80) {
  std::string s;
  for (int c = 0; c < count; ++c) s += static_cast<char>(m.ega.colourText[(row * 80 + c) * 2]);
  return s;
}

void type(Machine& m, std::string_view text) {
  for (char ch : text) pc::writeTeletype(m, static_cast<uint8_t>(ch));
}

TEST(Teletype, TextModeWritesCharactersAndActsOnControls) {
  auto m = machineInMode(0x03);
  m->ega.colourText[1] = 0x4E;   // teletype keeps the attribute it finds
  type(*m, "AB\bC\a\r\nxy");
  EXPECT_EQ(textRow(*m, 0, 3), "AC ");
  EXPECT_EQ(m->ega.colourText[1], 0x4E);
  EXPECT_EQ(textRow(*m, 1, 3), "xy ");
  EXPECT_EQ(m->video.cursorRow[0], 1);
  EXPECT_EQ(m->video.cursorColumn[0], 2);
  EXPECT_EQ(m->ega.crtc[0x0F], 82);   // the hardware cursor follows

  pc::setCursorPosition(*m, 0, 3, 0);
  type(*m, "\b");   // backspace at column 0 stays there
  EXPECT_EQ(m->video.cursorColumn[0], 0);
  pc::setCursorPosition(*m, 0, 3, 78);
  type(*m, "123");   // wraps after column 79
  EXPECT_EQ(textRow(*m, 3).substr(78), "12");
  EXPECT_EQ(textRow(*m, 4, 2), "3 ");
}

TEST(Teletype, TextModeLineFeedOnTheBottomRowScrolls) {
  auto m = machineInMode(0x03);
  for (int row = 0; row < 25; ++row) {
    pc::setCursorPosition(*m, 0, static_cast<uint8_t>(row), 0);
    type(*m, std::string(1, static_cast<char>('a' + row)));
  }
  m->ega.colourText[(24 * 80 + 1) * 2 + 1] = 0x1F;   // attribute under the cursor
  type(*m, "\n");
  EXPECT_EQ(textRow(*m, 0, 1), "b");
  EXPECT_EQ(textRow(*m, 23, 1), "y");
  EXPECT_EQ(textRow(*m, 24), std::string(80, ' '));
  EXPECT_EQ(m->ega.colourText[(24 * 80 + 40) * 2 + 1], 0x1F);
  EXPECT_EQ(m->video.cursorRow[0], 24);
  EXPECT_EQ(m->video.cursorColumn[0], 1);
}

TEST(Teletype, TextModeWritesOnTheActivePage) {
  auto m = machineInMode(0x03);
  const auto before = std::make_unique<Machine>(*m);
  pc::selectActivePage(*m, 7);
  pc::setCursorPosition(*m, 7, 24, 79);
  type(*m, "Z");   // the last cell: the cursor wraps and the page scrolls
  EXPECT_EQ(m->ega.colourText[7 * 4096 + (23 * 80 + 79) * 2], 'Z');
  type(*m, "\n");
  EXPECT_EQ(m->ega.colourText[7 * 4096 + (22 * 80 + 79) * 2], 'Z');
  EXPECT_TRUE(std::equal(m->ega.colourText.begin(), m->ega.colourText.begin() + 7 * 4096,
                         before->ega.colourText.begin()));
}

// The 14 (or 8) plane bytes of a cell in a graphics mode.
std::array<uint8_t, 14> cellBytes(const Machine& m, int plane, int row, int column, int height) {
  std::array<uint8_t, 14> rows{};
  for (int r = 0; r < height; ++r) rows[r] = m.ega.planes[plane][(row * height + r) * 80 + column];
  return rows;
}

TEST(Teletype, Mode10DrawsGlyphCellsAndRecordsTheText) {
  auto m = machineInMode(0x10);
  for (auto& plane : m->ega.planes) plane[(2 * 14 + 3) * 80 + 5] = 0xFF;   // inside the cell
  pc::setCursorPosition(*m, 0, 2, 5);
  type(*m, "A\xB3");
  const auto& a = pc::cp437Glyphs['A'];
  EXPECT_EQ(cellBytes(*m, 0, 2, 5, 14), a);   // light grey: planes 0, 1 and 2
  EXPECT_EQ(cellBytes(*m, 1, 2, 5, 14), a);
  EXPECT_EQ(cellBytes(*m, 2, 2, 5, 14), a);
  EXPECT_EQ(cellBytes(*m, 3, 2, 5, 14), (std::array<uint8_t, 14>{}));   // the old pixels cleared
  EXPECT_EQ(cellBytes(*m, 0, 2, 6, 14), pc::cp437Glyphs[0xB3]);
  EXPECT_EQ(m->video.graphicsText[2][5], 'A');
  EXPECT_EQ(m->video.graphicsText[2][6], 0xB3);
  EXPECT_TRUE(m->video.graphicsTextUsed);
  const auto text = pc::renderText(*m);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "\n\n     A\u2502\n" + std::string(22, '\n'));
}

TEST(Teletype, Mode10LineFeedOnTheBottomRowScrollsTheWholeScreen) {
  auto m = machineInMode(0x10);
  pc::setCursorPosition(*m, 0, 0, 0);
  type(*m, "T");
  m->ega.planes[3][0] = 0x81;              // a pixel the program drew itself, in the top row
  m->ega.planes[3][14 * 80 + 70] = 0x3C;   // and one on text row 1
  pc::setCursorPosition(*m, 0, 24, 0);
  type(*m, "Z\r\n");
  EXPECT_EQ(m->video.cursorRow[0], 24);
  EXPECT_EQ(cellBytes(*m, 0, 23, 0, 14), pc::cp437Glyphs['Z']);
  EXPECT_EQ(cellBytes(*m, 0, 24, 0, 14), (std::array<uint8_t, 14>{}));
  EXPECT_EQ(m->ega.planes[3][70], 0x3C);
  EXPECT_EQ(m->video.graphicsText[23][0], 'Z');
  EXPECT_EQ(m->video.graphicsText[24][0], 0);
  for (int c = 0; c < 80; ++c) EXPECT_NE(m->video.graphicsText[0][c], 'T');
  // Nothing below the screen is touched.
  EXPECT_EQ(countNot(std::span(m->ega.planes[0]).subspan(28000), 0), 0);
}

TEST(Teletype, Mode0EUsesEightRowCells) {
  auto m = machineInMode(0x0E);
  pc::setCursorPosition(*m, 0, 1, 0);
  type(*m, "\xDB");
  const std::array<uint8_t, 14> full = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(cellBytes(*m, 0, 1, 0, 8), full);
  EXPECT_EQ(m->ega.planes[0][7 * 80], 0);
  EXPECT_EQ(m->ega.planes[0][16 * 80], 0);
  EXPECT_EQ(m->video.graphicsText[1][0], 0xDB);
}

// Squeezing 14 rows into 8 must not drop a stroke: every inked row of the glyph shows whole in
// some row of its cell (the bar of the e, the underscore, the grave accent at the very top).
TEST(Teletype, Mode0ECellsLoseNoRowOfTheGlyph) {
  auto m = machineInMode(0x0E);
  const std::string text = "e$`_gjiQ\x82\x90";
  type(*m, text);
  for (size_t column = 0; column < text.size(); ++column) {
    const uint8_t c = static_cast<uint8_t>(text[column]);
    SCOPED_TRACE(int(c));
    const auto cell = cellBytes(*m, 0, 0, static_cast<int>(column), 8);
    for (int r = 0; r < 14; ++r) {
      const uint8_t ink = pc::cp437Glyphs[c][r];
      if (ink == 0) continue;
      EXPECT_TRUE(std::any_of(cell.begin(), cell.begin() + 8,
                              [ink](uint8_t row) { return (row & ink) == ink; }))
          << "glyph row " << r;
    }
  }
}

TEST(Teletype, CursorParkedOffTheScreenDrawsNothing) {
  for (uint8_t mode : {0x03, 0x07, 0x0E, 0x10}) {
    SCOPED_TRACE(int(mode));
    auto m = machineInMode(mode);
    const auto before = std::make_unique<Machine>(*m);
    const uint8_t page = mode == 0x03 ? 7 : 0;   // the last text page: nothing lies beyond it
    pc::selectActivePage(*m, page);
    pc::setCursorPosition(*m, page, 25, 0);
    type(*m, "X");
    pc::setCursorPosition(*m, page, 0, 200);
    type(*m, "Y");
    EXPECT_EQ(m->ega.planes, before->ega.planes);
    EXPECT_EQ(m->ega.colourText, before->ega.colourText);
    EXPECT_EQ(m->ega.monoText, before->ega.monoText);
  }
}

TEST(BiosData, DescribesTheModeAndTheAdapter) {
  struct Case {
    uint8_t mode;
    uint16_t crtc;
    uint8_t charHeight;
    uint16_t pageSize;
  };
  const Case cases[] = {{0x03, 0x3D4, 14, 4096},
                        {0x0E, 0x3D4, 8, 16000},
                        {0x10, 0x3D4, 14, 28000},
                        {0x07, 0x3B4, 14, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    auto m = machineInMode(c.mode);
    EXPECT_EQ(pc::peekWord(*m, 0x0040, 0x0063), c.crtc);
    EXPECT_EQ(pc::peekWord(*m, 0x0000, 0x0463), c.crtc);   // the same byte by another segment
    EXPECT_EQ(pc::peekByte(*m, 0x0040, 0x0049), c.mode);
    EXPECT_EQ(pc::peekWord(*m, 0x0040, 0x004A), 80);
    EXPECT_EQ(pc::peekByte(*m, 0x0040, 0x0084), 24);
    EXPECT_EQ(pc::peekByte(*m, 0x0040, 0x0085), c.charHeight);
    EXPECT_EQ(pc::peekWord(*m, 0x0040, 0x004C), c.pageSize);
  }
}

TEST(BiosData, TimerTicksCountEighteenAndAFifthASecond) {
  auto m = machineInMode(0x03);
  m->retraces = 60 * 60;   // one minute
  EXPECT_EQ(pc::peekWord(*m, 0x40, 0x6C), 1092);
  m->retraces = 60ull * 60 * 60;   // one hour: 65543 ticks, past one word
  EXPECT_EQ(pc::peekWord(*m, 0x40, 0x6C), 65543 & 0xFFFF);
  EXPECT_EQ(pc::peekWord(*m, 0x40, 0x6E), 1);
}

TEST(TextMemory, SegmentsGiveTheScreensTheyName) {
  auto m = machineInMode(0x03);
  EXPECT_EQ(pc::textMemory(*m, 0xB800).size(), 32768u);
  EXPECT_EQ(pc::textMemory(*m, 0xB900).size(), 32768u - 4096);
  EXPECT_EQ(pc::textMemory(*m, 0xB000).size(), 4096u);
  EXPECT_TRUE(pc::textMemory(*m, 0xA000).empty());
  EXPECT_TRUE(pc::textMemory(*m, 0xC000).empty());
  pc::textMemory(*m, 0xB900)[0] = 'Q';
  EXPECT_EQ(m->ega.colourText[4096], 'Q');
  EXPECT_EQ(pc::peekByte(*m, 0xB800, 4096), 'Q');
}

// The pc::bios calls and the memory window on the attached machine.
TEST(VideoServices, ActOnTheAttachedMachine) {
  auto m = std::make_unique<Machine>();
  pc::attachMachine(m.get());
  pc::bios::setVideoMode(0x10);
  EXPECT_EQ(pc::bios::getVideoMode().mode, 0x10);
  pc::outw(0x3CE, 0x0205);   // write mode 2
  pc::writeVideo(80, 0x0C);
  EXPECT_EQ(m->ega.planes[2][80], 0xFF);
  EXPECT_EQ(m->ega.planes[3][80], 0xFF);
  EXPECT_EQ(m->ega.planes[0][80], 0x00);
  pc::outw(0x3CE, 0x0304);   // read map 3
  EXPECT_EQ(pc::readVideo(80), 0xFF);
  pc::bios::setCursorPosition(0, 1, 2);
  pc::bios::writeTeletype('k');
  EXPECT_EQ(m->video.graphicsText[1][2], 'k');
  pc::bios::setPaletteRegister(4, 0x12);
  std::array<uint8_t, 17> palette{};
  pc::bios::readAllPalette(palette);
  EXPECT_EQ(palette[4], 0x12);
  pc::bios::selectActivePage(1);
  EXPECT_EQ(pc::peekByte(0x40, 0x62), 1);
  pc::bios::setVideoMode(0x03);
  EXPECT_EQ(pc::textMemory(0xB800).size(), 32768u);
  EXPECT_EQ(pc::peekWord(0x40, 0x63), 0x3D4);
  pc::attachMachine(nullptr);
}

}   // namespace
