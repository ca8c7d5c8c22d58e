#include <algorithm>

#include "hp48/font_file.h"
#include "hp48/hp_font.h"
#include "hp48/safe_save.h"
#include "hp48/transfer_header.h"

namespace hp48 {

namespace {

// Prolog, size 4111, first dimension 2048, second dimension 8, as the file orders them.
constexpr std::array<uint8_t, 10> newGrobHeader = {0x1E, 0x2B, 0xF0, 0x00, 0x01,
                                                   0x00, 0x08, 0x80, 0x00, 0x00};

}  // namespace

LoadStatus readFontImage(std::string_view name, FontImage& image) {
  FontCheck check;
  const LoadStatus status = readFontFile(name, image.bytes, check);
  if (status != LoadStatus::success) return status;
  image.dataOffset = check.dataOffset;
  image.height = check.height;
  return status;
}

bool writeFontImage(std::string_view name, const FontImage& image) {
  return saveFileSafely(name, {std::span<const uint8_t>(image.bytes)}) == 0;
}

void newFontImage(FontImage& image) {
  std::copy(transferHeader.begin(), transferHeader.end(), image.bytes.begin());
  std::copy(newGrobHeader.begin(), newGrobHeader.end(), image.bytes.begin() + transferHeaderSize);
  std::fill(image.bytes.begin() + fontDataOffset, image.bytes.end(), uint8_t{0});
  image.dataOffset = fontDataOffset;
  image.height = 8;
}

void setFontHeight(FontImage& image, uint16_t height) {
  // The byte holding the first dimension's top nibble (0) and the second's lowest nibble.
  image.height = height;
  image.bytes[image.dataOffset - 3] = static_cast<uint8_t>(height << 4);
}

}  // namespace hp48
