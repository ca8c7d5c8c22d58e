// The EGA display adapter: four 64 KB bit planes, the Graphics Controller with its four latches,
// the CRT controller's start address, the attribute controller's palette, and the text screen
// memory at B000h/B800h. Registers are kept as the hardware holds them.
//
// The window read and write, and the Graphics Controller's ports, are inline: a screen redraw is
// thousands of them per key. A write works on all four planes at once in one 32-bit word, plane
// n in bits 8n to 8n + 7, so that set/reset, the function and the bit mask are a handful of
// word operations with no per-plane branch.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "pc/ega_registers.h"

namespace pc {

struct Ega {
  static constexpr int planeSize = 65536;
  std::array<std::array<uint8_t, planeSize>, 4> planes{};   // bit n of a pixel lives in plane n
  std::array<uint8_t, 4> latches{};

  // Each indexed unit's registers, by the numbers of ega_registers.h.
  uint8_t gcIndex = 0;
  std::array<uint8_t, gcreg::count> gc{};
  uint8_t seqIndex = 0;
  std::array<uint8_t, seqreg::count> seq{};
  uint8_t crtcIndex = 0;
  std::array<uint8_t, crtcreg::count> crtc{};
  // Attribute controller: 16 palette registers (six bits, rgbRGB) and the overscan register.
  std::array<uint8_t, attrreg::paletteCount> palette{};
  uint8_t overscan = 0;

  // Text screen memory: B800h (colour, 32 KB) and B000h (monochrome, 4 KB).
  std::array<uint8_t, 32768> colourText{};
  std::array<uint8_t, 4096> monoText{};
};

inline uint8_t egaRead(Ega& ega, uint16_t offset);
inline void egaWrite(Ega& ega, uint16_t offset, uint8_t value);
inline void egaOut(Ega& ega, uint16_t port, uint8_t value);
uint8_t egaIn(const Ega& ega, uint16_t port);
uint16_t egaStartAddress(const Ega& ega);
// The registers as a mode set leaves them: write mode 0, function replace, bit mask 0xFF,
// all planes enabled, start address 0, default palette for the given BIOS mode.
void resetEgaRegisters(Ega& ega, uint8_t mode);

// Read mode 1: a bit is set for each pixel whose colour matches the colour compare register in
// the planes that colour don't care selects. Out of line: nothing here uses it on a hot path.
uint8_t egaColourCompare(const Ega& ega);

namespace detail {
// A group of four plane bytes as one word, plane n in bits 8n to 8n + 7. The byte-wise forms
// below compile to single word loads and stores.
inline uint32_t loadGroup(const std::array<uint8_t, 4>& b) {
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}
inline void storeGroup(std::array<uint8_t, 4>& b, uint32_t word) {
  for (int p = 0; p < 4; ++p) b[p] = static_cast<uint8_t>(word >> (8 * p));
}
// Each of the four low bits of n as a whole byte of the group.
constexpr std::array<uint32_t, 16> makePlaneBytes() {
  std::array<uint32_t, 16> t{};
  for (unsigned n = 0; n < 16; ++n)
    for (unsigned p = 0; p < 4; ++p)
      if ((n >> p) & 1) t[n] |= 0xFFu << (8 * p);
  return t;
}
inline constexpr std::array<uint32_t, 16> planeBytes = makePlaneBytes();
inline constexpr uint32_t everyPlane = 0x01010101u;   // a byte times this: the byte in each plane
}   // namespace detail

inline uint8_t egaRead(Ega& ega, uint16_t offset) {
  const uint32_t group = uint32_t{ega.planes[0][offset]} | uint32_t{ega.planes[1][offset]} << 8 |
                         uint32_t{ega.planes[2][offset]} << 16 |
                         uint32_t{ega.planes[3][offset]} << 24;
  // One word store: the write that follows loads the latches as one word, and a word load
  // from four separate byte stores would stall.
  detail::storeGroup(ega.latches, group);
  if (ega.gc[gcreg::mode] & gcmode::readModeCompare) return egaColourCompare(ega);
  return static_cast<uint8_t>(group >> (8 * (ega.gc[gcreg::readMapSelect] & planeNumberBits)));
}

// The stages in the order the hardware applies them: the CPU byte is rotated, set/reset puts
// whole bytes in the enabled planes, the function combines the result with the latches, the bit
// mask takes each masked-out bit from the latches, and the map mask chooses the planes written.
// Write mode 1 stores the latches unchanged; write mode 2 takes the CPU byte as a colour in place
// of the first two stages.
namespace detail {
// The first two stages of a write in mode 0 or 2: the group the CPU byte gives before the
// function meets the latches.
inline uint32_t writeSource(const Ega& ega, uint8_t value) {
  if ((ega.gc[gcreg::mode] & gcmode::writeModeBits) == gcmode::writeMode2) {
    return planeBytes[value & allPlanes];
  }
  // Write mode 0 (3 is not an EGA mode and acts as 0): rotate, then set/reset.
  const unsigned count = ega.gc[gcreg::dataRotate] & rotate::countBits;
  const uint8_t data = static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
  const uint32_t enable = planeBytes[ega.gc[gcreg::enableSetReset] & allPlanes];
  return (data * everyPlane & ~enable) | (planeBytes[ega.gc[gcreg::setReset] & allPlanes] & enable);
}
}  // namespace detail

inline void egaWrite(Ega& ega, uint16_t offset, uint8_t value) {
  const uint32_t latch = detail::loadGroup(ega.latches);
  uint32_t out;
  const uint8_t writeMode = ega.gc[gcreg::mode] & gcmode::writeModeBits;
  if (writeMode == gcmode::writeMode1) {
    out = latch;   // the latches as they are; the bit mask does not apply
  } else {
    uint32_t source = detail::writeSource(ega, value);
    // The function with the latches.
    switch (ega.gc[gcreg::dataRotate] & rotate::functionBits) {
      case rotate::andLatches: source &= latch; break;
      case rotate::orLatches: source |= latch; break;
      case rotate::xorLatches: source ^= latch; break;
      default: break;
    }
    // The bit mask.
    const uint32_t mask = ega.gc[gcreg::bitMask] * detail::everyPlane;
    out = (source & mask) | (latch & ~mask);
  }
  // The map mask.
  const uint8_t mapMask = ega.seq[seqreg::mapMask] & allPlanes;
  if (mapMask == allPlanes) {
    ega.planes[0][offset] = static_cast<uint8_t>(out);
    ega.planes[1][offset] = static_cast<uint8_t>(out >> 8);
    ega.planes[2][offset] = static_cast<uint8_t>(out >> 16);
    ega.planes[3][offset] = static_cast<uint8_t>(out >> 24);
  } else {
    for (int p = 0; p < 4; ++p)
      if (mapMask & (1 << p)) ega.planes[p][offset] = static_cast<uint8_t>(out >> (8 * p));
  }
}

// String moves inside the window, as the CPU's rep movsb and rep stosb do them: egaMove reads
// each source byte (loading the latches) and writes it to the destination, ascending; egaFill
// writes value count times with the latches as they are. Both give exactly the planes and
// latches of the byte-by-byte loop, only faster where the result allows a block copy.
void egaMove(Ega& ega, uint16_t source, uint16_t destination, uint16_t count);
void egaFill(Ega& ega, uint16_t destination, uint8_t value, uint16_t count);

// A run of masked writes, the inner loop of every glyph and highlight drawn: for each byte of
// masks that is not 0, in order, a read at offset + i (the latches load), the Graphics
// Controller's bit mask register loaded with the mask (its index port left on it) and a write
// of value; a 0 mask skips its byte altogether. The registers are decoded once for the run, and
// planes, latches and registers end exactly as that byte-by-byte loop leaves them. Addresses
// past the window's end wrap to its start; at most a window's worth of masks is taken.
void egaMaskedRun(Ega& ega, uint16_t offset, std::span<const uint8_t> masks, uint8_t value);
// The same with one mask for count bytes.
void egaMaskedFill(Ega& ega, uint16_t offset, uint16_t count, uint8_t mask, uint8_t value);

// The Graphics Controller's ports are written before nearly every window access; the other
// registers go out of line.
void egaOutOther(Ega& ega, uint16_t port, uint8_t value);
inline void egaOut(Ega& ega, uint16_t port, uint8_t value) {
  if (port == ioport::graphicsData) {
    if (ega.gcIndex < ega.gc.size()) ega.gc[ega.gcIndex] = value;
  } else if (port == ioport::graphicsIndex) {
    ega.gcIndex = value & 0x0F;
  } else {
    egaOutOther(ega, port, value);
  }
}

}   // namespace pc
