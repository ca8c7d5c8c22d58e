#include "pc/ega.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

namespace pc {

namespace {

// In a masked run each byte is read just before it is written, and no address comes twice within
// a window's worth of bytes, so the latches a byte's write meets are that byte's own old value:
// a plane byte becomes function(source, old) under the mask and keeps old elsewhere. That is a
// plane at a time, eight bytes a step.
constexpr size_t windowBytes = Ega::planeSize;
constexpr uint64_t everyByte = 0x0101010101010101ULL;

// The masks of a run: one per byte, or one for all.
struct MaskList {
  const uint8_t* masks;
  uint8_t byte(size_t i) const { return masks[i]; }
  uint64_t word(size_t i) const {
    uint64_t w;
    std::memcpy(&w, masks + i, sizeof w);
    return w;
  }
};
struct SameMask {
  uint8_t mask;
  uint8_t byte(size_t) const { return mask; }
  uint64_t word(size_t) const { return mask * everyByte; }
};

template <uint8_t Function>
inline uint64_t combine(uint64_t old, uint64_t source, uint64_t mask) {
  if constexpr (Function == rotate::andLatches) return old & (source | ~mask);
  if constexpr (Function == rotate::orLatches) return old | (source & mask);
  if constexpr (Function == rotate::xorLatches) return old ^ (source & mask);
  return (source & mask) | (old & ~mask);
}

template <uint8_t Function, typename Masks>
void mergePlane(uint8_t* plane, Masks masks, size_t count, uint8_t source) {
  const uint64_t s = source * everyByte;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint64_t m = masks.word(i);
    if (m == 0) continue;
    uint64_t old;
    std::memcpy(&old, plane + i, sizeof old);
    const uint64_t out = combine<Function>(old, s, m);
    std::memcpy(plane + i, &out, sizeof out);
  }
  for (; i < count; ++i) {
    plane[i] = static_cast<uint8_t>(combine<Function>(plane[i], source, masks.byte(i)));
  }
}

template <typename Masks>
void mergePlane(uint8_t function, uint8_t* plane, Masks masks, size_t count, uint8_t source) {
  switch (function) {
    case rotate::andLatches: mergePlane<rotate::andLatches>(plane, masks, count, source); break;
    case rotate::orLatches: mergePlane<rotate::orLatches>(plane, masks, count, source); break;
    case rotate::xorLatches: mergePlane<rotate::xorLatches>(plane, masks, count, source); break;
    default: mergePlane<rotate::replace>(plane, masks, count, source); break;
  }
}

// count bytes from offset, none of them twice; last is the index of the run's last byte with a
// mask (count when there is none).
template <typename Masks>
void runOnce(Ega& ega, uint16_t offset, Masks masks, size_t count, size_t last, uint8_t value) {
  if (last >= count) return;
  // The last read's latches, taken before any write reaches them.
  const auto lastAddress = static_cast<uint16_t>(offset + last);
  std::array<uint8_t, 4> latches;
  for (int p = 0; p < 4; ++p) latches[p] = ega.planes[p][lastAddress];

  // Write mode 1 writes each byte's latches back: the planes keep what they held.
  if ((ega.gc[gcreg::mode] & gcmode::writeModeBits) != gcmode::writeMode1) {
    const uint32_t source = detail::writeSource(ega, value);
    const uint8_t function = ega.gc[gcreg::dataRotate] & rotate::functionBits;
    const uint8_t mapMask = ega.seq[seqreg::mapMask] & allPlanes;
    const size_t head = std::min(count, windowBytes - offset);   // the rest wraps to 0
    for (int p = 0; p < 4; ++p) {
      if (!(mapMask & (1 << p))) continue;
      const auto s = static_cast<uint8_t>(source >> (8 * p));
      mergePlane(function, ega.planes[p].data() + offset, masks, head, s);
      if (head < count) {
        Masks rest = masks;
        if constexpr (std::is_same_v<Masks, MaskList>) rest.masks += head;
        mergePlane(function, ega.planes[p].data(), rest, count - head, s);
      }
    }
  }
  ega.latches = latches;
  ega.gcIndex = gcreg::bitMask;
  ega.gc[gcreg::bitMask] = masks.byte(last);
}

}  // namespace

void egaMaskedRun(Ega& ega, uint16_t offset, std::span<const uint8_t> masks, uint8_t value) {
  // A run longer than the window comes back to its first bytes: one window at a time, in order.
  while (!masks.empty()) {
    const size_t count = std::min(masks.size(), windowBytes);
    size_t last = count;
    while (last > 0 && masks[last - 1] == 0) --last;
    runOnce(ega, offset, MaskList{masks.data()}, count, last == 0 ? count : last - 1, value);
    offset = static_cast<uint16_t>(offset + count);
    masks = masks.subspan(count);
  }
}

void egaMaskedFill(Ega& ega, uint16_t offset, uint16_t count, uint8_t mask, uint8_t value) {
  if (mask == 0) return;
  runOnce(ega, offset, SameMask{mask}, count, count - size_t{1}, value);
}

}  // namespace pc
