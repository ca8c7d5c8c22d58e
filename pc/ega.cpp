#include "pc/ega.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// The palettes the BIOS loads on a mode set. Colour modes get the sixteen standard colours,
// brown (index 6) being dark yellow with one third of green added; monochrome gets normal video
// (bit 3) for 1-7 and bright (bits 3 and 4) for 8-15.
constexpr std::array<uint8_t, 16> colourPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                   0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr std::array<uint8_t, 16> monoPalette = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                                 0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

bool isCrtcIndexPort(uint16_t port) {
  return port == ioport::crtcIndex || port == ioport::monoCrtcIndex;
}
bool isCrtcDataPort(uint16_t port) {
  return port == ioport::crtcData || port == ioport::monoCrtcData;
}

}   // namespace

uint8_t egaColourCompare(const Ega& ega) {
  const uint8_t compare = ega.gc[gcreg::colourCompare];
  const uint8_t care = ega.gc[gcreg::colourDontCare];
  uint8_t match = 0xFF;
  for (int p = 0; p < 4; ++p) {
    if (!(care & (1 << p))) continue;
    const uint8_t want = (compare & (1 << p)) ? 0xFF : 0x00;
    match &= static_cast<uint8_t>(~(ega.latches[p] ^ want));
  }
  return match;
}

void egaOutOther(Ega& ega, uint16_t port, uint8_t value) {
  if (port == ioport::sequencerIndex) {
    ega.seqIndex = value & 0x07;
  } else if (port == ioport::sequencerData) {
    if (ega.seqIndex < ega.seq.size()) ega.seq[ega.seqIndex] = value;
  } else if (isCrtcIndexPort(port)) {
    ega.crtcIndex = value & 0x1F;
  } else if (isCrtcDataPort(port)) {
    if (ega.crtcIndex < ega.crtc.size()) ega.crtc[ega.crtcIndex] = value;
  }
  // Other ports have no register here; a write to them is lost, as on an empty bus.
}

uint8_t egaIn(const Ega& ega, uint16_t port) {
  // The registers read back as a VGA gives them; the EGA itself leaves most of them write-only.
  if (port == ioport::graphicsIndex) return ega.gcIndex;
  if (port == ioport::graphicsData) {
    return ega.gcIndex < ega.gc.size() ? ega.gc[ega.gcIndex] : 0xFF;
  }
  if (port == ioport::sequencerIndex) return ega.seqIndex;
  if (port == ioport::sequencerData) {
    return ega.seqIndex < ega.seq.size() ? ega.seq[ega.seqIndex] : 0xFF;
  }
  if (isCrtcIndexPort(port)) return ega.crtcIndex;
  if (isCrtcDataPort(port)) return ega.crtcIndex < ega.crtc.size() ? ega.crtc[ega.crtcIndex] : 0xFF;
  return 0xFF;
}

uint16_t egaStartAddress(const Ega& ega) {
  return static_cast<uint16_t>(ega.crtc[crtcreg::startAddressHigh] << 8 |
                               ega.crtc[crtcreg::startAddressLow]);
}

void resetEgaRegisters(Ega& ega, uint8_t mode) {
  const bool graphics = mode == 0x0E || mode == 0x10;
  const bool mono = mode == 0x07;

  ega.gcIndex = 0;
  ega.gc = {};
  ega.gc[gcreg::colourDontCare] = allPlanes;
  ega.gc[gcreg::bitMask] = 0xFF;
  // Memory map: A000h for 64 KB in graphics, B000h or B800h for 32 KB in text.
  ega.gc[gcreg::miscellaneous] = graphics ? 0x05 : mono ? 0x0A : 0x0E;

  ega.seqIndex = 0;
  ega.seq = {};
  ega.seq[seqreg::reset] = 0x03;
  ega.seq[seqreg::clockingMode] = 0x01;
  ega.seq[seqreg::mapMask] = allPlanes;
  ega.seq[seqreg::characterMapSelect] = 0x00;
  ega.seq[seqreg::memoryMode] = graphics ? 0x06 : 0x02;

  ega.crtcIndex = 0;
  ega.crtc = {};
  ega.crtc[crtcreg::horizontalDisplayEnd] = 79;        // 80 columns
  ega.crtc[crtcreg::offset] = 40;                      // in words: 80 bytes a row
  ega.crtc[crtcreg::maximumScanLine] = graphics ? 0x00 : 13;   // scan lines per row - 1
  ega.crtc[crtcreg::cursorStart] = graphics ? 0x00 : 11;       // text cursor from line 11 ...
  ega.crtc[crtcreg::cursorEnd] = graphics ? 0x00 : 12;         // ... to 12

  ega.palette = mono ? monoPalette : colourPalette;
  ega.overscan = 0;
}


void egaMove(Ega& ega, uint16_t source, uint16_t destination, uint16_t count) {
  if (count == 0) return;
  const bool latchCopy = (ega.gc[gcreg::mode] & gcmode::writeModeBits) == gcmode::writeMode1 &&
                         (ega.seq[seqreg::mapMask] & allPlanes) == allPlanes;
  const bool noWrap = source + count <= Ega::planeSize && destination + count <= Ega::planeSize;
  // A forward byte copy equals a block move unless the destination starts inside the source.
  const bool noOverlap = destination <= source || destination >= source + count;
  if (latchCopy && noWrap && noOverlap) {
    for (auto& plane : ega.planes)
      std::memmove(plane.data() + destination, plane.data() + source, count);
    // The last read leaves its byte in the latches; no write reached it before it was read.
    egaRead(ega, static_cast<uint16_t>(source + count - 1));
    return;
  }
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t value = egaRead(ega, static_cast<uint16_t>(source + i));
    egaWrite(ega, static_cast<uint16_t>(destination + i), value);
  }
}

void egaFill(Ega& ega, uint16_t destination, uint8_t value, uint16_t count) {
  if (count == 0) return;
  // Without reads the latches stay as they are, so every byte of the run gets the same value
  // in each plane: write the first the slow way and repeat it.
  egaWrite(ega, destination, value);
  const uint8_t mapMask = ega.seq[seqreg::mapMask] & allPlanes;
  uint32_t first = destination;
  for (int p = 0; p < 4; ++p) {
    if (!(mapMask & (1 << p))) continue;
    const uint8_t b = ega.planes[p][first];
    const uint32_t rest = count - 1u;
    const uint32_t head = std::min<uint32_t>(rest, Ega::planeSize - 1 - first);
    std::memset(ega.planes[p].data() + first + 1, b, head);
    std::memset(ega.planes[p].data(), b, rest - head);   // past the window's end it wraps
  }
}

}   // namespace pc
