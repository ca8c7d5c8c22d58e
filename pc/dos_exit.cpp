// Ending the program: DOS function 4Ch and the run-time error report.
#include <cstdio>
#include <cstdlib>

#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {

std::string runtimeErrorLine(uint16_t number) {
  char line[32];
  std::snprintf(line, sizeof line, "Runtime error %03u\n", static_cast<unsigned>(number));
  return line;
}

void exitMachine(Machine& m, uint8_t code) {
  if (m.host != nullptr) m.host->exiting(m, code);
  std::fflush(stdout);
  std::exit(code);
}

void reportRuntimeError(Machine& m, uint16_t number) {
  std::fputs(runtimeErrorLine(number).c_str(), stdout);
  exitMachine(m, static_cast<uint8_t>(number));
}

}  // namespace pc
