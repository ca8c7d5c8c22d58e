// Reading a PNG back, to check the pixels of a snapshot.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;   // 0x00RRGGBB, row-major
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The image as RGB whatever its stored form; an empty image (width 0) when the file is missing or
// not a PNG.
Image readPng(const std::string& path);

}  // namespace testsupport
