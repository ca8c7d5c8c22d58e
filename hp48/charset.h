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

// The code that shows this character: LF for '\n', nothing for the other control codes' square
// or a character the calculator lacks. Code 129 is reached only through its combining pair.
std::optional<uint8_t> hpCodeOf(char32_t unicode);

}  // namespace hp48
