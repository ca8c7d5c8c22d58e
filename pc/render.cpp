#include "pc/render.h"

#include <array>
#include <span>

#include "pc/cp437.h"
#include "pc/cp437_glyphs.h"
#include "pc/machine.h"

namespace pc {

namespace {

// std::bit_cast, which the C++ library of the web build lacks.
template <class To, class From>
constexpr To bitCast(const From& from) {
  return __builtin_bit_cast(To, from);
}

constexpr int bytesPerRow = 80;
constexpr int cellWidth = 8, cellHeight = 14;

// A plane byte spread to eight bytes, one per pixel from the left, each 0 or 1: four of them
// shifted and ORed give the eight pixels' colour indices at once.
constexpr std::array<uint64_t, 256> makeSpread() {
  std::array<uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    std::array<uint8_t, 8> pixels{};
    for (unsigned k = 0; k < 8; ++k) pixels[k] = (b >> (7 - k)) & 1;
    t[b] = bitCast<uint64_t>(pixels);
  }
  return t;
}
constexpr std::array<uint64_t, 256> spread = makeSpread();

std::array<uint32_t, 16> shownColours(const Machine& m) {
  std::array<uint32_t, 16> colours{};
  const bool mono = m.video.mode == 0x07;
  for (int i = 0; i < 16; ++i)
    colours[i] = mono ? monoPaletteColour(m.ega.palette[i]) : paletteColour(m.ega.palette[i]);
  return colours;
}

// The two renderings differ only in what a pixel holds: its colour, or its colour's index.
// shown(index) gives it.
template <typename Pixel, typename Shown>
void renderGraphics(const Machine& m, int height, Pixel* pixel, Shown shown) {
  const auto& planes = m.ega.planes;
  uint16_t rowStart = egaStartAddress(m.ega);
  for (int y = 0; y < height; ++y, rowStart = static_cast<uint16_t>(rowStart + bytesPerRow)) {
    for (int xb = 0; xb < bytesPerRow; ++xb, pixel += 8) {
      const uint16_t o = static_cast<uint16_t>(rowStart + xb);   // the address counter wraps
      const uint64_t indices = spread[planes[0][o]] | spread[planes[1][o]] << 1 |
                               spread[planes[2][o]] << 2 | spread[planes[3][o]] << 3;
      const auto index = bitCast<std::array<uint8_t, 8>>(indices);
      for (int k = 0; k < 8; ++k) pixel[k] = shown(index[k]);
    }
  }
}

std::span<const uint8_t> shownTextMemory(const Machine& m) {
  if (m.video.mode == 0x07) return m.ega.monoText;
  return m.ega.colourText;
}

// The cell's character and attribute, read from the start address on (counted in words).
struct Cell {
  uint8_t character, attribute;
};
Cell textCell(const Machine& m, std::span<const uint8_t> memory, int row, int column) {
  const size_t mask = memory.size() - 1;   // both text memories are a power of two long
  const size_t at =
      (size_t{egaStartAddress(m.ega)} * 2 + size_t(row * textColumns + column) * 2) & mask;
  return {memory[at], memory[at + 1]};
}

template <typename Pixel, typename Shown>
void renderTextScreen(const Machine& m, int width, Pixel* pixels, Shown shown) {
  const std::span<const uint8_t> memory = shownTextMemory(m);
  const bool mouseShown = m.mouse.hideCount == 0;
  const int mouseColumn = m.mouse.x / 8, mouseRow = m.mouse.y / 8;
  for (int row = 0; row < textRows; ++row) {
    for (int column = 0; column < textColumns; ++column) {
      Cell cell = textCell(m, memory, row, column);
      // The driver's default text cursor: keep the character, invert both colours' low bits.
      if (mouseShown && row == mouseRow && column == mouseColumn)
        cell.attribute = (cell.attribute & 0x77) ^ 0x77;
      const Pixel ink = shown(cell.attribute & 15);
      const Pixel paper = shown(cell.attribute >> 4);
      const auto& glyph = cp437Glyphs[cell.character];
      Pixel* pixel = pixels + size_t(row * cellHeight) * width + column * cellWidth;
      for (int r = 0; r < cellHeight; ++r, pixel += width)
        for (int k = 0; k < cellWidth; ++k) pixel[k] = (glyph[r] >> (7 - k)) & 1 ? ink : paper;
    }
  }
}

// The screen's size, and whether it is a graphics one.
struct Shape {
  int width, height;
  bool graphics;
};

Shape screenShape(const Machine& m) {
  const VideoModeLayout* layout = findVideoMode(m.video.mode);
  const bool graphics = layout != nullptr && layout->graphics;
  return {640, graphics ? layout->height : textRows * cellHeight, graphics};
}

template <typename Pixel, typename Shown>
void render(const Machine& m, const Shape& shape, Pixel* pixels, Shown shown) {
  if (shape.graphics)
    renderGraphics(m, shape.height, pixels, shown);
  else
    renderTextScreen(m, shape.width, pixels, shown);
}

// One line of cells as UTF-8 without its trailing blanks; character 0 reads as a blank.
void appendLine(std::string& text, std::span<const uint8_t, textColumns> line) {
  int end = textColumns;
  while (end > 0 && (line[end - 1] == 0 || line[end - 1] == ' ')) --end;
  for (int c = 0; c < end; ++c) appendUtf8(text, line[c] == 0 ? U' ' : cp437ToUnicode(line[c]));
  text += '\n';
}

}   // namespace

uint32_t paletteColour(uint8_t value) {
  const auto level = [value](int upper, int lower) {
    return uint32_t(2 * ((value >> upper) & 1) + ((value >> lower) & 1)) * 0x55;
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

uint32_t monoPaletteColour(uint8_t value) {
  const uint32_t grey = uint32_t(2 * ((value >> 3) & 1) + ((value >> 4) & 1)) * 0x55;
  return grey << 16 | grey << 8 | grey;
}

void renderScreen(const Machine& m, Frame& out) {
  const Shape shape = screenShape(m);
  out.width = shape.width;
  out.height = shape.height;
  out.pixels.resize(size_t(out.width) * out.height);
  const std::array<uint32_t, 16> colours = shownColours(m);
  render(m, shape, out.pixels.data(), [&colours](uint8_t index) { return colours[index]; });
}

void renderIndexed(const Machine& m, IndexedFrame& out) {
  const Shape shape = screenShape(m);
  out.width = shape.width;
  out.height = shape.height;
  out.indices.resize(size_t(out.width) * out.height);
  out.colours = shownColours(m);
  render(m, shape, out.indices.data(), [](uint8_t index) { return index; });
}

std::optional<std::string> renderText(const Machine& m) {
  const VideoModeLayout* layout = findVideoMode(m.video.mode);
  const bool graphics = layout != nullptr && layout->graphics;
  if (graphics && !m.video.graphicsTextUsed) return std::nullopt;
  std::string text;
  const std::span<const uint8_t> memory = shownTextMemory(m);
  for (int row = 0; row < textRows; ++row) {
    if (graphics) {
      std::array<uint8_t, textColumns> line{};
      for (int column = 0; column < textColumns; ++column)
        line[column] = graphicsTextAt(m, row, column);
      appendLine(text, line);
      continue;
    }
    std::array<uint8_t, textColumns> line{};
    for (int column = 0; column < textColumns; ++column)
      line[column] = textCell(m, memory, row, column).character;
    appendLine(text, line);
  }
  return text;
}

}   // namespace pc
