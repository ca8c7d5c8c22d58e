// The calculator's ASCII transfer file of a string: the header "%%HP: T(m)A(R)F(.);", then the
// string in double quotes. The translate mode m says what travels other than as itself:
//   T(0) nothing; T(1) LF as CR LF; T(2) also codes 128 to 159 as their backslash codes;
//   T(3) also codes 160 to 255.
// In every mode a backslash travels as \\ and a double quote as \", and \nnn (three decimal
// digits, up to 255) is read as that code, so that what a mode writes always reads back the same.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hp48 {

constexpr std::string_view asciiSignature = "%%HP:";
constexpr int defaultTranslateMode = 3;
constexpr int maxTranslateMode = 3;

// True when the bytes begin with "%%HP:".
bool hasAsciiSignature(std::span<const uint8_t> bytes);

// The header line and the quoted string, each ended as the mode ends lines (CR LF from T(1) on,
// LF in T(0)). mode is 0 to 3.
std::vector<uint8_t> makeAsciiTransferFile(std::span<const uint8_t> text, int mode);

// The string of an ASCII transfer file, read in the mode its header gives (modeIfUnsaid when the
// header has no T field). The backslash codes of the translate column are read from T(2) on,
// all of them whatever the range the mode writes. The string ends at its last double quote
// that is not escaped: an unescaped one before it is taken as a character. False with a
// one-line reason for a bad header, no string, an unterminated one or text after it.
[[nodiscard]]
bool readAsciiTransferFile(std::span<const uint8_t> file, int modeIfUnsaid,
                           std::vector<uint8_t>& text, std::string& error);

}  // namespace hp48
