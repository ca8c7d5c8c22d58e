// Texts for the calculator: UTF-8 turned into HP48 character codes, and the string object's
// transfer file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hpfont {

// The HP48 codes of a UTF-8 text; LF stays LF, "x" with a combining overline is code 129.
// Nothing when a character has no code (its position in error) or the UTF-8 is malformed.
std::optional<std::vector<uint8_t>> encodeHpText(std::string_view utf8, std::string& error);

// "HPHP48-M", the string prolog, the length field 5 + 2n, the n characters.
std::vector<uint8_t> makeStringTransferFile(const std::vector<uint8_t>& characters);

}  // namespace hpfont
