// The two font readers (the editor's loadHpFont and the font editor's readFontImage) on the
// same files, and the font editor's writer, empty font and height change.
#include "hp48/hp_font.h"

#include <gtest/gtest.h>

#include "hp48_fixture.h"

namespace hp48test {
namespace {

using hp48::LoadStatus;

class FontTest : public DosTest {};

TEST(ReverseBits, MirrorsTheByte) {
  const std::pair<uint8_t, uint8_t> table[] = {{0x01, 0x80}, {0x0F, 0xF0}, {0x81, 0x81},
                                               {0x00, 0x00}, {0xFF, 0xFF}, {0x12, 0x48},
                                               {0xC4, 0x23}};
  for (const auto& [in, out] : table) EXPECT_EQ(hp48::reverseBits(in), out) << int(in);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(hp48::reverseBits(hp48::reverseBits(static_cast<uint8_t>(b))), b);
  }
}

// A font file with one field of the object changed.
Bytes fontWithDimensions(uint32_t first, uint32_t second) {
  Bytes data(2048, 0x11);
  return concat({bytesOf("HPHP48-M"), grobObject(first, second, data)});
}

Bytes withSize(Bytes file, uint32_t size) {
  hp48::writeNibbles(file, 16 + 5, 5, size);
  return file;
}

Bytes firstBytes(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }

struct ReadCase {
  const char* what;
  Bytes file;
  LoadStatus status;
  int height;      // on success
  int dataOffset;  // on success
};

std::vector<ReadCase> readCases() {
  const Bytes grobPair = {0x1E, 0x2B};
  std::vector<ReadCase> cases = {
      {"a font of height 8", plainFont(8), LoadStatus::success, 8, 18},
      {"bytes 6 and 7 are anything",
       fontFile(
           7, [](int, int) { return uint8_t{0x3C}; }, "HPHP48XY"),
       LoadStatus::success, 7, 18},
      {"object right after the signature",
       concat({bytesOf("HPHP48"), grobObject(2048, 8, Bytes(2048, 1)), Bytes(2, 0)}),
       LoadStatus::success, 8, 16},
      {"size field 0", withSize(plainFont(8), 0), LoadStatus::success, 8, 18},
      {"size field FFFFF", withSize(plainFont(8), 0xFFFFF), LoadStatus::success, 8, 18},
      {"glyph 0 inked in its top row",
       fontFile(8, [](int c, int r) { return uint8_t(c == 0 && r == 0 ? 0xFF : 0); }),
       LoadStatus::success, 8, 18},
      {"not a transfer file", concat({bytesOf("HPHP49-M"), Bytes(2058, 0)}),
       LoadStatus::noTransferHeader, 0, 0},
      {"three bytes", bytesOf("HPH"), LoadStatus::noTransferHeader, 0, 0},
      {"no prolog", concat({bytesOf("HPHP48-M"), Bytes(2058, 0x2B)}),
       LoadStatus::noGraphicsPrologue, 0, 0},
      {"a string object", concat({bytesOf("HPHP48-M"), {0x2C, 0x2A, 0x90, 0, 0}, Bytes(2053, 'A')}),
       LoadStatus::noGraphicsPrologue, 0, 0},
      {"pair only in the last two bytes read",
       concat({bytesOf("HPHP48-M"), Bytes(2056, 0), grobPair}), LoadStatus::wrongFontDimensions, 0,
       0},
      {"2047 rows", fontWithDimensions(2047, 8), LoadStatus::wrongFontDimensions, 0, 0},
      {"2049 rows", fontWithDimensions(2049, 8), LoadStatus::wrongFontDimensions, 0, 0},
      {"first dimension 10800h", fontWithDimensions(0x10800, 8), LoadStatus::wrongFontDimensions, 0,
       0},
      {"height 0", fontWithDimensions(2048, 0), LoadStatus::wrongFontDimensions, 0, 0},
      {"height 9", fontWithDimensions(2048, 9), LoadStatus::wrongFontDimensions, 0, 0},
      {"height 108h", fontWithDimensions(2048, 0x108), LoadStatus::wrongFontDimensions, 0, 0},
      {"height 10008h", fontWithDimensions(2048, 0x10008), LoadStatus::wrongFontDimensions, 0, 0},
      // The first pair decides, even when a real font follows it.
      {"a graphics object that is not a font",
       concat({bytesOf("HPHP48-M"), grobObject(131, 64, plainFont(8))}),
       LoadStatus::wrongFontDimensions, 0, 0},
      // Nothing is taken from memory the file did not fill.
      {"one byte short", firstBytes(plainFont(8), 2065), LoadStatus::wrongFontDimensions, 0, 0},
      {"ends in the dimensions", firstBytes(plainFont(8), 16), LoadStatus::wrongFontDimensions, 0,
       0},
      {"object starts at byte 9",
       concat({bytesOf("HPHP48-M?"), grobObject(2048, 8, Bytes(2048, 1))}),
       LoadStatus::wrongFontDimensions, 0, 0},
  };
  for (int h = 1; h <= 8; ++h)
    cases.push_back({"height in range", fontWithDimensions(2048, h), LoadStatus::success, h, 18});
  return cases;
}

TEST_F(FontTest, BothReadersGiveTheSameStatus) {
  for (const ReadCase& c : readCases()) {
    SCOPED_TRACE(testing::Message() << c.what << " (height " << c.height << ")");
    writeHostFile(drive / "F.GRB", c.file);

    hp48::FontImage image;
    EXPECT_EQ(hp48::readFontImage("D:\\F.GRB", image), c.status);
    hp48::HpFont font;
    std::array<uint8_t, 2048> previous;
    previous.fill(0xA5);
    font.glyphRows = previous;
    font.height = 3;
    EXPECT_EQ(hp48::loadHpFont("D:\\F.GRB", font), c.status);
    if (c.status != LoadStatus::success) {
      EXPECT_EQ(font.height, 3);  // the previous font stays whole
      EXPECT_EQ(font.glyphRows, previous);
      continue;
    }
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.dataOffset, c.dataOffset);
    const Bytes first =
        Bytes(c.file.begin(), c.file.begin() + std::min<size_t>(c.file.size(), 2066));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), image.bytes.begin())) << "image is the file";
    EXPECT_EQ(font.height, c.height);
    for (int k = 0; k < 2048; ++k) {
      ASSERT_EQ(font.glyphRows[k], hp48::reverseBits(c.file[c.dataOffset + k])) << "row byte " << k;
    }
  }
}

TEST_F(FontTest, TheEditorsFontHasBit7Leftmost) {
  writeHostFile(drive / "F.GRB", fontFile(6, [](int c, int r) {
                  const uint8_t rows[] = {0x01, 0x0F, 0x81, 0x00, 0, 0, 0, 0x3E};
                  return c == 'A' ? rows[r] : uint8_t{0};
                }));
  hp48::HpFont font;
  ASSERT_EQ(hp48::loadHpFont("D:\\F.GRB", font), LoadStatus::success);
  EXPECT_EQ(font.height, 6);
  const uint8_t* a = &font.glyphRows[8 * 'A'];
  EXPECT_EQ((std::vector<int>{a[0], a[1], a[2], a[3], a[7]}),
            (std::vector<int>{0x80, 0xF0, 0x81, 0, 0x7C}));
}

TEST_F(FontTest, ReadOnlyOrMissingFilesAreFileErrors) {
  writeHostFile(drive / "RO.GRB", plainFont(8), 0444);
  for (const char* name : {"D:\\RO.GRB", "D:\\NONE.GRB", "D:\\"}) {
    SCOPED_TRACE(name);
    hp48::FontImage image;
    hp48::HpFont font;
    EXPECT_EQ(hp48::readFontImage(name, image), LoadStatus::fileError);
    EXPECT_EQ(hp48::loadHpFont(name, font), LoadStatus::fileError);
  }
}

TEST_F(FontTest, ANewFontSavedAtOnce) {
  hp48::FontImage image;
  image.bytes.fill(0x77);
  hp48::newFontImage(image);
  EXPECT_EQ(image.dataOffset, 18);
  EXPECT_EQ(image.height, 8);
  ASSERT_TRUE(hp48::writeFontImage("D:\\NEW.GRB", image));
  const Bytes expected = concat({bytesOf("HPHP48-M"),
                                 {0x1E, 0x2B, 0xF0, 0x00, 0x01, 0x00, 0x08, 0x80, 0x00, 0x00},
                                 Bytes(2048, 0)});
  EXPECT_EQ(readHostFile(drive / "NEW.GRB"), expected);

  hp48::setFontHeight(image, 6);
  EXPECT_EQ(image.height, 6);
  ASSERT_TRUE(hp48::writeFontImage("D:\\NEW.GRB", image));
  Bytes six = expected;
  six[15] = 0x60;
  EXPECT_EQ(readHostFile(drive / "NEW.GRB"), six);

  hp48::FontImage back;
  ASSERT_EQ(hp48::readFontImage("D:\\NEW.GRB", back), LoadStatus::success);
  EXPECT_EQ(back.height, 6);
}

// What lies between the header and the object, and the size field, go back to disk unchanged;
// the height change lands on the loaded object's own dimension field.
TEST_F(FontTest, ALoadedFontIsWrittenBackAsItWas) {
  Bytes file = concat({bytesOf("HPHP48"), grobObject(2048, 8, Bytes(2048, 0x42)), bytesOf("zz")});
  hp48::writeNibbles(file, 12 + 5, 5, 0x12345);
  writeHostFile(drive / "ODD.GRB", concat({file, bytesOf("beyond 2066")}));
  hp48::FontImage image;
  ASSERT_EQ(hp48::readFontImage("D:\\ODD.GRB", image), LoadStatus::success);
  ASSERT_EQ(image.dataOffset, 16);
  ASSERT_TRUE(hp48::writeFontImage("D:\\COPY.GRB", image));
  EXPECT_EQ(readHostFile(drive / "COPY.GRB"), file);

  hp48::setFontHeight(image, 7);
  ASSERT_TRUE(hp48::writeFontImage("D:\\COPY.GRB", image));
  file[13] = 0x70;
  EXPECT_EQ(readHostFile(drive / "COPY.GRB"), file);
}

TEST_F(FontTest, AFailedWriteKeepsTheOldFont) {
  writeHostFile(drive / "F.GRB", plainFont(7));
  hp48::FontImage image;
  hp48::newFontImage(image);
  dos().shortNextWrite = 100;
  EXPECT_FALSE(hp48::writeFontImage("D:\\F.GRB", image));
  EXPECT_EQ(readHostFile(drive / "F.GRB"), plainFont(7));
  writeHostFile(drive / "RO.GRB", plainFont(7), 0444);
  EXPECT_FALSE(hp48::writeFontImage("D:\\RO.GRB", image));
  EXPECT_EQ(readHostFile(drive / "RO.GRB"), plainFont(7));
  EXPECT_FALSE(hp48::writeFontImage("D:\\", image));  // an empty name
  EXPECT_EQ(namesIn(drive), (std::vector<std::string>{"F.GRB", "RO.GRB"}));
}

}  // namespace
}  // namespace hp48test
