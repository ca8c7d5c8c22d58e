// hpconv's input and output. "-" is standard input or output. Files are read from the host
// directly; they are written through the editors' safe save, on an emulated DOS whose C: is the
// file's directory, so that an old file is replaced only by a complete new one.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

// More than any HP48 text or font needs; a larger input is refused rather than read.
constexpr size_t maxInputBytes = size_t{16} << 20;

// How messages name the path: itself, or "standard input" / "standard output" for "-".
std::string shownPath(std::string_view path, bool output);

[[nodiscard]]
bool readInput(std::string_view path, std::vector<uint8_t>& bytes, std::string& error);

// An existing file is refused unless force. A name the safe save cannot reach exactly is
// refused too: one with characters outside code page 437 (the DOS names' character set), and
// one that only differs in case from an existing file, which DOS would take instead.
[[nodiscard]]
bool writeOutput(std::string_view path, std::span<const uint8_t> bytes, bool force,
                 std::string& error);

// The checks writeOutput makes of path before it writes, for a caller that must know early,
// before a file that will go there has come over a line.
[[nodiscard]]
bool checkOutputPath(std::string_view path, bool force, std::string& error);

}  // namespace convert
