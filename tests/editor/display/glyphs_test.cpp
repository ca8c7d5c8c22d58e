#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "display_fixture.h"

namespace {

using displaytest::colourAt;
using displaytest::DisplayTest;
using displaytest::putColour;

// Ink reaching the glyph's last two bits (into the next cell), at every byte alignment a cell
// can have; h rows only, the colour in all four planes, nothing else touched.
TEST_F(DisplayTest, DrawGlyphPutsInkAtEveryAlignmentAndKeepsTheRest) {
  const uint8_t rows[8] = {0xFF, 0x81, 0xC3, 0x3C, 0x01, 0x80, 0xAA, 0x55};
  struct { uint16_t x; int16_t h; } cases[] = {
      {96, 8}, {98, 8}, {100, 8}, {102, 8}, {102, 6}, {100, 7}, {630, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " h " << c.h);
    useHeight(c.h);
    std::copy(rows, rows + 8, &font.glyphRows[8 * 200]);
    fillBackground(0, 40);
    expected = planes();
    for (int r = 0; r < c.h; ++r)
      for (int i = 0; i < 8; ++i)
        if (rows[r] & (0x80 >> i)) putColour(expected, 0, c.x + i, 12 + r, 5);
    display::currentColour = 5;
    display::drawGlyph(200, c.x, 12);
    EXPECT_TRUE(planes() == expected);
  }
}

TEST_F(DisplayTest, CellOperationsApplyTheirFunctionToTheSixByHPixels) {
  struct Case {
    const char* name;
    void (*apply)(uint16_t, uint16_t);
    int (*result)(int);
  } cases[] = {
      {"erase", display::eraseCell, [](int) { return 0; }},
      {"cursor on", display::cursorOn, [](int c) { return c | 2; }},
      {"cursor on twice",
       [](uint16_t x, uint16_t y) {
         display::cursorOn(x, y);
         display::cursorOn(x, y);
       },
       [](int c) { return c | 2; }},
      {"cursor off", display::cursorOff, [](int c) { return c & ~2; }},
  };
  for (int16_t h : {8, 6}) {
    useHeight(h);
    for (const auto& c : cases) {
      for (uint16_t x : {24, 126, 630}) {   // x mod 8 = 0, 6 and 6 at the right edge
        SCOPED_TRACE(testing::Message() << c.name << " x " << x << " h " << h);
        fillBackground(0, 40);
        expected = planes();
        for (int y = 16; y < 16 + h; ++y)
          for (int i = 0; i < 6; ++i)
            putColour(expected, 0, x + i, y, c.result(colourAt(expected, 0, x + i, y)));
        c.apply(x, 16);
        ASSERT_TRUE(planes() == expected);
      }
    }
  }
}

TEST_F(DisplayTest, CursorOffOnACellWithoutTheCursorChangesNothing) {
  setText("abc");
  display::drawTextLines(0, 0, 1);
  display::drawVerticalLine(display::marginX, display::marginColour);
  expected = planes();
  display::cursorOff(6, 0);
  EXPECT_TRUE(planes() == expected);
  display::cursorOn(126, 0);
  display::cursorOff(126, 0);
  EXPECT_TRUE(planes() == expected);
}

TEST_F(DisplayTest, LongLineIsCutAtColumn105AndTheNextLineStartsBelow) {
  std::string line;
  for (int i = 0; i < 110; ++i) line.push_back(static_cast<char>('A' + i % 26));
  setText(line + "\nxy\n\nend");
  display::drawTextLines(0, 0, 5);
  EXPECT_EQ(rowText(0), line.substr(0, 105) + " ");
  EXPECT_EQ(rowText(1), "xy" + std::string(104, ' '));
  EXPECT_EQ(rowText(2), std::string(106, ' '));
  EXPECT_EQ(rowText(3), "end" + std::string(103, ' '));
}

TEST_F(DisplayTest, ControlBytesOtherThanLineFeedAreGlyphs) {
  setText(std::string("\t\r\0\x1b\xff|", 6));
  display::drawTextLines(0, 0, 1);
  EXPECT_EQ(rowText(0), std::string("\t\r\0\x1b\xff|", 6) + std::string(100, ' '));
}

// The text ends inside the range: the rest of the area keeps what was laid down before.
TEST_F(DisplayTest, TextEndingMidRangeLeavesTheBackground) {
  fillBackground(0, 200);
  for (int y = 8; y < 32; ++y)
    for (int x = 0; x < 640; ++x) putColour(planes(), 0, x, y, 0);
  setText("one\ntwo\n");
  expected = planes();
  display::drawTextLines(1 * 8 * 80, 0, 20);   // from screen row 1 on
  EXPECT_EQ(rowText(1), "one" + std::string(103, ' '));
  EXPECT_EQ(rowText(2), "two" + std::string(103, ' '));
  EXPECT_EQ(rowText(3), std::string(106, ' '));   // the empty line after the last LF
  for (int p = 0; p < 4; ++p) {
    for (int i = 32 * 80; i < 64000; ++i) ASSERT_EQ(planes()[p][i], expected[p][i]) << i;
    for (int i = 0; i < 8 * 80; ++i) ASSERT_EQ(planes()[p][i], expected[p][i]) << i;
  }
}

TEST_F(DisplayTest, DrawingStartsAtFirstLineAndAtTheDestinationRow) {
  setText("l0\nl1\nl2\nl3\nl4");
  display::drawTextLines(5 * 8 * 80, 2, 2);
  EXPECT_EQ(rowText(5).substr(0, 3), "l2 ");
  EXPECT_EQ(rowText(6).substr(0, 3), "l3 ");
  for (int row : {0, 4, 7}) EXPECT_EQ(rowText(row), std::string(106, ' ')) << row;
}

// h = 6 fits 30 lines in the 184 rows, h = 7 fits 26 and leaves rows 182-183; glyph rows from h
// on are never drawn (the test font's rows 6 and 7 would show in the next line).
TEST_F(DisplayTest, LineLayoutFollowsTheFontHeight) {
  struct { int16_t h; uint16_t lines; int firstFreeRow; } cases[] = {
      {6, 30, 180}, {7, 26, 182}, {8, 23, 184}};
  std::string s;
  for (int i = 0; i < 40; ++i) s += "L" + std::string(1, static_cast<char>('0' + i % 10)) + "\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.h);
    useHeight(c.h);
    display::setGraphicsMode();
    setText(s);
    display::drawTextLines(0, 0, c.lines);
    for (int n = 0; n < c.lines; ++n) {
      const std::string shown = {'L', static_cast<char>('0' + n % 10), ' '};
      ASSERT_EQ(rowText(n).substr(0, 3), shown) << "line " << n;
    }
    for (int y = c.firstFreeRow; y < 200; ++y)
      for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
  }
}

// Highlight bit 8 of each pixel of rows sr..er: set from (sc, sr) up to (ec, er) in reading order,
// cleared elsewhere on those rows whatever it held; pixels 636-639 belong to every row but an end
// row that stops before column 106. The other bits, and the other rows, are not touched.
TEST_F(DisplayTest, HighlightBlockCoversExactlyTheBlock) {
  struct { uint16_t sc, sr, ec, er; int16_t h; } cases[] = {
      {3, 2, 7, 2, 8}, {3, 2, 106, 4, 8}, {3, 2, 106, 4, 6}, {0, 1, 0, 3, 7}, {104, 0, 2, 1, 8},
      {0, 0, 106, 0, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sc << "," << c.sr << " - " << c.ec << "," << c.er
                                    << " h " << c.h);
    useHeight(c.h);
    fillBackground(0, 200);
    expected = planes();
    for (int row = c.sr; row <= c.er; ++row) {
      for (int x = 0; x < 640; ++x) {
        const int col = x < 636 ? x / 6 : -1;
        const bool afterStart = row > c.sr || col == -1 || col >= c.sc;
        const bool beforeEnd = row < c.er || (col == -1 ? c.ec == 106 : col < c.ec);
        for (int y = row * c.h; y < (row + 1) * c.h; ++y) {
          const int old = colourAt(expected, 0, x, y);
          putColour(expected, 0, x, y, (old & 7) | (afterStart && beforeEnd ? 8 : 0));
        }
      }
    }
    display::highlightBlock(c.sc, c.sr, c.ec, c.er);
    ASSERT_TRUE(planes() == expected);
  }
}

TEST_F(DisplayTest, HighlightWithinOneRowCoversCellsThreeToSix) {
  display::highlightBlock(3, 2, 7, 2);
  for (int x = 0; x < 640; ++x) {
    EXPECT_EQ(pixel(x, 16), x >= 18 && x < 42 ? 8 : 0) << x;
    EXPECT_EQ(pixel(x, 23), x >= 18 && x < 42 ? 8 : 0) << x;
    EXPECT_EQ(pixel(x, 15), 0) << x;
    EXPECT_EQ(pixel(x, 24), 0) << x;
  }
}


// drawTextLines against glyph after glyph with drawGlyph, for a font whose ink reaches into the
// next cell so that neighbouring glyphs overlap, over a background with every colour, at every
// height a font can have.
TEST_F(DisplayTest, TextLinesGiveTheSamePixelsAsGlyphAfterGlyph) {
  for (int16_t h = 1; h <= 8; ++h) {
    SCOPED_TRACE(h);
    std::mt19937 random(7 + h);
    for (auto& row : font.glyphRows) row = static_cast<uint8_t>(random());
    font.height = h;
    const int lines = 184 / h;
    std::string s;
    for (int line = 0; line < lines; ++line) {
      const int length = line == 3 ? 120 : line == 4 ? 105 : static_cast<int>(random() % 106);
      for (int i = 0; i < length; ++i) {
        const auto b = static_cast<char>(random());
        s.push_back(b == '\n' ? '\v' : b);
      }
      s.push_back('\n');
    }
    setText(s);
    fillBackground(0, 184);
    for (int p = 0; p < 4; ++p) std::copy_n(&planes()[p][0], 14720, &planes()[p][16000]);
    display::currentColour = 6;
    display::selectDrawPage(0);
    display::drawTextLines(0, 0, static_cast<uint16_t>(lines));
    display::selectDrawPage(1);
    size_t pos = 0;
    for (uint16_t line = 0; line < lines; ++line, ++pos) {
      for (uint16_t column = 0; s[pos] != '\n'; ++column, ++pos) {
        if (column < 105) display::drawGlyph(static_cast<uint8_t>(s[pos]), column * 6, line * h);
      }
    }
    for (int p = 0; p < 4; ++p) {
      for (int i = 0; i < 14720; ++i) {
        ASSERT_EQ(planes()[p][i], planes()[p][16000 + i]) << "plane " << p << " byte " << i;
      }
    }
  }
}

// A run of glyphs against glyph after glyph, at every alignment, over a background with every
// colour: overlapping ink adds up and nothing else changes.
TEST_F(DisplayTest, AGlyphRunGivesTheSamePixelsAsGlyphAfterGlyph) {
  std::mt19937 random(11);
  for (auto& row : font.glyphRows) row = static_cast<uint8_t>(random());
  font.height = 8;
  std::vector<uint8_t> codes(98);
  for (auto& c : codes) c = static_cast<uint8_t>(random());
  for (uint16_t x : {0, 3, 6, 13}) {
    SCOPED_TRACE(x);
    fillBackground(0, 184);
    for (int p = 0; p < 4; ++p) std::copy_n(&planes()[p][0], 14720, &planes()[p][16000]);
    display::currentColour = 9;
    display::selectDrawPage(0);
    display::drawGlyphRun(codes, x, 40);
    display::selectDrawPage(1);
    for (size_t i = 0; i < codes.size(); ++i)
      display::drawGlyph(codes[i], static_cast<uint16_t>(x + 6 * i), 40);
    for (int p = 0; p < 4; ++p) {
      for (int i = 0; i < 14720; ++i) {
        ASSERT_EQ(planes()[p][i], planes()[p][16000 + i]) << "plane " << p << " byte " << i;
      }
    }
  }
}

}  // namespace
