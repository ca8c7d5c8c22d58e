// The editor's texts: an HP48 string object in a transfer file, or a plain file of bytes.
#pragma once
#include <string_view>

#include "editor/buffer/text_buffer.h"
#include "hp48/load_status.h"

namespace hp48 {

// Replaces the text with the file's (a failed load leaves the length unchanged).
LoadStatus loadText(std::string_view name, buffer::TextBuffer& text);
// Inserts the file's text at position offset.
LoadStatus includeText(std::string_view name, buffer::TextBuffer& text, int16_t offset);
// Writes the text's bytes as a plain file, keeping the old file until the new one is complete.
bool saveText(std::string_view name, const buffer::TextBuffer& text);

}  // namespace hp48
