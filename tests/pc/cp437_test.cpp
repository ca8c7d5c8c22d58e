// UTF-8 decoding: the well-formed sequences, and each malformed kind that the checked decoder
// refuses (and the plain one turns into U+FFFD). Code page 437 texts written in UTF-8 and
// converted at compile time.
#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, CheckedDecoding) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::optional<char32_t> expected;
  };
  const Case cases[] = {
      {"ASCII", "A", U'A'},
      {"two bytes", "\xC3\xA9", U'é'},
      {"three bytes", "\xE2\x86\x92", U'→'},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600'},
      {"the last character", "\xF4\x8F\xBF\xBF", char32_t{0x10FFFF}},
      {"a lone continuation byte", "\x80", std::nullopt},
      {"cut short", "\xE2\x86", std::nullopt},
      {"an overlong slash", "\xC0\xAF", std::nullopt},
      {"an overlong three bytes", "\xE0\x80\x80", std::nullopt},
      {"a surrogate half", "\xED\xA0\x80", std::nullopt},
      {"past Unicode", "\xF4\x90\x80\x80", std::nullopt},
      {"a five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t pos = 0;
    EXPECT_EQ(pc::decodeUtf8Checked(c.bytes, pos), c.expected);
    if (c.expected) {
      EXPECT_EQ(pos, c.bytes.size());
    }
    pos = 0;
    EXPECT_EQ(pc::decodeUtf8(c.bytes, pos), c.expected.value_or(0xFFFD));
  }
}

TEST(Cp437Text, UsesTheSameBytesAsTheRunTimeConversion) {
  constexpr auto text = pc::cp437Text("déplacer │ à ê è\r\n$");
  static_assert(text.view() == "d\x82placer \xB3 \x85 \x88 \x8A\r\n$");
  // Every character of the code page, above ASCII, converts as the run-time table has it.
  std::string all;
  for (int b = 0x80; b < 256; ++b) pc::appendUtf8(all, pc::cp437ToUnicode(static_cast<uint8_t>(b)));
  constexpr auto upper = pc::cp437Text(
      "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌"
      "█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
  ASSERT_EQ(upper.length, 128u);
  EXPECT_EQ(std::string(upper.view()), pc::utf8ToCp437(all).value());
}

}  // namespace
