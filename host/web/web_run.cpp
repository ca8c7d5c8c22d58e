// Starting a program in the web page: the one host there is.
#include <memory>

#include "host/run.h"
#include "host/web/web_host.h"

namespace host {

int runProgram(int (*program)(), const char* windowTitle) {
  (void)windowTitle;   // the page names the program itself
  const std::unique_ptr<pc::Host> host = makeWebHost();
  return runOnHost(*host, program);
}

}  // namespace host
