// Mode 0x0E and the four video pages: which page drawing goes to, which one is shown, and the
// byte-run copies and clears between them.
#include "editor/display/display.h"
#include "pc/services.h"

namespace display {
namespace {

constexpr uint16_t graphicsController = 0x3CE;
constexpr uint16_t crtController = 0x3D4;
constexpr uint16_t allPagesBytes = 4 * pageSize;

// One 16-bit write selects the register (low byte) and loads it (high byte).
inline void setRegister(uint16_t port, uint8_t index, uint8_t value) {
  pc::outw(port, static_cast<uint16_t>(index | value << 8));
}

uint16_t drawBase = 0;

}  // namespace

void setGraphicsMode() {
  pc::bios::setVideoMode(0x0E);
  clearVideo(0, allPagesBytes);
}

void selectDrawPage(uint8_t page) { drawBase = pageAddress(page); }

uint16_t drawPageAddress() { return drawBase; }

void showPage(uint8_t page) {
  const uint16_t start = pageAddress(page);
  setRegister(crtController, 0x0C, static_cast<uint8_t>(start >> 8));
  setRegister(crtController, 0x0D, static_cast<uint8_t>(start & 0xFF));
}

void copyVideo(uint16_t source, uint16_t destination, uint16_t count) {
  setRegister(graphicsController, 0x05, 0x01);  // write mode 1: a write stores the latches
  pc::moveVideo(source, destination, count);      // each byte read, then written
}

void clearVideo(uint16_t address, uint16_t count) {
  setRegister(graphicsController, 0x05, 0x00);
  setRegister(graphicsController, 0x08, 0xFF);
  setRegister(graphicsController, 0x03, 0x00);
  setRegister(graphicsController, 0x00, 0x00);
  pc::fillVideo(address, 0, count);
}

void drawVerticalLine(uint16_t x, uint8_t colour) {
  // Write mode 2: the written value is the colour, the bit mask keeps the byte's other pixels.
  setRegister(graphicsController, 0x05, 0x02);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  uint16_t address = static_cast<uint16_t>(drawBase + x / 8);
  for (uint16_t row = 0; row < textAreaRows; ++row, address += bytesPerRow) {
    setRegister(graphicsController, 0x08, bit);
    pc::readVideo(address);
    pc::writeVideo(address, colour);
  }
  setRegister(graphicsController, 0x08, 0xFF);
  setRegister(graphicsController, 0x05, 0x00);
}

}  // namespace display
