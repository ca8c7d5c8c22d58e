// The tavo program: the text editor on the emulated PC.
#include <string>

#include "editor/editor.h"
#include "host/run.h"
#include "hp48/default_home.h"
#include "pc/dos.h"

namespace {

int startEditorMain() { return editor::startEditor(); }

}  // namespace

int main() {
  // A first start finds C:\HP\KESTRA empty: it gets the installed parameter file and fonts.
  const pc::DosConfig config = pc::dosConfigFromEnvironment();
  if (!config.kestraHome.empty()) {
    hp48::seedKestraHome(config.kestraHome, std::string(hp48::installedDefaultsDir()));
  }
  return host::runProgram(startEditorMain, "tavo");
}
