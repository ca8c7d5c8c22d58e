// The four forms of an HP48 text that hpconv converts between:
//   binary  an HP48 binary transfer file of a string object (as the calculator's Kermit sends it)
//   ascii   an HP48 ASCII transfer file, "%%HP: T(m)A(R)F(.);" and the string in quotes
//   plain   the bytes of the text, as the text editor saves it
//   utf8    UTF-8 text through the calculator's character set
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

enum class TextForm { binary, ascii, plain, utf8 };

std::optional<TextForm> textFormNamed(std::string_view name);
std::string_view nameOf(TextForm form);

// binary for a transfer header, ascii for "%%HP:", anything else plain: UTF-8 is never guessed.
TextForm detectTextForm(std::span<const uint8_t> bytes);

struct TextOptions {
  int translateMode = 3;                // the ascii form's T(m) when writing, and when reading
                                        // a header without one
  std::optional<uint8_t> replacement;   // for UTF-8 characters without a code
};

// What a reading or writing reports beside the text.
struct TextReport {
  size_t replaced = 0;        // UTF-8 characters that became the replacement
  size_t extraBytes = 0;      // bytes after a binary file's string, not part of it
};

// The text's codes from a file's bytes in the given form; false with a one-line reason.
[[nodiscard]]
bool readText(std::span<const uint8_t> file, TextForm form, const TextOptions& options,
              std::vector<uint8_t>& codes, TextReport& report, std::string& error);

// The file's bytes of a text in the given form; false with a one-line reason (a text too long
// for a string object).
[[nodiscard]]
bool writeText(std::span<const uint8_t> codes, TextForm form, const TextOptions& options,
               std::vector<uint8_t>& file, std::string& error);

}  // namespace convert
