#include "host/snapshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "pc/machine.h"
#include "pc/render.h"

namespace host {

namespace {

std::string joinPath(std::string_view directory, std::string_view file) {
  std::string path(directory.empty() ? "." : directory);
  if (path.back() != '/') path.push_back('/');
  path.append(file);
  return path;
}

// libpng reports failures by longjmp; nothing with a destructor lives in this frame.
bool encodePng(std::FILE* file, int width, int height, const uint8_t* rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, std::span<const uint32_t> pixels,
              std::string& error) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    error = path + ": no image to write";
    return false;
  }
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool encoded = encodePng(file, width, height, rgb.data());
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) {
    error = path + ": cannot write the PNG";
    return false;
  }
  return true;
}

bool writeSnapshot(const pc::Machine& m, std::string_view directory, std::string_view name,
                   std::string& error) {
  if (!directory.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(directory), ec);   // as mkdir -p
  }
  pc::Frame frame;
  pc::renderScreen(m, frame);
  if (!writePng(joinPath(directory, std::string(name) + ".png"), frame.width, frame.height,
                frame.pixels, error)) {
    return false;
  }
  const std::optional<std::string> text = pc::renderText(m);
  if (!text) return true;
  const std::string path = joinPath(directory, std::string(name) + ".txt");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text->data(), 1, text->size(), file) == text->size();
  if (std::fclose(file) != 0 || !written) {
    error = path + ": cannot write the text";
    return false;
  }
  return true;
}

}  // namespace host
