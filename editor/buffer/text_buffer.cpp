// Line geometry by plain scans from the start of the text. The key loop asks for the cursor's
// line start and length every turn, so the LF scans take eight bytes a step: a 30000-byte text
// costs a few microseconds, whatever its line lengths.
#include "editor/buffer/text_buffer.h"

#include <bit>
#include <cstring>

namespace buffer {
namespace {

constexpr uint64_t lowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t lfBytes = 0x0A0A0A0A0A0A0A0AULL;

// One high bit per byte of the word that is an LF (exact: no borrow between bytes).
inline uint64_t lfMask(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  const uint64_t x = w ^ lfBytes;
  return ~(((x & lowBits) + lowBits) | x) & ~lowBits;
}

// LF bytes in 8 x words bytes from p, words at most 255: one counter per byte lane, so the
// lanes cannot overflow, added up at the end.
inline int countInWords(const uint8_t* p, int words) {
  uint64_t lanes = 0;
  for (int w = 0; w < words; ++w) lanes += lfMask(p + 8 * w) >> 7;
  const uint64_t pairs = (lanes & 0x00FF00FF00FF00FFULL) + ((lanes >> 8) & 0x00FF00FF00FF00FFULL);
  return static_cast<int>((pairs * 0x0001000100010001ULL) >> 48);
}

constexpr int blockWords = 32;   // 256 bytes

// Number of LF bytes among bytes[0, end).
int countLineFeeds(const uint8_t* bytes, int end) {
  int count = 0;
  int i = 0;
  for (; i + 8 * blockWords <= end; i += 8 * blockWords) {
    count += countInWords(bytes + i, blockWords);
  }
  const int words = (end - i) / 8;
  count += countInWords(bytes + i, words);
  for (i += 8 * words; i < end; ++i) count += bytes[i] == lineFeed;
  return count;
}

// Position right after the n-th LF among bytes[0, end), or end when there are fewer.
int skipLineFeeds(const uint8_t* bytes, int end, int n) {
  if (n <= 0) return 0;
  int i = 0;
  // Whole blocks that hold fewer than the LF bytes still to pass, then byte by byte.
  for (; i + 8 * blockWords <= end; i += 8 * blockWords) {
    const int inBlock = countInWords(bytes + i, blockWords);
    if (inBlock >= n) break;
    n -= inBlock;
  }
  for (; i < end; ++i) {
    if (bytes[i] == lineFeed && --n == 0) return i + 1;
  }
  return end;
}

// Position of the first LF in bytes[from, end), or end.
int findLineFeed(const uint8_t* bytes, int from, int end) {
  if (from >= end) return end;
  const void* hit = std::memchr(bytes + from, lineFeed, static_cast<size_t>(end - from));
  return hit ? static_cast<int>(static_cast<const uint8_t*>(hit) - bytes) : end;
}

// The text's end as a scan limit, whatever a damaged length field says.
inline int textEnd(const TextBuffer& text) {
  return text.length < 0 ? 0 : (text.length > textCapacity ? textCapacity : text.length);
}

}  // namespace

int16_t lastLineIndex(const TextBuffer& text) {
  return static_cast<int16_t>(countLineFeeds(text.bytes.data(), textEnd(text)));
}

int16_t lineStart(const TextBuffer& text, int16_t line) {
  return static_cast<int16_t>(skipLineFeeds(text.bytes.data(), textEnd(text), line));
}

int16_t lineLengthOf(const TextBuffer& text, int16_t line) {
  return lineLengthFrom(text, lineStart(text, line));
}

int16_t lineLengthFrom(const TextBuffer& text, int16_t start) {
  const int end = textEnd(text);
  if (start < 0 || start >= end) return 0;
  return static_cast<int16_t>(findLineFeed(text.bytes.data(), start, end) - start);
}

int16_t offsetOf(const TextBuffer& text, int16_t column, int16_t line) {
  return static_cast<int16_t>(lineStart(text, line) + column);
}

int16_t lineOfOffset(const TextBuffer& text, int16_t p) {
  const int end = textEnd(text);
  return static_cast<int16_t>(countLineFeeds(text.bytes.data(), p < end ? (p < 0 ? 0 : p) : end));
}

int16_t columnOfOffset(const TextBuffer& text, int16_t p) {
  if (p <= 0) return p;
  const int end = textEnd(text);
  int i = p < end ? p : end;
  while (i > 0 && text.bytes[i - 1] != lineFeed) --i;
  return static_cast<int16_t>(p - i);
}

int16_t trimmedLength(const TextBuffer& text, int16_t line) {
  const int end = textEnd(text);
  const int start = skipLineFeeds(text.bytes.data(), end, line);
  int last = findLineFeed(text.bytes.data(), start, end);
  // Walk back over spaces as far as the line's second byte: the first always counts.
  while (last > start + 1 && text.bytes[last - 1] == space) --last;
  return static_cast<int16_t>(last - start);
}

int16_t leadingBlanks(const TextBuffer& text, int16_t line) {
  const int end = textEnd(text);
  const int start = skipLineFeeds(text.bytes.data(), end, line);
  int i = start;
  while (i < end && text.bytes[i] == space) ++i;
  return static_cast<int16_t>(i - start);
}

bool openGap(TextBuffer& text, int16_t p, int16_t n) {
  if (n < 0 || p < 0 || p > text.length || text.length < 0) return false;
  if (n > textCapacity - text.length) return false;
  if (n == 0) return true;
  uint8_t* bytes = text.bytes.data();
  std::memmove(bytes + p + n, bytes + p, static_cast<size_t>(text.length - p));
  std::memset(bytes + p, space, static_cast<size_t>(n));
  text.length = static_cast<int16_t>(text.length + n);
  return true;
}

void closeGap(TextBuffer& text, int16_t p, int16_t n) {
  if (n <= 0 || n > p) return;
  const int end = textEnd(text);
  if (p < end) {
    uint8_t* bytes = text.bytes.data();
    std::memmove(bytes + p - n, bytes + p, static_cast<size_t>(end - p));
  }
  text.length = static_cast<int16_t>(text.length > n ? text.length - n : 0);
}

}  // namespace buffer
