#include "pc/keyboard.h"

namespace pc {

namespace {
int nextSlot(int i) { return (i + 1) % Keyboard::bufferSize; }
}  // namespace

bool keyboardPush(Keyboard& kb, uint8_t makeCode, uint8_t character, uint8_t scan) {
  kb.port60 = makeCode;
  if (nextSlot(kb.tail) == kb.head) return false;   // full: the BIOS beeps and drops it
  kb.buffer[kb.tail] = static_cast<uint16_t>(character | (scan << 8));
  kb.tail = nextSlot(kb.tail);
  return true;
}

bool keyboardEmpty(const Keyboard& kb) { return kb.head == kb.tail; }

// Both answer 0 on an empty buffer rather than step the head past the tail.
uint16_t keyboardPeek(const Keyboard& kb) { return keyboardEmpty(kb) ? 0 : kb.buffer[kb.head]; }

uint16_t keyboardTake(Keyboard& kb) {
  if (keyboardEmpty(kb)) return 0;
  const uint16_t word = kb.buffer[kb.head];
  kb.head = nextSlot(kb.head);
  return word;
}

}  // namespace pc
