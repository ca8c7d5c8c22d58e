// State of the BIOS video service: the mode, the text pages' cursors, and the characters that
// BIOS output has put on a graphics screen (for text snapshots of mode 0x10).
//
// The functions taking a Machine are the service itself; the pc::bios functions of services.h
// call them on the attached machine.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "pc/services.h"

namespace pc {

struct Machine;

struct VideoBios {
  uint8_t mode = 3;
  uint8_t activePage = 0;
  std::array<uint8_t, 8> cursorRow{}, cursorColumn{};
  // Characters written by the BIOS in a graphics mode, 80 x 25 cells; 0 where none.
  std::array<std::array<uint8_t, 80>, 25> graphicsText{};
  bool graphicsTextUsed = false;
  // Foreground colour of characters that the teletype draws in a graphics mode (DOS console
  // output passes no colour of its own): light grey, as on the PC.
  uint8_t graphicsTextColour = 7;
  bool lastModeKeptMemory = false;   // the last mode set had bit 7 set: memory not cleared
};

// What each mode is; nullptr for a mode this adapter does not offer.
struct VideoModeLayout {
  uint8_t mode;
  bool graphics;
  int width, height;   // pixels as shown
  int cellHeight;      // pixel rows of one BIOS character row
  uint16_t pageSize;   // bytes per page: per plane in graphics, of text memory in text modes
  uint8_t pages;
};
const VideoModeLayout* findVideoMode(uint8_t mode);

constexpr int textColumns = 80, textRows = 25;

// INT 10h on a given machine.
// A mode not offered leaves everything as it was. Bit 7 of mode keeps display memory.
void setVideoMode(Machine& m, uint8_t mode);
bios::VideoModeInfo getVideoMode(const Machine& m);
void selectActivePage(Machine& m, uint8_t page);   // a page the mode lacks is ignored
void setCursorPosition(Machine& m, uint8_t page, uint8_t row, uint8_t column);
void setPaletteRegister(Machine& m, uint8_t index, uint8_t value);   // index 11h: overscan
void readAllPalette(const Machine& m, std::span<uint8_t, 17> registers);
void setAllPalette(Machine& m, std::span<const uint8_t, 17> registers);
// Teletype output at the active page's cursor. CR, LF, BS and BEL act; every other byte is
// drawn. A character past column 79 wraps; a line feed on the bottom row scrolls the screen.
void writeTeletype(Machine& m, uint8_t character);
// The character the BIOS wrote at a cell of a graphics screen, as long as the cell still shows
// it: a program that draws over the cell or clears it (pixels written straight into display
// memory) takes the text away. 0 where no character is shown.
uint8_t graphicsTextAt(const Machine& m, int row, int column);

// Real-mode memory that the programs read: the BIOS data area at 0040h and the text screens.
std::span<uint8_t> textMemory(Machine& m, uint16_t segment);
uint8_t peekByte(const Machine& m, uint16_t segment, uint16_t offset);
uint16_t peekWord(const Machine& m, uint16_t segment, uint16_t offset);

}   // namespace pc
