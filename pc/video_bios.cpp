// The BIOS video service (INT 10h), the display memory windows and the BIOS data area.
#include "pc/video_bios.h"

#include <algorithm>
#include <cstring>

#include "pc/cp437_glyphs.h"
#include "pc/ega_registers.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr std::array<VideoModeLayout, 4> layouts = {{
    {0x03, false, 640, 350, 14, 4096, 8},
    {0x07, false, 640, 350, 14, 4096, 1},
    {0x0E, true, 640, 200, 8, 16000, 4},
    {0x10, true, 640, 350, 14, 28000, 2},
}};

constexpr int bytesPerRow = 80;   // graphics: one bit per pixel per plane

const VideoModeLayout& currentLayout(const Machine& m) {
  const VideoModeLayout* layout = findVideoMode(m.video.mode);
  return layout != nullptr ? *layout : layouts[0];
}

std::span<uint8_t> textScreen(Machine& m) {
  if (m.video.mode == 0x07) return m.ega.monoText;
  return m.ega.colourText;
}

// Where the page starts, as the CRT controller counts: bytes in graphics, words in text.
uint16_t crtcPageStart(const VideoModeLayout& layout, uint8_t page) {
  const unsigned bytes = unsigned{page} * layout.pageSize;
  return static_cast<uint16_t>(layout.graphics ? bytes : bytes / 2);
}

void updateHardwareCursor(Machine& m) {
  const VideoModeLayout& layout = currentLayout(m);
  if (layout.graphics) return;
  const uint8_t page = m.video.activePage;
  const unsigned location = crtcPageStart(layout, page) +
                            unsigned{m.video.cursorRow[page]} * textColumns +
                            m.video.cursorColumn[page];
  m.ega.crtc[crtcreg::cursorLocationHigh] = static_cast<uint8_t>(location >> 8);
  m.ega.crtc[crtcreg::cursorLocationLow] = static_cast<uint8_t>(location);
}

void setStartAddress(Ega& ega, uint16_t start) {
  ega.crtc[crtcreg::startAddressHigh] = static_cast<uint8_t>(start >> 8);
  ega.crtc[crtcreg::startAddressLow] = static_cast<uint8_t>(start);
}

// The 14-row glyph squeezed into an 8-row cell (mode 0x0E): each cell row is the OR of the glyph
// rows in its mask, and every glyph row lands in one of them, so no stroke is lost (sampling
// single rows dropped the bar of an e). The x-height rows 5 to 11 keep most of their detail;
// the rows above them, the descenders, and the two pairs 6-7 and 9-10 are merged.
constexpr std::array<uint16_t, 8> eightRowSources = {0x000F, 0x0010, 0x0020, 0x00C0,
                                                     0x0100, 0x0600, 0x0800, 0x3000};

uint8_t squeezedRow(const std::array<uint8_t, 14>& glyph, int row) {
  uint8_t bits = 0;
  for (int r = 0; r < 14; ++r)
    if (eightRowSources[row] >> r & 1) bits |= glyph[r];
  return bits;
}

uint8_t cellRow(const VideoModeLayout& layout, uint8_t character, int row) {
  const auto& glyph = cp437Glyphs[character];
  return layout.cellHeight == 14 ? glyph[row] : squeezedRow(glyph, row);
}

unsigned cellOffset(const VideoModeLayout& layout, uint8_t page, int row, int column) {
  return unsigned{page} * layout.pageSize + unsigned(row * layout.cellHeight) * bytesPerRow +
         unsigned(column);
}

void drawGraphicsCharacter(Machine& m, const VideoModeLayout& layout, uint8_t page, int row,
                           int column, uint8_t character) {
  const uint8_t colour = m.video.graphicsTextColour;
  unsigned offset = cellOffset(layout, page, row, column);
  for (int r = 0; r < layout.cellHeight; ++r, offset += bytesPerRow) {
    const uint8_t bits = cellRow(layout, character, r);
    for (int p = 0; p < 4; ++p) m.ega.planes[p][offset & 0xFFFF] = (colour >> p) & 1 ? bits : 0x00;
  }
  m.video.graphicsText[row][column] = character;
  m.video.graphicsTextUsed = true;
}

void scrollUp(Machine& m, const VideoModeLayout& layout, uint8_t page) {
  if (layout.graphics) {
    const unsigned base = unsigned{page} * layout.pageSize;
    const unsigned band = unsigned(layout.cellHeight) * bytesPerRow;
    const unsigned screen = unsigned(layout.height) * bytesPerRow;
    for (auto& plane : m.ega.planes) {
      std::memmove(&plane[base], &plane[base + band], screen - band);
      std::memset(&plane[base + screen - band], 0, band);
    }
    std::copy(m.video.graphicsText.begin() + 1, m.video.graphicsText.end(),
              m.video.graphicsText.begin());
    m.video.graphicsText.back().fill(0);
    return;
  }
  const std::span<uint8_t> screen =
      textScreen(m).subspan(unsigned{page} * layout.pageSize, textColumns * textRows * 2);
  // The new bottom line takes the attribute found under the cursor, as the BIOS does.
  const uint8_t column = m.video.cursorColumn[page];
  const uint8_t attribute =
      screen[((textRows - 1) * textColumns + std::min<int>(column, 79)) * 2 + 1];
  std::memmove(screen.data(), screen.data() + textColumns * 2, (textRows - 1) * textColumns * 2);
  for (int c = 0; c < textColumns; ++c) {
    screen[((textRows - 1) * textColumns + c) * 2] = ' ';
    screen[((textRows - 1) * textColumns + c) * 2 + 1] = attribute;
  }
}

void lineFeed(Machine& m, const VideoModeLayout& layout, uint8_t page) {
  uint8_t& row = m.video.cursorRow[page];
  if (row < textRows - 1) {
    ++row;
  } else {
    scrollUp(m, layout, page);
    row = textRows - 1;
  }
}

void clearDisplayMemory(Machine& m, const VideoModeLayout& layout) {
  if (layout.graphics) {
    for (auto& plane : m.ega.planes) plane.fill(0);
    return;
  }
  std::span<uint8_t> text = textScreen(m);
  for (size_t i = 0; i < text.size(); i += 2) {
    text[i] = ' ';
    text[i + 1] = 0x07;
  }
}

// Timer ticks since midnight: 1193182 / 65536 a second, counted from the retraces.
uint32_t timerTicks(uint64_t retraces) {
  return static_cast<uint32_t>(retraces * 1193182 / (65536ull * 60) % 0x1800B0);
}

uint8_t biosDataByte(const Machine& m, unsigned offset) {
  const VideoModeLayout& layout = currentLayout(m);
  const auto low = [](unsigned v) { return static_cast<uint8_t>(v & 0xFF); };
  const auto high = [](unsigned v) { return static_cast<uint8_t>(v >> 8 & 0xFF); };
  const unsigned crtcPort = m.video.mode == 0x07 ? ioport::monoCrtcIndex : ioport::crtcIndex;
  const unsigned pageBytes = unsigned{m.video.activePage} * layout.pageSize;
  if (offset >= 0x50 && offset < 0x60) {   // cursor of each page: column, then row
    const unsigned page = (offset - 0x50) / 2;
    return (offset & 1) ? m.video.cursorRow[page] : m.video.cursorColumn[page];
  }
  if (offset >= biosData::timerTicks && offset < biosData::timerTicks + 4u) {
    const uint32_t ticks = timerTicks(m.retraces);
    return static_cast<uint8_t>(ticks >> (8 * (offset - biosData::timerTicks)));
  }
  switch (offset) {
    case 0x10: return 0x20;   // equipment: 80 x 25 colour display at power-on
    case biosData::videoMode: return m.video.mode;
    case biosData::columns: return textColumns;
    case 0x4B: return 0;
    case 0x4C: return low(layout.pageSize);
    case 0x4D: return high(layout.pageSize);
    case 0x4E: return low(pageBytes);
    case 0x4F: return high(pageBytes);
    case 0x60: return m.ega.crtc[crtcreg::cursorEnd];   // cursor shape: end, then start line
    case 0x61: return m.ega.crtc[crtcreg::cursorStart];
    case 0x62: return m.video.activePage;
    case biosData::crtcPort: return low(crtcPort);
    case biosData::crtcPort + 1: return high(crtcPort);
    case 0x84: return textRows - 1;
    case 0x85: return static_cast<uint8_t>(layout.cellHeight);
    case 0x86: return 0;
    case 0x87: return m.video.lastModeKeptMemory ? 0x80 : 0x00;
    default: return 0;
  }
}

}   // namespace

const VideoModeLayout* findVideoMode(uint8_t mode) {
  for (const VideoModeLayout& layout : layouts)
    if (layout.mode == mode) return &layout;
  return nullptr;
}

void setVideoMode(Machine& m, uint8_t mode) {
  const bool keepMemory = (mode & 0x80) != 0;
  const uint8_t number = mode & 0x7F;
  const VideoModeLayout* layout = findVideoMode(number);
  if (layout == nullptr) return;
  VideoBios& video = m.video;
  video.mode = number;
  video.activePage = 0;
  video.cursorRow.fill(0);
  video.cursorColumn.fill(0);
  for (auto& row : video.graphicsText) row.fill(0);
  video.graphicsTextUsed = false;
  video.lastModeKeptMemory = keepMemory;
  resetEgaRegisters(m.ega, number);
  if (!keepMemory) clearDisplayMemory(m, *layout);
  updateHardwareCursor(m);
}

bios::VideoModeInfo getVideoMode(const Machine& m) {
  return {m.video.mode, static_cast<uint8_t>(textColumns), m.video.activePage};
}

void selectActivePage(Machine& m, uint8_t page) {
  const VideoModeLayout& layout = currentLayout(m);
  if (page >= layout.pages) return;
  m.video.activePage = page;
  setStartAddress(m.ega, crtcPageStart(layout, page));
  updateHardwareCursor(m);
}

void setCursorPosition(Machine& m, uint8_t page, uint8_t row, uint8_t column) {
  if (page >= m.video.cursorRow.size()) return;
  m.video.cursorRow[page] = row;
  m.video.cursorColumn[page] = column;
  if (page == m.video.activePage) updateHardwareCursor(m);
}

// The index is the attribute controller's register number: 0-15 the palette, 11h the overscan.
// The others (mode control, plane enable, panning) are not modelled and are left alone.
void setPaletteRegister(Machine& m, uint8_t index, uint8_t value) {
  if (index < attrreg::paletteCount)
    m.ega.palette[index] = value & 0x3F;
  else if (index == attrreg::overscanColour)
    m.ega.overscan = value & 0x3F;
}

void readAllPalette(const Machine& m, std::span<uint8_t, 17> registers) {
  std::copy(m.ega.palette.begin(), m.ega.palette.end(), registers.begin());
  registers[16] = m.ega.overscan;
}

void setAllPalette(Machine& m, std::span<const uint8_t, 17> registers) {
  for (int i = 0; i < 16; ++i) m.ega.palette[i] = registers[i] & 0x3F;
  m.ega.overscan = registers[16] & 0x3F;
}

void writeTeletype(Machine& m, uint8_t character) {
  const VideoModeLayout& layout = currentLayout(m);
  const uint8_t page = m.video.activePage;
  uint8_t& row = m.video.cursorRow[page];
  uint8_t& column = m.video.cursorColumn[page];
  switch (character) {
    case 7:   // the bell: no sound here
      return;
    case 8:
      if (column > 0) --column;
      break;
    case 10: lineFeed(m, layout, page); break;
    case 13: column = 0; break;
    default:
      // A cursor parked off the screen (row 25 hides it) draws nothing but still moves.
      if (row < textRows && column < textColumns) {
        if (layout.graphics) {
          drawGraphicsCharacter(m, layout, page, row, column, character);
        } else {
          textScreen(
              m)[unsigned{page} * layout.pageSize + (unsigned{row} * textColumns + column) * 2] =
              character;
        }
      }
      if (++column >= textColumns) {
        column = 0;
        lineFeed(m, layout, page);
      }
      break;
  }
  updateHardwareCursor(m);
}

uint8_t graphicsTextAt(const Machine& m, int row, int column) {
  const VideoModeLayout& layout = currentLayout(m);
  if (!layout.graphics || row < 0 || row >= textRows || column < 0 || column >= textColumns)
    return 0;
  const uint8_t character = m.video.graphicsText[row][column];
  if (character == 0) return 0;
  // The teletype leaves the glyph's ink in its colour's planes and every other pixel black, so
  // the planes ORed together give back the glyph's rows exactly while the cell is untouched.
  unsigned offset = cellOffset(layout, m.video.activePage, row, column);
  for (int r = 0; r < layout.cellHeight; ++r, offset += bytesPerRow) {
    uint8_t shown = 0;
    for (const auto& plane : m.ega.planes) shown |= plane[offset & 0xFFFF];
    const uint8_t ink = m.video.graphicsTextColour != 0 ? cellRow(layout, character, r) : 0;
    if (shown != ink) return 0;
  }
  return character;
}

std::span<uint8_t> textMemory(Machine& m, uint16_t segment) {
  const uint32_t linear = uint32_t{segment} << 4;
  if (linear >= 0xB8000 && linear < 0xB8000 + m.ega.colourText.size())
    return std::span<uint8_t>(m.ega.colourText).subspan(linear - 0xB8000);
  if (linear >= 0xB0000 && linear < 0xB0000 + m.ega.monoText.size())
    return std::span<uint8_t>(m.ega.monoText).subspan(linear - 0xB0000);
  return {};
}

uint8_t peekByte(const Machine& m, uint16_t segment, uint16_t offset) {
  const uint32_t linear = ((uint32_t{segment} << 4) + offset) & 0xFFFFF;
  if (linear >= 0x400 && linear < 0x500) return biosDataByte(m, linear - 0x400);
  if (linear >= 0xB8000 && linear < 0xB8000 + m.ega.colourText.size())
    return m.ega.colourText[linear - 0xB8000];
  if (linear >= 0xB0000 && linear < 0xB0000 + m.ega.monoText.size())
    return m.ega.monoText[linear - 0xB0000];
  // The graphics window read without the adapter's read logic: the read map's plane.
  if (linear >= 0xA0000 && linear < 0xB0000)
    return m.ega.planes[m.ega.gc[gcreg::readMapSelect] & planeNumberBits][linear - 0xA0000];
  return 0;
}

uint16_t peekWord(const Machine& m, uint16_t segment, uint16_t offset) {
  return static_cast<uint16_t>(peekByte(m, segment, offset) |
                               peekByte(m, segment, static_cast<uint16_t>(offset + 1)) << 8);
}

// ---- The services on the attached machine -------------------------------------------------

std::span<uint8_t> textMemory(uint16_t segment) { return textMemory(machine(), segment); }
uint8_t peekByte(uint16_t segment, uint16_t offset) { return peekByte(machine(), segment, offset); }
uint16_t peekWord(uint16_t segment, uint16_t offset) {
  return peekWord(machine(), segment, offset);
}

namespace bios {
void setVideoMode(uint8_t mode) { pc::setVideoMode(machine(), mode); }
VideoModeInfo getVideoMode() { return pc::getVideoMode(machine()); }
void selectActivePage(uint8_t page) { pc::selectActivePage(machine(), page); }
void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  pc::setCursorPosition(machine(), page, row, column);
}
void setPaletteRegister(uint8_t index, uint8_t value) {
  pc::setPaletteRegister(machine(), index, value);
}
void readAllPalette(std::span<uint8_t, 17> registers) { pc::readAllPalette(machine(), registers); }
void setAllPalette(std::span<const uint8_t, 17> registers) {
  pc::setAllPalette(machine(), registers);
}
void writeTeletype(uint8_t character) { pc::writeTeletype(machine(), character); }
}   // namespace bios

}   // namespace pc
