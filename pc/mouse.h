// The mouse driver's state: position in virtual pixels, buttons, the cursor's hide count and
// the left button's release counter.
#pragma once
#include <cstdint>

namespace pc {

struct Mouse {
  bool installed = true;   // a driver answers the reset
  uint16_t x = 0, y = 0;   // virtual coordinates: text cell x 8
  uint16_t buttons = 0;    // bit 0 left, bit 1 right
  int hideCount = 1;       // the cursor shows when this is 0; reset sets it to 1
  uint16_t leftReleases = 0;
  uint32_t stateReads = 0; // state calls answered: tells whether the program has seen the buttons
  // The quick-click rule of host_input.h: a left press waited on, the state calls answered
  // before it, and the releases held back until the program has seen it.
  bool pressAwaited = false;
  uint32_t readsAtPress = 0;
  uint16_t heldReleases = 0;
};

}  // namespace pc
