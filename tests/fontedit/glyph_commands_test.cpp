// The glyph commands: the editing grid (SPACE, DEL, "*", ENTER, ESC, the cursor), copy and
// exchange, the heights and the new font. The font loaded is the pattern font, the only file.
#include <gtest/gtest.h>

#include "fontedit_fixture.h"

namespace {

using namespace fetest;

class GlyphCommandsTest : public FonteditTest {
 protected:
  std::string original;

  void useFont(int height) {
    original = fontFile(height);
    dir.write("work/A.GRB", original);
  }
  // Every table row of the snapshot against a font file's rows.
  void expectTable(const testsupport::Image& image, const std::string& file) {
    for (int code = 0; code < 256; ++code)
      for (int r = 0; r < 8; ++r)
        ASSERT_EQ(tableRow(image, code, r), fileRowOf(file, code, r)) << code << " row " << r;
  }
};

std::string withRow(std::string file, int code, int r, uint8_t screenBits) {
  file[18 + 8 * code + r] = static_cast<char>(hp48::reverseBits(screenBits));
  return file;
}

TEST_F(GlyphCommandsTest, SpaceTwiceRestoresThePointAndDelThenEscRestoresTheGlyph) {
  useFont(8);
  run(loadFile(0) + selectCode(65) + "<e> <Space> <snap once> <Space> <snap twice> <Enter> " +
      saveAs("TWICE.GRB") + "<e> <Del> <snap deleted> <Esc> <snap escaped> " +
      saveAs("ESC.GRB") + quit);
  const uint8_t row2 = patternRow(65, 2);
  const testsupport::Image once = shot("once");
  EXPECT_EQ(tableRow(once, 65, 2), row2 ^ 0x20);   // column 2 of row 2, under the cursor
  EXPECT_EQ(gridCellSet(once, 2, 2), (row2 & 0x20) == 0);
  EXPECT_EQ(tableRow(shot("twice"), 65, 2), row2);
  EXPECT_TRUE(sameBytes(work("TWICE.GRB"), original));

  const testsupport::Image deleted = shot("deleted");
  for (int r = 0; r < 8; ++r) EXPECT_EQ(tableRow(deleted, 65, r), 0);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(gridCellSet(deleted, c, r));
  expectTable(shot("escaped"), original);
  EXPECT_TRUE(gridCellSet(shot("escaped"), 0, 0) == ((patternRow(65, 0) & 0x80) != 0));
  EXPECT_TRUE(sameBytes(work("ESC.GRB"), original));
}

TEST_F(GlyphCommandsTest, TheCursorStartsOnTheThirdCellEachTimeAndWrapsInTheGrid) {
  useFont(6);
  run(loadFile(0) + "<e> <snap start> " + repeat("<Right>", 4) + "<snap right> <Left> " +
      "<snap left> " + repeat("<Up>", 3) + "<snap up> <Down> <snap down> <Space> <Enter> " +
      "<e> <snap again> <Esc> " + saveAs("B.GRB") + quit);
  const std::pair<const char*, std::pair<int, int>> places[] = {
      {"start", {2, 2}}, {"right", {0, 2}}, {"left", {5, 2}},
      {"up", {5, 5}},    {"down", {5, 0}},  {"again", {2, 2}}};
  for (const auto& [name, place] : places) {
    SCOPED_TRACE(name);
    const testsupport::Image image = shot(name);
    EXPECT_TRUE(gridCursorAt(image, place.first, place.second));
    int cursors = 0;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) cursors += gridCursorAt(image, c, r);
    EXPECT_EQ(cursors, 1);
  }
  // SPACE at the last place changed column 5 of row 0 of glyph 0, and nothing else.
  EXPECT_TRUE(sameBytes(work("B.GRB"), withRow(original, 0, 0, patternRow(0, 0) ^ 0x04)));
}

TEST_F(GlyphCommandsTest, StarRestoresTheLastLoadSaveOrNewFontNotTheGlyphAtE) {
  useFont(8);
  const uint8_t row2 = patternRow(65, 2);
  run(loadFile(0) + selectCode(65) + "<e> <Space> <Enter> " +
      // Another change, then "*": both go, back to the glyph as loaded; ESC then returns to
      // the glyph as it was at E.
      "<e> <Right> <Space> \"*\" <snap star> <Esc> <snap escaped> " +
      // Saved: the save is the point "*" returns to now.
      saveAs("S.GRB") + "<e> <Del> \"*\" <snap saved> <Enter> " +
      // A new font: "*" brings back the empty glyph.
      "<n> <e> <Space> \"*\" <snap new> <Enter> " + quit);
  const testsupport::Image star = shot("star");
  EXPECT_EQ(tableRow(star, 65, 2), row2);
  EXPECT_TRUE(gridCursorAt(star, 3, 2));   // the editing goes on where the cursor was
  EXPECT_EQ(tableRow(shot("escaped"), 65, 2), row2 ^ 0x20);
  EXPECT_EQ(tableRow(shot("saved"), 65, 2), row2 ^ 0x20);
  EXPECT_TRUE(sameBytes(work("S.GRB"), withRow(original, 65, 2, row2 ^ 0x20)));
  EXPECT_EQ(tableRow(shot("new"), 65, 2), 0);
}

TEST_F(GlyphCommandsTest, CopyPutsTheSourceOnTheChosenGlyphAndKeepsTheSelectionThere) {
  useFont(8);
  run(loadFile(0) + selectCode(65) + "<c> <snap asked> <Right> <snap moved> <Enter> " +
      "<snap copied> " + saveAs("C.GRB") +
      // Onto itself, and ESC after a move: nothing changes; the selection stays where it went.
      "<c> <Enter> <x> <Enter> <c> <Down> <Esc> <snap cancelled> " + saveAs("SAME.GRB") + quit);
  const auto asked = lines("asked");
  EXPECT_EQ(asked[20], "Caractère source:   ASCII:065");
  EXPECT_EQ(asked[22], "Copier vers quel caractère ? (ENTER pour valider - ESC pour annuler)");
  const auto moved = lines("moved");
  EXPECT_EQ(moved[1], std::string(51, ' ') + "ASCII:081");
  EXPECT_EQ(moved[22], asked[22]);   // the prompt stays while the target moves
  const testsupport::Image copied = shot("copied");
  EXPECT_TRUE(frameAround(copied, 81));
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(tableRow(copied, 81, r), patternRow(65, r));
    EXPECT_EQ(tableRow(copied, 65, r), patternRow(65, r));
  }
  // The grid shows the target, now the source's glyph.
  for (int c = 0; c < 8; ++c)
    EXPECT_EQ(gridCellSet(copied, c, 0), (patternRow(65, 0) & (0x80 >> c)) != 0);
  EXPECT_EQ(lines("copied")[18].substr(0, 4), "PAVE");
  std::string expected = original;
  for (int r = 0; r < 8; ++r) expected = withRow(expected, 81, r, patternRow(65, r));
  EXPECT_TRUE(sameBytes(work("C.GRB"), expected));
  EXPECT_TRUE(sameBytes(work("SAME.GRB"), expected));
  EXPECT_TRUE(frameAround(shot("cancelled"), 82));
}

TEST_F(GlyphCommandsTest, ExchangeSwapsAllEightRowsBeyondTheHeightToo) {
  useFont(6);
  run(loadFile(0) + selectCode(65) + "<x> <snap asked> <Down> <Enter> <snap swapped> " +
      saveAs("X.GRB") + quit);
  EXPECT_EQ(lines("asked")[22],
            "Echanger avec quel caractère ? (ENTER pour valider - ESC pour annuler)");
  std::string expected = original;
  for (int r = 0; r < 8; ++r) {
    expected = withRow(expected, 66, r, patternRow(65, r));
    expected = withRow(expected, 65, r, patternRow(66, r));
  }
  EXPECT_TRUE(sameBytes(work("X.GRB"), expected));
  expectTable(shot("swapped"), expected);
}

TEST_F(GlyphCommandsTest, HeightsChangeTheFrameAndTheFileFieldButNotTheGlyphs) {
  useFont(8);
  run(loadFile(0) + "<snap eight> <8> <snap still> " + saveAs("H8.GRB") +
      "<6> <snap six> <e> \"*\" <Enter> " + saveAs("H6.GRB") + quit);
  // 8 on a font of height 8 does nothing at all.
  EXPECT_EQ(shot("still").pixels, shot("eight").pixels);
  EXPECT_TRUE(sameBytes(work("H8.GRB"), original));
  // "*" after the height change restores rows, never the old height.
  std::string six = original;
  six[15] = 0x60;
  EXPECT_TRUE(sameBytes(work("H6.GRB"), six));
  const testsupport::Image image = shot("six");
  expectTable(image, original);
  EXPECT_TRUE(isWhite(image, 480, 144));    // bottom right corner of the 6 x 6 grid
  EXPECT_FALSE(isWhite(image, 481, 144));
  EXPECT_FALSE(isWhite(image, 384, 176));
}

TEST_F(GlyphCommandsTest, NewFontRightAfterALoadGivesTheEmptyFontWithoutAsking) {
  useFont(6);
  run(loadFile(0) + selectCode(65) + "<n> <snap new> " + saveAs("N.GRB") + quit);
  const testsupport::Image image = shot("new");
  for (int code = 0; code < 256; ++code)
    for (int r = 0; r < 8; ++r) ASSERT_EQ(tableRow(image, code, r), 0) << code;
  EXPECT_TRUE(frameAround(image, 65));
  EXPECT_EQ(lines("new")[1], std::string(51, ' ') + "ASCII:065");
  EXPECT_TRUE(isWhite(image, 512, 176));   // height 8 again
  EXPECT_TRUE(sameBytes(work("N.GRB"), emptyFontFile()));
}

// Heights 1 to 5 load: the grid and its frame are cut like the others, and the cursor starts
// inside a grid smaller than three cells.
TEST_F(GlyphCommandsTest, LowFontsGetAGridOfTheirHeight) {
  for (const int h : {1, 3, 5}) {
    SCOPED_TRACE(h);
    useFont(h);
    run(loadFile(0) + "<snap loaded> <e> <snap editing> <Space> <Enter> " + saveAs("L.GRB") +
        quit);
    const testsupport::Image image = shot("loaded");
    const int last = 48 + 16 * h, right = 384 + 16 * h;
    EXPECT_TRUE(isWhite(image, right, last));
    EXPECT_FALSE(isWhite(image, right + 1, last));
    EXPECT_FALSE(isWhite(image, right, last + 1));
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < h; ++c)
        EXPECT_EQ(gridCellSet(image, c, r), (patternRow(0, r) & (0x80 >> c)) != 0);
    // Nothing of the grid below or right of it, cells or lines.
    for (int y = last + 1; y < 184; ++y)
      for (int x = 376; x < 520; ++x) ASSERT_FALSE(isWhite(image, x, y)) << x << "," << y;
    const int start = std::min(2, h - 1);
    EXPECT_TRUE(gridCursorAt(shot("editing"), start, start));
    EXPECT_TRUE(sameBytes(work("L.GRB"),
                          withRow(original, 0, start, patternRow(0, start) ^ (0x80 >> start))));
  }
}

}  // namespace
