#include "host/window_scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace host {

namespace {

// One source pixel's share of a target pixel.
struct Share {
  int source = 0;
  uint32_t weight = 0;
};

// For each target index along one axis, the source pixels it covers and how much of each; the
// shares of every target pixel add up to total. With the source of n pixels repeated k times
// (m = n * k pixels), target pixel j spans [j * m, (j + 1) * m) in units in which a repeated
// pixel is `target` long, and source pixel s spans [s * k * target, (s + 1) * k * target).
struct AxisShares {
  int n = 0, target = 0;
  uint32_t total = 0;
  std::vector<Share> shares;    // every target pixel's, one after the other
  std::vector<size_t> first;    // target + 1 offsets into shares
};

void computeShares(AxisShares& axis, int n, int target) {
  axis.n = n;
  axis.target = target;
  const uint64_t k = static_cast<uint64_t>(std::max(1, target / n));
  const uint64_t m = static_cast<uint64_t>(n) * k;
  const uint64_t sourceLength = k * static_cast<uint64_t>(target);
  axis.total = static_cast<uint32_t>(m);
  axis.shares.clear();
  axis.first.assign(1, 0);
  for (uint64_t j = 0; j < static_cast<uint64_t>(target); ++j) {
    const uint64_t begin = j * m, end = begin + m;
    const uint64_t sources = static_cast<uint64_t>(n);
    for (uint64_t s = begin / sourceLength; s < sources && s * sourceLength < end; ++s) {
      const uint64_t overlap =
          std::min(end, (s + 1) * sourceLength) - std::max(begin, s * sourceLength);
      if (overlap > 0) axis.shares.push_back({static_cast<int>(s), static_cast<uint32_t>(overlap)});
    }
    axis.first.push_back(axis.shares.size());
  }
}

// The window keeps its size and the screen its mode for long stretches: the shares are kept
// from one frame to the next.
const AxisShares& sharesFor(AxisShares& kept, int n, int target) {
  if (kept.n != n || kept.target != target) computeShares(kept, n, target);
  return kept;
}

// source scaled into the rectangle place of out (which lies inside out).
void scaleInto(const pc::Frame& source, const PictureRect& place, pc::Frame& out) {
  if (source.width <= 0 || source.height <= 0 || place.width <= 0 || place.height <= 0) return;
  static AxisShares keptColumns, keptRows;
  const AxisShares& columns = sharesFor(keptColumns, source.width, place.width);
  const AxisShares& rows = sharesFor(keptRows, source.height, place.height);

  // Each source row across the target width first: channel sums of at most 255 x total.
  const size_t w = static_cast<size_t>(place.width);
  static std::vector<uint32_t> across;
  across.assign(static_cast<size_t>(source.height) * w * 3, 0);
  for (int sy = 0; sy < source.height; ++sy) {
    const uint32_t* line =
        &source.pixels[static_cast<size_t>(sy) * static_cast<size_t>(source.width)];
    uint32_t* sums = &across[static_cast<size_t>(sy) * w * 3];
    for (size_t x = 0; x < w; ++x) {
      for (size_t i = columns.first[x]; i < columns.first[x + 1]; ++i) {
        const Share& share = columns.shares[i];
        const uint32_t p = line[share.source];
        sums[3 * x] += ((p >> 16) & 0xFF) * share.weight;
        sums[3 * x + 1] += ((p >> 8) & 0xFF) * share.weight;
        sums[3 * x + 2] += (p & 0xFF) * share.weight;
      }
    }
  }
  // Then down the target height, rounded to the nearest level.
  const uint64_t total = static_cast<uint64_t>(columns.total) * rows.total;
  const auto level = [total](uint64_t sum) {
    return static_cast<uint32_t>((sum + total / 2) / total);
  };
  for (int y = 0; y < place.height; ++y) {
    const size_t row = static_cast<size_t>(y);
    const size_t start = (static_cast<size_t>(place.y) + row) * static_cast<size_t>(out.width);
    uint32_t* target = &out.pixels[start + static_cast<size_t>(place.x)];
    const size_t from = rows.first[row], to = rows.first[row + 1];
    for (size_t x = 0; x < w; ++x) {
      uint64_t r = 0, g = 0, b = 0;
      for (size_t i = from; i < to; ++i) {
        const Share& share = rows.shares[i];
        const uint32_t* sums = &across[(static_cast<size_t>(share.source) * w + x) * 3];
        r += static_cast<uint64_t>(sums[0]) * share.weight;
        g += static_cast<uint64_t>(sums[1]) * share.weight;
        b += static_cast<uint64_t>(sums[2]) * share.weight;
      }
      target[x] = level(r) << 16 | level(g) << 8 | level(b);
    }
  }
}

void resize(pc::Frame& frame, int width, int height) {
  frame.width = std::max(width, 0);
  frame.height = std::max(height, 0);
  frame.pixels.assign(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height), 0);
}

}  // namespace

PictureRect placePicture(int windowWidth, int windowHeight) {
  int width = windowWidth, height = windowWidth * 3 / 4;
  if (height > windowHeight) {
    height = windowHeight;
    width = windowHeight * 4 / 3;
  }
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

void scaleFrame(const pc::Frame& source, int width, int height, pc::Frame& out) {
  resize(out, width, height);
  scaleInto(source, {0, 0, out.width, out.height}, out);
}

void composeWindow(const pc::Frame& source, int windowWidth, int windowHeight, pc::Frame& out) {
  resize(out, windowWidth, windowHeight);
  scaleInto(source, placePicture(out.width, out.height), out);
}

}  // namespace host
