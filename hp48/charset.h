// The calculator's character set: the Unicode character each of the 256 codes shows, and the
// backslash code the calculator's translate mode writes for it.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace hp48 {

struct HpCharacter {
  char32_t unicode = 0;        // the character the glyph shows
  char32_t combining = 0;      // a combining mark drawn over it (code 129, x with overbar), or 0
  std::string_view translate;  // e.g. "\\pi"; empty where the character travels as itself
};

// Codes 0 to 30 except LF are control codes that the calculator draws as a small black square.
const HpCharacter& hpCharacter(uint8_t code);

// The code that shows this character, or nothing for the control codes' square and for a
// character the calculator lacks. The control characters U+0000 to U+001E are their own codes
// (LF among them), and the other forms that published tables give are taken too (for 128 the
// angles U+2221 and U+221F). Code 129 is reached only through its combining pair.
std::optional<uint8_t> hpCodeOf(char32_t unicode);
// The code of a character followed by a combining mark: 129 for x with U+0305 (or U+0304);
// nothing for other pairs and for a mark of 0.
std::optional<uint8_t> hpCodeOfPair(char32_t base, char32_t mark);
// The code a backslash code of the translate column stands for ("\\pi" gives 135).
std::optional<uint8_t> hpCodeOfTranslate(std::string_view backslashCode);

// What a code is in Unicode text: the table's character and mark, but for the control codes 0 to
// 30 the control character itself, because the square the table gives them stands for 30 codes
// and could not be read back.
struct UnicodeForm {
  char32_t unicode = 0;
  char32_t combining = 0;  // 0 for none
};
UnicodeForm unicodeFormOf(uint8_t code);

}  // namespace hp48
