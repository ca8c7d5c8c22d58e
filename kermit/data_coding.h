// The bytes of a file (or a name) in the data fields of packets, and back. Each byte becomes one
// unit of printable characters:
//   [REPT count] [QBIN] [QCTL] character
// A control character (0-31, 127, and the same with the eighth bit) travels as QCTL and its
// printable partner; a prefix character itself as QCTL and the character. With 8th-bit prefixing
// (needed when the line has parity) a byte with the eighth bit travels as QBIN and its low seven
// bits; with repeat counts, a run of 3 to 94 equal bytes as REPT, the count and the byte once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kermit {

struct Prefixes {
  uint8_t control = '#';
  uint8_t eighthBit = 0;   // 0: bytes keep their eighth bit
  uint8_t repeat = 0;      // 0: no repeat counts
};

// Appends to field the units of as many bytes from the start of bytes as fit in capacity
// characters, never cutting a unit; returns how many bytes went in.
size_t encodeData(std::span<const uint8_t> bytes, const Prefixes& prefixes, size_t capacity,
                  std::vector<uint8_t>& field);

// Appends the bytes that field stands for. False when a prefix or a count ends the field
// unfinished, or a count is below 1: the field was not made by an encoder.
[[nodiscard]]
bool decodeData(std::span<const uint8_t> field, const Prefixes& prefixes,
                std::vector<uint8_t>& bytes);

}  // namespace kermit
