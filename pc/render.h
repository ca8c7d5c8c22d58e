// The screen as the monitor shows it, for both hosts: the page at the CRT controller's start
// address through the palette in the graphics modes, the text page's cells in the text modes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc {

struct Machine;

struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;   // 0x00RRGGBB, row-major
};

// 640 x 200 in mode 0x0E, 640 x 350 in mode 0x10 and in the text modes (8 x 14 cells). The
// mouse cursor shows in the text modes as an inverted cell while the driver's hide count is 0.
// out keeps its storage from one frame to the next.
void renderScreen(const Machine& m, Frame& out);

// The same screen as the indices of its colours, one byte a pixel, with the sixteen colours they
// show: renderScreen's pixels are colours[indices[i]]. A quarter of the bytes, for snapshots.
struct IndexedFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::array<uint32_t, 16> colours{};
};
void renderIndexed(const Machine& m, IndexedFrame& out);

// The 25 lines of 80 cells of a text screen, or of the characters the BIOS wrote on a graphics
// screen, as UTF-8, trailing blanks removed, each line ended by "\n". nullopt for a graphics
// screen that BIOS output never wrote on.
std::optional<std::string> renderText(const Machine& m);

// A six-bit rgbRGB palette value as 0x00RRGGBB: each colour's upper-case bit gives two thirds of
// its level and its lower-case bit one third.
uint32_t paletteColour(uint8_t value);
// The same in the monochrome mode: bit 3 is normal video, bit 4 intensity, shown as grey.
uint32_t monoPaletteColour(uint8_t value);

}   // namespace pc
