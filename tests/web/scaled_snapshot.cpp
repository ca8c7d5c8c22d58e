// What the page's canvas must hold at a size: a script host's snapshot scaled by the window's
// rule, from the same code the window and the web host use. The browser test runs it as
//
//     scaled_snapshot SNAPSHOT.png WIDTH HEIGHT
//
// and reads WIDTH x HEIGHT pixels of R, G, B bytes, row after row, from its standard output.
#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/window_scale.h"
#include "support/png_read.h"

namespace {

bool parseSize(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 && value <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (argc != 4 || !parseSize(argv[2], width) || !parseSize(argv[3], height)) {
    std::fprintf(stderr, "usage: scaled_snapshot SNAPSHOT.png WIDTH HEIGHT\n");
    return 2;
  }
  const testsupport::Image shot = testsupport::readPng(argv[1]);
  if (shot.width <= 0) {
    std::fprintf(stderr, "scaled_snapshot: %s is no PNG that can be read\n", argv[1]);
    return 1;
  }
  const pc::Frame source{shot.width, shot.height, shot.pixels};
  pc::Frame scaled;
  host::scaleFrame(source, width, height, scaled);
  std::vector<unsigned char> rgb(scaled.pixels.size() * 3);
  for (size_t i = 0; i < scaled.pixels.size(); ++i) {
    rgb[3 * i] = static_cast<unsigned char>(scaled.pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(scaled.pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(scaled.pixels[i]);
  }
  if (std::fwrite(rgb.data(), 1, rgb.size(), stdout) != rgb.size() || std::fflush(stdout) != 0) {
    std::perror("scaled_snapshot");
    return 1;
  }
  return 0;
}
