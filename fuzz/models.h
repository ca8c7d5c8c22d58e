// The file formats as the readers are meant to take them, written out plainly from their
// description, to check the readers' results against.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fuzz::model {

inline bool startsWithSignature(std::span<const uint8_t> b) {
  static constexpr uint8_t signature[] = {'H', 'P', 'H', 'P', '4', '8'};
  return b.size() >= 6 && std::equal(signature, signature + 6, b.begin());
}

// The text a text reader takes from the bytes it read: the bytes of a plain file; for a transfer
// file a space and every byte from the fifth after the first 2C 2A pair at offset 6 or later;
// nothing for a transfer file without that pair.
inline std::optional<std::vector<uint8_t>> textOf(std::span<const uint8_t> read) {
  if (!startsWithSignature(read)) return std::vector<uint8_t>(read.begin(), read.end());
  for (size_t p = 6; p + 1 < read.size(); ++p) {
    if (read[p] != 0x2C || read[p + 1] != 0x2A) continue;
    std::vector<uint8_t> text{' '};
    if (p + 5 < read.size()) text.insert(text.end(), read.begin() + p + 5, read.end());
    return text;
  }
  return std::nullopt;
}

struct FontCheck {
  uint8_t status = 0;   // LoadStatus
  int dataOffset = 0;
  int height = 0;
};

// A font file's test, on the first 2066 bytes: the signature (2), the first 1E 2B pair from
// offset 6 to 2064 (3), a first dimension of 2048 and a second of 1 to 8, and all 2048 row
// bytes within the bytes read (4).
inline FontCheck checkFont(std::span<const uint8_t> file) {
  const std::span<const uint8_t> b = file.first(std::min<size_t>(file.size(), 2066));
  if (!startsWithSignature(b)) return {2};
  size_t p = 6;
  while (p <= 2064 && p + 1 < b.size() && !(b[p] == 0x1E && b[p + 1] == 0x2B)) ++p;
  if (p > 2064 || p + 1 >= b.size()) return {3};
  if (p + 10 > b.size()) return {4};
  const bool first2048 = b[p + 5] == 0x00 && b[p + 6] == 0x08 && (b[p + 7] & 0x0F) == 0;
  const int height = b[p + 7] >> 4;
  const bool secondSmall = b[p + 8] == 0 && b[p + 9] == 0 && height >= 1 && height <= 8;
  if (!first2048 || !secondSmall || p + 10 + 2048 > b.size()) return {4};
  return {0, static_cast<int>(p + 10), height};
}

inline uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1 << i)) r = static_cast<uint8_t>(r | (0x80 >> i));
  return r;
}

}  // namespace fuzz::model
