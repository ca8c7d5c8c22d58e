// The EGA display adapter: four 64 KB bit planes, the Graphics Controller with its four latches,
// the CRT controller's start address, the attribute controller's palette, and the text screen
// memory at B000h/B800h. Registers are kept as the hardware holds them.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

struct Ega {
  static constexpr int planeSize = 65536;
  std::array<std::array<uint8_t, planeSize>, 4> planes{};  // bit n of a pixel lives in plane n
  std::array<uint8_t, 4> latches{};

  // Graphics Controller, port 0x3CE (index) / 0x3CF (data).
  uint8_t gcIndex = 0;
  std::array<uint8_t, 9> gc{};   // 0 set/reset, 1 enable s/r, 2 colour compare, 3 rotate/function,
                                 // 4 read map, 5 mode, 6 misc, 7 colour don't care, 8 bit mask
  // Sequencer, port 0x3C4/0x3C5: register 2 is the map mask.
  uint8_t seqIndex = 0;
  std::array<uint8_t, 5> seq{};
  // CRT controller, port 0x3D4/0x3D5: 0x0C/0x0D start address, 0x0E/0x0F cursor location.
  uint8_t crtcIndex = 0;
  std::array<uint8_t, 0x19> crtc{};
  // Attribute controller: 16 palette registers (six bits, rgbRGB) and the overscan register.
  std::array<uint8_t, 16> palette{};
  uint8_t overscan = 0;

  // Text screen memory: B800h (colour, 32 KB) and B000h (monochrome, 4 KB).
  std::array<uint8_t, 32768> colourText{};
  std::array<uint8_t, 4096> monoText{};
};

uint8_t egaRead(Ega& ega, uint16_t offset);
void egaWrite(Ega& ega, uint16_t offset, uint8_t value);
void egaOut(Ega& ega, uint16_t port, uint8_t value);
uint8_t egaIn(const Ega& ega, uint16_t port);
uint16_t egaStartAddress(const Ega& ega);
// The registers as a mode set leaves them: write mode 0, function replace, bit mask 0xFF,
// all planes enabled, start address 0, default palette for the given BIOS mode.
void resetEgaRegisters(Ega& ega, uint8_t mode);

}  // namespace pc
