// The display adapter's I/O ports, the registers of each of its units by the names the hardware
// manuals give them, and the fields of those registers that the adapter and the programs use.
// The adapter (ega.h) and the programs that drive it both use these names.
#pragma once
#include <cstdint>

namespace pc {

// I/O ports. An indexed unit takes the register number at its index port and the value at the
// data port right after it; a 16-bit write to the index port does both.
namespace ioport {
constexpr uint16_t attributeController = 0x3C0;   // index and data on one port, by a flip-flop
constexpr uint16_t miscellaneousOutput = 0x3C2;
constexpr uint16_t sequencerIndex = 0x3C4, sequencerData = 0x3C5;
constexpr uint16_t graphicsIndex = 0x3CE, graphicsData = 0x3CF;
constexpr uint16_t crtcIndex = 0x3D4, crtcData = 0x3D5;           // colour modes
constexpr uint16_t monoCrtcIndex = 0x3B4, monoCrtcData = 0x3B5;   // monochrome mode 7
constexpr uint16_t inputStatus1 = 0x3DA;
}  // namespace ioport

// Input status register 1.
namespace inputStatus {
constexpr uint8_t displayDisabled = 0x01;   // set in both blankings, the vertical one included
constexpr uint8_t verticalRetrace = 0x08;
}  // namespace inputStatus

// Sequencer registers.
namespace seqreg {
constexpr uint8_t reset = 0x00, clockingMode = 0x01, mapMask = 0x02, characterMapSelect = 0x03,
                  memoryMode = 0x04;
constexpr int count = 5;
}  // namespace seqreg

// CRT controller registers.
namespace crtcreg {
constexpr uint8_t horizontalTotal = 0x00, horizontalDisplayEnd = 0x01,
                  startHorizontalBlanking = 0x02, endHorizontalBlanking = 0x03,
                  startHorizontalRetrace = 0x04, endHorizontalRetrace = 0x05,
                  verticalTotal = 0x06, overflow = 0x07, presetRowScan = 0x08,
                  maximumScanLine = 0x09, cursorStart = 0x0A, cursorEnd = 0x0B,
                  startAddressHigh = 0x0C, startAddressLow = 0x0D, cursorLocationHigh = 0x0E,
                  cursorLocationLow = 0x0F, verticalRetraceStart = 0x10,
                  verticalRetraceEnd = 0x11, verticalDisplayEnd = 0x12, offset = 0x13,
                  underlineLocation = 0x14, startVerticalBlanking = 0x15,
                  endVerticalBlanking = 0x16, modeControl = 0x17, lineCompare = 0x18;
constexpr int count = 0x19;
}  // namespace crtcreg

// Graphics Controller registers.
namespace gcreg {
constexpr uint8_t setReset = 0, enableSetReset = 1, colourCompare = 2, dataRotate = 3,
                  readMapSelect = 4, mode = 5, miscellaneous = 6, colourDontCare = 7, bitMask = 8;
constexpr int count = 9;
}  // namespace gcreg

// Attribute controller registers: the sixteen palette registers, then these.
namespace attrreg {
constexpr uint8_t palette0 = 0x00, modeControl = 0x10, overscanColour = 0x11,
                  colourPlaneEnable = 0x12, horizontalPixelPanning = 0x13;
constexpr int paletteCount = 16;
}  // namespace attrreg

// Graphics Controller mode register: the write mode in bits 0-1, read mode 1 in bit 3.
namespace gcmode {
constexpr uint8_t writeModeBits = 0x03;
constexpr uint8_t writeMode0 = 0x00;   // the CPU byte, rotated, through set/reset
constexpr uint8_t writeMode1 = 0x01;   // the latches as they are
constexpr uint8_t writeMode2 = 0x02;   // the CPU byte's low four bits as a colour
constexpr uint8_t readModeCompare = 0x08;
}  // namespace gcmode

// Data rotate register: the rotate count in bits 0-2, the function with the latches in 3-4.
namespace rotate {
constexpr uint8_t countBits = 0x07;
constexpr uint8_t functionBits = 0x18;
constexpr uint8_t replace = 0x00, andLatches = 0x08, orLatches = 0x10, xorLatches = 0x18;
}  // namespace rotate

// The four planes, one bit each, as the map mask, set/reset and enable set/reset take them; the
// read map select takes a plane's number in its two low bits.
constexpr uint8_t allPlanes = 0x0F;
constexpr uint8_t planeNumberBits = 0x03;

}  // namespace pc
