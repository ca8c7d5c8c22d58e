// The editor's texts: an HP48 string object in a transfer file, or a plain file of bytes.
//
// A text is a buffer of bytes of which the first length are in use; the readers take the whole
// buffer (the editor's holds 30000 bytes), so the buffer's size is the longest text they make.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "hp48/load_status.h"

namespace hp48 {

// Replaces the text with the file's: success, fileError or noStringObject. A transfer file gives
// a space followed by every byte after the string's length field; any other file is taken as it
// is. At most the first bytes.size() bytes of a file count. A failed load leaves the length
// unchanged (the bytes of the buffer may already hold the file's).
[[nodiscard]] LoadStatus loadText(std::string_view name, std::span<uint8_t> bytes,
                                  int16_t& length);
// The same reading, the file's text going in at position offset (0 to length; the file menu
// appends at length) and the text after it moving up. textTooLong when length plus the file's
// size (counted up to bytes.size()) passes bytes.size(); then, as on every failure, the text is
// unchanged.
[[nodiscard]] LoadStatus includeText(std::string_view name, std::span<uint8_t> bytes,
                                     int16_t& length, int16_t offset);
// Appends at length.
[[nodiscard]] LoadStatus includeText(std::string_view name, std::span<uint8_t> bytes,
                                     int16_t& length);
// Writes the first length bytes as a plain file, keeping the old file until the new one is
// complete.
[[nodiscard]] bool saveText(std::string_view name, std::span<const uint8_t> bytes,
                            int16_t length);

}  // namespace hp48
