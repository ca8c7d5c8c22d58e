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

// A picture of sixteen colours at most, as its pixels' indices (0 to 15, one byte each) into
// colours, written as the same 8-bit RGB PNG of its pixels, made fast rather than small: no row
// filters, and runs of one colour for all the compression, which a screen is mostly made of
// (png_runs.cpp; about ten times faster than the library at its default settings). For
// snapshots written on the way. False for an empty or inconsistent picture, or an index past 15.
[[nodiscard]]
bool encodePngFromIndices(int width, int height, std::span<const uint8_t> indices,
                      std::span<const uint32_t, 16> colours, std::vector<uint8_t>& png);

}  // namespace image
