// The window host: the emulated screen in an SDL2 window, the host's keyboard and mouse as the
// PC's, and the retrace bit from the real clock (60 retraces a second).
//
// Keys: the physical key gives the make code; the host's keyboard layout gives the character
// (so AZERTY users type their own letters), while keys held with CTRL or the left ALT, function,
// cursor and editing keys and the keypad come from the PC key table. The right ALT key is
// AltGr: it chooses characters and is not ALT. A dead key's accent comes with the next key
// (with Space, alone). Keys enter the type-ahead buffer one at a time, each once the program has
// taken the one before, so that port 0x60 and the shift flags read after a key are its own.
// F11 switches full screen and is not sent.
// Closing the window is the program's quit key (pc::closeWindow): it asks its question, and a
// second close while the question shows ends it as yes would. A signal (SIGINT, SIGTERM) ends
// the program at once through its quit handler.
#pragma once
#include <memory>
#include <string>

#include "pc/host.h"

namespace host {

// nullptr with error set when no window can be opened (no display).
std::unique_ptr<pc::Host> makeWindowHost(const char* title, std::string& error);

}  // namespace host
