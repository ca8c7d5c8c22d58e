// The editor's texts: an HP48 string object in a transfer file, or a plain file of bytes.
#pragma once
#include <cstdint>
#include <string_view>

#include "editor/buffer/text_buffer.h"
#include "hp48/load_status.h"

namespace hp48 {

// Replaces the text with the file's: success, fileError or noStringObject. A transfer file gives
// a space followed by every byte after the string's length field; any other file is taken as it
// is. At most the first 30000 bytes of a file count. A failed load leaves the length unchanged
// (the bytes of the buffer may already hold the file's).
LoadStatus loadText(std::string_view name, buffer::TextBuffer& text);
// The same reading, the file's text going in at position offset (0 to length; the file menu
// appends at length) and the text after it moving up. textTooLong when length plus the file's
// size (counted up to 30000) passes 30000; then, as on every failure, the text is unchanged.
LoadStatus includeText(std::string_view name, buffer::TextBuffer& text, int16_t offset);
LoadStatus includeText(std::string_view name, buffer::TextBuffer& text);  // appends
// Writes the text's bytes as a plain file, keeping the old file until the new one is complete.
bool saveText(std::string_view name, const buffer::TextBuffer& text);

}  // namespace hp48
