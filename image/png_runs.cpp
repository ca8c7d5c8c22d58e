// The fast PNG of a picture given as colour indices: 8-bit RGB, no row filters, one deflate block
// with the fixed codes, in which a run of one colour is a copy of the pixel before it (distance
// 3 bytes, up to 258 a copy) and everything else is a literal byte. A screen is mostly runs of
// one colour, so this is nearly all the compression it would get, for a few instructions a
// pixel, where zlib searches every byte. zlib gives the checksums.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "image/png_image.h"

namespace image {

namespace {

constexpr int pixelBytes = 3;
constexpr int minMatch = 3, maxMatch = 258;

// Bits out in deflate's order: each field from its lowest bit, the Huffman codes from their
// highest, which is why they are reversed when they are put.
struct BitWriter {
  std::vector<uint8_t>& out;
  uint64_t bits = 0;
  int count = 0;

  void put(uint32_t value, int n) {
    bits |= uint64_t{value} << count;
    count += n;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  void flush() {
    if (count > 0) out.push_back(static_cast<uint8_t>(bits));
    bits = 0;
    count = 0;
  }
};

constexpr uint32_t reversed(uint32_t code, int n) {
  uint32_t r = 0;
  for (int i = 0; i < n; ++i) r |= ((code >> i) & 1) << (n - 1 - i);
  return r;
}

// The fixed literal/length codes, reversed for the bit order: 0-143 in 8 bits from 0x30,
// 144-255 in 9 bits from 0x190, 256-279 in 7 bits from 0, 280-287 in 8 bits from 0xC0.
struct Code {
  uint16_t bits;
  uint8_t length;
};

constexpr std::array<Code, 288> makeFixedCodes() {
  std::array<Code, 288> codes{};
  for (uint32_t s = 0; s < 288; ++s) {
    const uint32_t code = s < 144   ? 0x30 + s
                          : s < 256 ? 0x190 + s - 144
                          : s < 280 ? s - 256
                                    : 0xC0 + s - 280;
    const int n = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    codes[s] = {static_cast<uint16_t>(reversed(code, n)), static_cast<uint8_t>(n)};
  }
  return codes;
}
constexpr std::array<Code, 288> fixedCodes = makeFixedCodes();

inline void putSymbol(BitWriter& w, unsigned symbol) {
  w.put(fixedCodes[symbol].bits, fixedCodes[symbol].length);
}

// Lengths 3 to 258: the code, the base length and the extra bits of each length code 257-285.
struct LengthCode {
  uint16_t symbol, base;
  uint8_t extra;
};
constexpr std::array<LengthCode, 29> lengthCodes = {{
    {257, 3, 0},   {258, 4, 0},   {259, 5, 0},   {260, 6, 0},   {261, 7, 0},   {262, 8, 0},
    {263, 9, 0},   {264, 10, 0},  {265, 11, 1},  {266, 13, 1},  {267, 15, 1},  {268, 17, 1},
    {269, 19, 2},  {270, 23, 2},  {271, 27, 2},  {272, 31, 2},  {273, 35, 3},  {274, 43, 3},
    {275, 51, 3},  {276, 59, 3},  {277, 67, 4},  {278, 83, 4},  {279, 99, 4},  {280, 115, 4},
    {281, 131, 5}, {282, 163, 5}, {283, 195, 5}, {284, 227, 5}, {285, 258, 0},
}};

// A copy of length bytes from three back: its length code and extra bits, then distance code 2
// (distance 3, no extra bits) in five bits.
void putCopy(BitWriter& w, int length) {
  size_t k = lengthCodes.size() - 1;
  while (lengthCodes[k].base > length) --k;
  const LengthCode& code = lengthCodes[k];
  putSymbol(w, code.symbol);
  if (code.extra > 0) w.put(static_cast<uint32_t>(length - code.base), code.extra);
  w.put(reversed(2, 5), 5);
}

// One row as the stream holds it (its filter byte 0, then three bytes a pixel), after the
// three bytes that came before it, which a copy may reach back into (valid of them are real).
// The bytes from at that equal those three before them, at most most of them: eight compared at
// a time.
inline int runLength(const uint8_t* at, int most) {
  int run = 0;
  while (run + 8 <= most) {
    uint64_t now, back;
    std::memcpy(&now, at + run, sizeof now);
    std::memcpy(&back, at + run - pixelBytes, sizeof back);
    if (const uint64_t differ = now ^ back; differ != 0) {
      return run + std::countr_zero(differ) / 8;   // the first byte that differs, little-endian
    }
    run += 8;
  }
  while (run < most && at[run] == at[run - pixelBytes]) ++run;
  return run;
}

void putRow(BitWriter& w, const uint8_t* bytes, int size, int valid) {
  int i = 0;
  while (i < size) {
    const bool reachesBack = i + valid >= pixelBytes;
    const int run = reachesBack ? runLength(bytes + i, std::min(maxMatch, size - i)) : 0;
    if (run >= minMatch) {
      putCopy(w, run);
      i += run;
    } else {
      putSymbol(w, bytes[i]);
      ++i;
    }
  }
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: its length, its type and data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t size) {
  putBigEndian(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
  putBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool encodePngFromIndices(int width, int height, std::span<const uint8_t> indices,
                          std::span<const uint32_t, 16> colours, std::vector<uint8_t>& png) {
  png.clear();
  if (width <= 0 || height <= 0 || width > 65536 ||
      indices.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return false;
  }
  // The zlib stream: its header (deflate, 32 KB window, fastest), one final block of fixed
  // codes, the Adler-32 of the rows.
  std::vector<uint8_t> stream = {0x78, 0x01};
  BitWriter w{stream};
  w.put(1, 1);   // the last block
  w.put(1, 2);   // fixed codes
  // Each colour's three bytes as the file holds them, with a fourth that the next pixel
  // overwrites: a pixel is one four-byte store.
  std::array<uint32_t, 16> pixelWords;
  for (size_t i = 0; i < pixelWords.size(); ++i) {
    const std::array<uint8_t, 4> bytes = {static_cast<uint8_t>(colours[i] >> 16),
                                          static_cast<uint8_t>(colours[i] >> 8),
                                          static_cast<uint8_t>(colours[i]), 0};
    std::memcpy(&pixelWords[i], bytes.data(), sizeof pixelWords[i]);
  }
  const int rowSize = 1 + pixelBytes * width;
  // Three bytes before the row, which a copy may reach back into, and one after for the last
  // pixel's fourth byte.
  std::vector<uint8_t> rows(static_cast<size_t>(pixelBytes + rowSize + 1));
  uLong adler = adler32(0, nullptr, 0);
  uint8_t seen = 0;   // every index ORed, to refuse one past 15 at the end
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows.data() + pixelBytes;
    row[0] = 0;   // no filter
    const uint8_t* p = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      seen |= p[x];
      std::memcpy(row + 1 + pixelBytes * x, &pixelWords[p[x] & 15], sizeof(uint32_t));
    }
    putRow(w, row, rowSize, y == 0 ? 0 : pixelBytes);
    adler = adler32(adler, row, static_cast<uInt>(rowSize));
    std::memcpy(rows.data(), row + rowSize - pixelBytes, pixelBytes);
  }
  if (seen > 15) return false;
  putSymbol(w, 256);   // the block's end
  w.flush();
  putBigEndian(stream, static_cast<uint32_t>(adler));

  static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.assign(std::begin(signature), std::end(signature));
  std::array<uint8_t, 13> header{};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;   // bits a channel
  header[9] = 2;   // RGB; compression, filter and interlace methods 0
  putChunk(png, "IHDR", header.data(), header.size());
  putChunk(png, "IDAT", stream.data(), stream.size());
  putChunk(png, "IEND", nullptr, 0);
  return true;
}

}  // namespace image
