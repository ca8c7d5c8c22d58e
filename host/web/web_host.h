// The web host: the emulated screen in the page's canvas, the page's keyboard and mouse events
// as the PC's, and the retraces from the browser's animation frames (60 a second).
//
// The program runs on the page's only thread. Where it waits (for a key, for a retrace, or
// polling with nothing coming) the host hands the thread back to the browser until an event or
// the next animation frame comes, through Asyncify; the page's events wait in a queue that only
// the host empties, so nothing touches the machine while the program is between two steps.
//
// Keys: KeyboardEvent.code names the physical key, which gives the make code; the page's
// keyboard layout gives the character (event.key) of the letter, digit and symbol keys unless
// CTRL or the left ALT is held; the other keys, and those combinations, come from the PC key
// table, as in the window host. AltGr chooses characters and is not ALT.
#pragma once
#include <memory>

#include "pc/host.h"

namespace host {

std::unique_ptr<pc::Host> makeWebHost();

}  // namespace host
