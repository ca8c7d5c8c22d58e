// Inline bodies of the hot services: the graphics window and the Graphics Controller's ports.
// Included at the end of services.h; not to be included on its own. They reach the attached
// machine's adapter through a pointer of their own, so that this header needs only the adapter.
#pragma once
#include "pc/ega.h"

namespace pc {

namespace detail {
extern Ega* attachedEga;        // the adapter of the attached machine, or null
[[noreturn]] void reportNoMachine();
// Every port but the Graphics Controller's goes out of line.
void outOther(uint16_t port, uint8_t value);

inline Ega& attachedAdapter() {
  if (attachedEga == nullptr) [[unlikely]] reportNoMachine();
  return *attachedEga;
}
}  // namespace detail

inline uint8_t readVideo(uint16_t offset) { return egaRead(detail::attachedAdapter(), offset); }
inline void writeVideo(uint16_t offset, uint8_t value) {
  egaWrite(detail::attachedAdapter(), offset, value);
}

inline void outb(uint16_t port, uint8_t value) {
  if (port == ioport::graphicsIndex || port == ioport::graphicsData) {
    egaOut(detail::attachedAdapter(), port, value);
  } else {
    detail::outOther(port, value);
  }
}

// A 16-bit write: the index to the port, the value to the port after it.
inline void outw(uint16_t port, uint16_t value) {
  outb(port, static_cast<uint8_t>(value & 0xFF));
  outb(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

inline void setIndexedRegister(uint16_t indexPort, uint8_t index, uint8_t value) {
  outw(indexPort, static_cast<uint16_t>(index | value << 8));
}

inline void setGraphicsRegister(uint8_t index, uint8_t value) {
  setIndexedRegister(ioport::graphicsIndex, index, value);
}

}  // namespace pc
