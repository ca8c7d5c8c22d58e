// State of the BIOS video service: the mode, the text pages' cursors, and the characters that
// BIOS output has put on a graphics screen (for text snapshots of mode 0x10).
#pragma once
#include <array>
#include <cstdint>

namespace pc {

struct VideoBios {
  uint8_t mode = 3;
  uint8_t activePage = 0;
  std::array<uint8_t, 8> cursorRow{}, cursorColumn{};
  // Characters written by the BIOS in a graphics mode, 80 x 25 cells; 0 where none.
  std::array<std::array<uint8_t, 80>, 25> graphicsText{};
  bool graphicsTextUsed = false;
};

}  // namespace pc
