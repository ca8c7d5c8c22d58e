// HP48 texts as UTF-8 text files, through the calculator's character set (charset.h): each code
// is its Unicode form, and the file ends with a line feed, which in the text would start another
// line (the last line of a text has none).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hp48 {

// The UTF-8 file of a text: every code has a form, so any text reads back exactly.
std::string utf8FromHpText(std::span<const uint8_t> codes);

// The text of a UTF-8 file: a byte order mark at its start and one final line feed are not part
// of it. A character with no HP48 code becomes replacement (counted in replaced) when there is
// one; otherwise, as for malformed UTF-8, the result is false and error gives the line and the
// column (both from 1, columns counting characters) and the character.
[[nodiscard]]
bool hpTextFromUtf8(std::string_view utf8, std::optional<uint8_t> replacement,
                    std::vector<uint8_t>& codes, size_t& replaced, std::string& error);

}  // namespace hp48
