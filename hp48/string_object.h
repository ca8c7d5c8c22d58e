// An HP48 string object in a binary transfer file, read and written exactly: the characters that
// its length field counts, with nothing added. (The editor's own reader, in text_file.h, takes
// every byte after the length field and puts a space in front.)
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hp48 {

// The length field has 20 bits and counts itself (5 nibbles) and two nibbles a character.
constexpr uint32_t maxStringCharacters = (0xFFFFF - 5) / 2;

// "HPHP48-M", the string prolog, the length field 5 + 2n and the n characters. The caller keeps
// n within maxStringCharacters.
std::vector<uint8_t> makeStringTransferFile(std::span<const uint8_t> characters);

// The characters of a transfer file whose object, at byte 8, is a string. False with a one-line
// reason for a file without the header, another object, a length field that counts no whole
// characters, or a file that ends before the characters it counts. Bytes after the string are
// not part of it; extraBytes tells how many there were.
[[nodiscard]]
bool readStringTransferFile(std::span<const uint8_t> file, std::vector<uint8_t>& characters,
                            size_t& extraBytes, std::string& error);

}  // namespace hp48
