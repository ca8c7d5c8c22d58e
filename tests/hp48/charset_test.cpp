// The calculator's character table: every character finds its own code again, and a few codes
// the demo texts and the generated fonts rely on.
#include "hp48/charset.h"
#include "hp48/pc_charset.h"

#include <gtest/gtest.h>

namespace {

TEST(Charset, EachCharacterMapsBackToItsCode) {
  for (int code = 31; code < 256; ++code) {
    const hp48::HpCharacter& c = hp48::hpCharacter(static_cast<uint8_t>(code));
    if (c.combining != 0) continue;
    EXPECT_EQ(hp48::hpCodeOf(c.unicode), code) << "code " << code;
  }
}

TEST(Charset, KnownCodes) {
  const std::pair<int, char32_t> table[] = {{'A', U'A'}, {127, U'▒'}, {128, U'∠'}, {135, U'π'},
                                            {141, U'→'}, {171, U'«'}, {187, U'»'}, {201, U'É'},
                                            {233, U'é'}, {223, U'ß'}, {247, U'÷'}};
  for (const auto& [code, unicode] : table) {
    EXPECT_EQ(hp48::hpCharacter(static_cast<uint8_t>(code)).unicode, unicode) << code;
  }
  EXPECT_EQ(hp48::hpCharacter(129).unicode, U'x');
  EXPECT_EQ(hp48::hpCharacter(129).combining, U'\u0305');
  EXPECT_EQ(hp48::hpCharacter(135).translate, "\\pi");
  EXPECT_EQ(hp48::hpCharacter(65).translate, "");
  EXPECT_EQ(hp48::hpCodeOf(U'\n'), 10);
  EXPECT_EQ(hp48::hpCodeOf(U'▪'), std::nullopt);  // the control codes' square
  EXPECT_EQ(hp48::hpCodeOf(U'β'), std::nullopt);
}

// What UTF-8 texts and BDF glyph names go through: each code's Unicode form finds the code
// again, the control codes included, and the other forms that published tables give are read.
TEST(Charset, UnicodeFormsAndTheirVariants) {
  for (int code = 0; code < 256; ++code) {
    const hp48::UnicodeForm form = hp48::unicodeFormOf(static_cast<uint8_t>(code));
    const std::optional<uint8_t> back = form.combining != 0
                                            ? hp48::hpCodeOfPair(form.unicode, form.combining)
                                            : hp48::hpCodeOf(form.unicode);
    EXPECT_EQ(back, code) << "code " << code;
  }
  EXPECT_EQ(hp48::unicodeFormOf(9).unicode, U'\t');
  EXPECT_EQ(hp48::unicodeFormOf(31).unicode, U'…');
  EXPECT_EQ(hp48::hpCodeOf(U'\u001F'), std::nullopt);
  EXPECT_EQ(hp48::hpCodeOf(U'∡'), 128);
  EXPECT_EQ(hp48::hpCodeOf(U'∟'), 128);
  EXPECT_EQ(hp48::hpCodeOfPair(U'x', U'\u0304'), 129);
  EXPECT_EQ(hp48::hpCodeOfPair(U'x', 0), std::nullopt);
  EXPECT_EQ(hp48::hpCodeOfPair(U'y', U'\u0305'), std::nullopt);
}

TEST(Charset, BackslashCodes) {
  EXPECT_EQ(hp48::hpCodeOfTranslate("\\pi"), 135);
  EXPECT_EQ(hp48::hpCodeOfTranslate("\\\\"), 92);
  EXPECT_EQ(hp48::hpCodeOfTranslate("\\<<"), 171);
  EXPECT_EQ(hp48::hpCodeOfTranslate("\\160"), 160);
  EXPECT_EQ(hp48::hpCodeOfTranslate("\\zz"), std::nullopt);
  EXPECT_EQ(hp48::hpCodeOfTranslate(""), std::nullopt);
}

}  // namespace

namespace {

// What the PC's keyboard types (code page 437 bytes) becomes in a text.
TEST(PcCharset, TypedLettersBecomeTheCalculatorsCodes) {
  const std::pair<int, int> table[] = {
      {'a', 'a'}, {'~', '~'}, {' ', ' '},                    // ASCII stays
      {130, 233}, {138, 232}, {135, 231}, {133, 224},        // é è ç à
      {151, 249}, {136, 234}, {148, 246}, {225, 223},        // ù ê ö ß
      {144, 201}, {128, 199}, {227, 135}, {228, 133},        // É Ç π Σ
      {251, 131}, {174, 171}, {175, 187}, {177, 127},        // √ « » ▒
      {178, 178}, {201, 201}, {127, 127},    // ▓ ╔ ⌂: the calculator lacks them
      {9, 9}, {13, 13}, {27, 27},                            // keys, not characters
  };
  for (const auto& [pc, hp] : table) {
    EXPECT_EQ(hp48::hpCodeOfPcCharacter(static_cast<uint8_t>(pc)), hp) << "byte " << pc;
  }
}

}  // namespace
