// Code page 437, the PC's character set: each byte's Unicode character, and back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

char32_t cp437ToUnicode(uint8_t byte);
std::optional<uint8_t> unicodeToCp437(char32_t c);

// Decodes one UTF-8 character at text[pos], advancing pos past it, or past the bytes read up to
// the fault of a malformed sequence (an overlong form, a surrogate half or a cut one), which
// gives nullopt.
std::optional<char32_t> decodeUtf8Checked(std::string_view text, size_t& pos);
// The same with U+FFFD for a malformed sequence.
char32_t decodeUtf8(std::string_view text, size_t& pos);
void appendUtf8(std::string& out, char32_t c);

// Whole strings. Characters without a code page 437 byte give nullopt.
std::optional<std::string> utf8ToCp437(std::string_view utf8);
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace pc
