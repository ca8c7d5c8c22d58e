// The tavo program: the text editor on the emulated PC.
#include <cstdlib>
#include <string>

#include "editor/editor.h"
#include "host/default_home.h"
#include "host/run.h"
#include "pc/dos.h"

int main() {
  // A first start finds C:\HP\KESTRA empty: it gets the installed parameter file and fonts.
  // TAVO_DEFAULTS names another directory of defaults; set and empty, nothing is seeded.
  const pc::DosConfig config = pc::dosConfigFromEnvironment();
  const char* defaults = std::getenv("TAVO_DEFAULTS");
  const std::string defaultsDir(defaults != nullptr ? std::string_view(defaults)
                                                    : host::installedDefaultsDir());
  if (!config.kestraHome.empty() && !defaultsDir.empty()) {
    host::seedKestraHome(config.kestraHome, defaultsDir);
  }
  return host::runProgram(editor::startEditor, "tavo");
}
