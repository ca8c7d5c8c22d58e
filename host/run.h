// Starting a program on the emulated PC.
#pragma once

namespace host {

// Creates a machine (drives and home from the environment), attaches it, and runs program on it
// under the host that TAVO_HOST names: the SDL2 window by default, "script" for the script host
// (keys from TAVO_KEYS, snapshots into TAVO_SNAPSHOTS). Returns the program's exit status.
int runProgram(int (*program)(), const char* windowTitle);

}  // namespace host
