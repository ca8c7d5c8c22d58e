// The keyboard: the BIOS type-ahead buffer of key words (character, scan code), the BIOS shift
// flags, and the keyboard controller's data port 0x60 holding the last make code received.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

struct Keyboard {
  static constexpr int bufferSize = 16;   // one slot always free, as in the BIOS: 15 keys
  std::array<uint16_t, bufferSize> buffer{};  // low byte character, high byte scan code
  int head = 0, tail = 0;
  uint8_t port60 = 0;      // make code of the last key sent
  uint8_t shiftFlags = 0;  // bit 0 right Shift, 1 left Shift, 2 CTRL, 3 ALT, 5 NumLock
};

// A key arrives from the keyboard: its make code goes to port 0x60 and, unless the buffer is
// full, its key word into the buffer. Returns false when the buffer was full.
bool keyboardPush(Keyboard& kb, uint8_t makeCode, uint8_t character, uint8_t scan);
bool keyboardEmpty(const Keyboard& kb);
uint16_t keyboardPeek(const Keyboard& kb);   // buffer not empty
uint16_t keyboardTake(Keyboard& kb);         // buffer not empty

}  // namespace pc
