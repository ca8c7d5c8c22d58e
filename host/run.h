// Starting a program on the emulated PC.
#pragma once

namespace pc {
struct Host;
}

namespace host {

// Creates a machine (drives and home from the environment), attaches it, and runs program on it
// under the host that TAVO_HOST names: the SDL2 window by default, "script" for the script host
// (keys from TAVO_KEYS, snapshots into TAVO_SNAPSHOTS). Returns the program's exit status.
int runProgram(int (*program)(), const char* windowTitle);

// What runProgram does once it has its host: a machine with drives and home from the
// environment, shown by host, runs program. Returns the program's exit status.
int runOnHost(pc::Host& host, int (*program)());

}  // namespace host
