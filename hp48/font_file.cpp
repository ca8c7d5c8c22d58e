#include "hp48/font_file.h"

#include <algorithm>

#include "hp48/transfer_header.h"
#include "pc/services.h"

namespace hp48 {

namespace {

constexpr int lastPrologPosition = fontFileSize - 2;  // 2064
constexpr int grobHeaderSize = 10;  // prolog, size, the two dimensions: 4 x 5 nibbles
constexpr uint32_t maxHeight = 8;

}  // namespace

LoadStatus checkFontFile(std::span<const uint8_t> read, FontCheck& check) {
  const int n = static_cast<int>(std::min<size_t>(read.size(), fontFileSize));
  read = read.first(n);
  if (!hasTransferSignature(read)) return LoadStatus::noTransferHeader;
  const int p = findProlog(read, 6, lastPrologPosition, grobPrologLow, grobPrologHigh);
  if (p < 0) return LoadStatus::noGraphicsPrologue;
  if (p + grobHeaderSize > n) return LoadStatus::wrongFontDimensions;
  const int object = 2 * p;  // nibble index of the prolog
  const uint32_t rows = readNibbles(read, object + 10, 5);
  const uint32_t height = readNibbles(read, object + 15, 5);
  if (rows != uint32_t{fontRowBytes} || height < 1 || height > maxHeight) return LoadStatus::wrongFontDimensions;
  // Every row byte must come from the file: a short file, or an object that starts after
  // byte 8 and so reaches past the 2066 bytes, is not a whole font.
  if (p + grobHeaderSize + fontRowBytes > n) return LoadStatus::wrongFontDimensions;

  check.dataOffset = static_cast<uint16_t>(p + grobHeaderSize);
  check.height = static_cast<uint16_t>(height);
  return LoadStatus::success;
}

LoadStatus readFontFile(std::string_view name, std::span<uint8_t, fontFileSize> bytes,
                        FontCheck& check) {
  namespace dos = pc::dos;
  const dos::Result opened = dos::openFile(name, 2);
  if (!opened) return LoadStatus::fileError;
  const uint16_t handle = static_cast<uint16_t>(opened.value);
  const dos::Result r = dos::readFile(handle, bytes);
  const bool closed = static_cast<bool>(dos::closeFile(handle));
  if (!r || !closed) return LoadStatus::fileError;
  const int n = static_cast<int>(std::min<uint32_t>(r.value, fontFileSize));
  std::fill(bytes.begin() + n, bytes.end(), uint8_t{0});
  return checkFontFile(std::span<const uint8_t>(bytes).first(n), check);
}

}  // namespace hp48
