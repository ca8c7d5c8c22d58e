// A small program for the hosts' tests: draws in mode 0x0E through the adapter's ports and the
// graphics window, waits for a key and ends. Esc returns 0; 'q' ends through DOS with status 7;
// any other key returns 1; closing the window ends it through its quit handler with status 5.
#pragma once
#include <cstdio>
#include <string_view>

#include "pc/services.h"

namespace demo {

// Where the demo draws, in pixels of the 640 x 200 screen.
constexpr int barLeft = 80, barRight = 159, barTop = 10, barBottom = 19;   // colour 12
constexpr int dotX = 19, dotY = 0;                                          // colour 9

inline void quitDemo() { pc::dos::exitProgram(5); }

inline int runDemo() {
  pc::setQuitHandler(quitDemo);
  pc::bios::setVideoMode(0x0E);
  pc::bios::setPaletteRegister(12, 0x24);   // full red
  pc::bios::setPaletteRegister(9, 0x09);    // full blue
  // Set/reset on all planes: whatever the data, the pixels under the bit mask take colour 12.
  pc::outw(0x3CE, 0x0F01);
  pc::outw(0x3CE, 0x0C00);
  pc::outw(0x3CE, 0xFF08);
  for (int y = barTop; y <= barBottom; ++y) {
    for (int x = barLeft / 8; x <= barRight / 8; ++x) {
      const auto offset = static_cast<uint16_t>(y * 80 + x);
      pc::readVideo(offset);
      pc::writeVideo(offset, 0xFF);
    }
  }
  // One pixel through the bit mask: bit 4 of byte 2 is pixel 19.
  pc::outw(0x3CE, 0x0900);
  pc::outw(0x3CE, 0x1008);
  pc::readVideo(2);
  pc::writeVideo(2, 0xFF);
  pc::outw(0x3CE, 0x0001);
  pc::outw(0x3CE, 0xFF08);

  const pc::bios::KeyWord key = pc::bios::readKey();
  if (key.character == 'q') pc::dos::exitProgram(7);
  return key.character == 0x1B ? 0 : 1;
}

// Prints each key as the text editor reads it (character, scan, port 0x60, shift flags, in hex)
// and the mouse's state and left releases with it, until Esc. For trying a host by hand.
inline int echoKeys() {
  for (char c : std::string_view("Key echo: Esc ends.\r\n")) pc::bios::writeTeletype(static_cast<uint8_t>(c));
  pc::mouse::reset();
  pc::mouse::showCursor();
  for (;;) {
    const pc::bios::KeyWord key = pc::bios::readKey();
    const uint8_t port60 = pc::inb(0x60);
    const uint8_t flags = pc::bios::shiftFlags();
    const pc::mouse::State mouse = pc::mouse::state();
    std::printf("%02X %02X %02X %02X mouse %u,%u %u releases %u\n", key.character, key.scan,
                port60, flags, mouse.x, mouse.y, mouse.buttons, pc::mouse::releaseCount(0));
    std::fflush(stdout);
    if (key.character == 0x1B) return 0;
  }
}

}  // namespace demo
