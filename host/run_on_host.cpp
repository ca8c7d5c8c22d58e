#include <cstdio>
#include <memory>

#include "host/run.h"
#include "pc/machine.h"
#include "pc/services.h"

namespace host {

int runOnHost(pc::Host& host, int (*program)()) {
  // The machine outlives the program on every way out: DOS's exit ends the process from inside
  // the program, with this frame still on the stack.
  auto machine = std::make_unique<pc::Machine>();
  machine->host = &host;   // initMachine leaves the host as it is
  pc::initMachine(*machine, pc::dosConfigFromEnvironment());
  pc::attachMachine(machine.get());
  const int status = program();
  host.exiting(*machine, status);
  std::fflush(stdout);
  pc::attachMachine(nullptr);
  return status;
}

}  // namespace host
