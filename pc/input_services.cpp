// The BIOS keyboard service (INT 16h) and the mouse driver (INT 33h) on the attached machine.
#include "pc/machine.h"
#include "pc/services.h"

namespace pc {

namespace bios {

namespace {
KeyWord splitKeyWord(uint16_t word) {
  return {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}
}  // namespace

KeyWord readKey() {
  Machine& m = machine();
  while (keyboardEmpty(m.keyboard)) {
    // Without a host no key can ever come; answer an empty key word rather than spin.
    if (m.host == nullptr) return {0, 0};
    m.host->waitForKey(m);
  }
  return splitKeyWord(keyboardTake(m.keyboard));
}

std::optional<KeyWord> peekKey() {
  Machine& m = machine();
  if (keyboardEmpty(m.keyboard) && m.host != nullptr) m.host->poll(m);
  if (keyboardEmpty(m.keyboard)) return std::nullopt;
  return splitKeyWord(keyboardPeek(m.keyboard));
}

uint8_t shiftFlags() { return machine().keyboard.shiftFlags; }

}  // namespace bios

namespace mouse {

ResetResult reset() {
  Mouse& mouse = machine().mouse;
  if (!mouse.installed) return {false, 0};
  mouse.hideCount = 1;
  mouse.leftReleases = 0;
  return {true, 2};
}

void showCursor() {
  Mouse& mouse = machine().mouse;
  if (mouse.hideCount > 0) --mouse.hideCount;   // never below zero, as the driver does
}

void hideCursor() { ++machine().mouse.hideCount; }

State state() {
  Machine& m = machine();
  if (m.host != nullptr) m.host->poll(m);
  ++m.mouse.stateReads;
  return {m.mouse.buttons, m.mouse.x, m.mouse.y};
}

uint16_t releaseCount(uint16_t button) {
  Machine& m = machine();
  if (button != 0) return 0;   // only the left button's count is kept
  // No poll here: a double-click check clears the count, lets time pass, and reads it again;
  // releases arrive with that time, not with the call that clears.
  const uint16_t count = m.mouse.leftReleases;
  m.mouse.leftReleases = 0;
  return count;
}

}  // namespace mouse

}  // namespace pc
