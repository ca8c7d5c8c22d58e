// Pictures as PNG files: the encoding that the script host's snapshots and hpconv's font sheets
// and rendered texts share.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace image {

// 0x00RRGGBB pixels, row after row.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The bytes of an 8-bit RGB PNG of the pixels (width x height of them). False for an empty or
// inconsistent image, or when the encoder fails.
[[nodiscard]]
bool encodePng(int width, int height, std::span<const uint32_t> pixels, std::vector<uint8_t>& png);

}  // namespace image
