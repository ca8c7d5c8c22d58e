// iconsgen OUTDIR: writes each program's icon as OUTDIR/NAME-SIZE.png for the sizes of the
// hicolor theme and as OUTDIR/NAME.svg, from the pixel art of icon_art.h.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "icon_art.h"

namespace {

constexpr int artSize = 16;
constexpr int sizes[] = {16, 32, 48, 64, 128, 256};

// 0 for a transparent cell.
bool colourOf(const icons::IconArt& art, char key, uint32_t& rgb) {
  for (const icons::Colour& c : art.palette) {
    if (c.key != 0 && c.key == key) {
      rgb = c.rgb;
      return true;
    }
  }
  return false;
}

bool writePng(const std::string& path, const icons::IconArt& art, int size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int scale = size / artSize;
  std::vector<png_byte> row(static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const char key = art.rows[static_cast<size_t>(y / scale)][static_cast<size_t>(x / scale)];
      uint32_t rgb = 0;
      const bool opaque = colourOf(art, key, rgb);
      png_byte* p = &row[static_cast<size_t>(x) * 4];
      p[0] = static_cast<png_byte>(rgb >> 16);
      p[1] = static_cast<png_byte>(rgb >> 8);
      p[2] = static_cast<png_byte>(rgb);
      p[3] = opaque ? 255 : 0;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool writeSvg(const std::string& path, const icons::IconArt& art) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
               "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
               artSize, artSize);
  // One rectangle per run of cells of one colour along a row.
  for (int y = 0; y < artSize; ++y) {
    const std::string_view r = art.rows[static_cast<size_t>(y)];
    for (int x = 0; x < artSize;) {
      int end = x + 1;
      while (end < artSize && r[static_cast<size_t>(end)] == r[static_cast<size_t>(x)]) ++end;
      uint32_t rgb = 0;
      if (colourOf(art, r[static_cast<size_t>(x)], rgb)) {
        std::fprintf(file, "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"/>\n",
                     x, y, end - x, rgb);
      }
      x = end;
    }
  }
  std::fputs("</svg>\n", file);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: iconsgen OUTDIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  for (const icons::IconArt* art : {&icons::tavoIcon, &icons::fonteditIcon}) {
    const std::string name(art->name);
    for (const std::string_view row : art->rows) {
      if (row.size() != artSize) {
        std::fprintf(stderr, "iconsgen: a row of %s is not %d cells wide\n", name.c_str(), artSize);
        return 1;
      }
    }
    for (const int size : sizes) {
      const std::string path = dir + "/" + name + "-" + std::to_string(size) + ".png";
      if (!writePng(path, *art, size)) {
        std::fprintf(stderr, "iconsgen: cannot write %s\n", path.c_str());
        return 1;
      }
    }
    if (!writeSvg(dir + "/" + name + ".svg", *art)) {
      std::fprintf(stderr, "iconsgen: cannot write %s.svg\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
