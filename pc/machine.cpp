// The attached machine, its power-on state, and the I/O port dispatch.
#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>

#include "pc/services.h"

namespace pc {

namespace {
Machine* attached = nullptr;
// Without a host the retrace bit simply alternates, so retrace waits still end.
bool bareRetrace = true;

bool isEgaPort(uint16_t port) {
  return (port >= 0x3C4 && port <= 0x3CF) || port == 0x3D4 || port == 0x3D5;
}
}  // namespace

Machine& machine() {
  if (attached == nullptr) {
    std::fputs("pc: a service was called with no machine attached\n", stderr);
    std::abort();
  }
  return *attached;
}

void attachMachine(Machine* m) { attached = m; }

// Everything but the host back to power-on; DOS closes what the last run left open.
void initMachine(Machine& m, const DosConfig& config) {
  m.ega = Ega{};
  m.video = VideoBios{};
  m.keyboard = Keyboard{};
  m.mouse = Mouse{};
  m.retraces = 0;
  m.quitHandler = nullptr;
  resetEgaRegisters(m.ega, 3);
  setVideoMode(m, 3);
  initDos(m.dos, config);
}

void outb(uint16_t port, uint8_t value) {
  if (isEgaPort(port)) egaOut(machine().ega, port, value);
}

void outw(uint16_t port, uint16_t value) {
  outb(port, static_cast<uint8_t>(value & 0xFF));
  outb(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t inb(uint16_t port) {
  Machine& m = machine();
  if (isEgaPort(port)) return egaIn(m.ega, port);
  if (port == 0x3DA) {
    bool retrace;
    if (m.host != nullptr) {
      retrace = m.host->verticalRetrace(m);
    } else {
      bareRetrace = !bareRetrace;
      retrace = bareRetrace;
      if (retrace) ++m.retraces;
    }
    // Bit 0 (display disabled) is set during retrace as well.
    return retrace ? 0x09 : 0x00;
  }
  if (port == 0x60) return m.keyboard.port60;
  return 0xFF;
}

void setQuitHandler(void (*handler)()) { machine().quitHandler = handler; }

}  // namespace pc
