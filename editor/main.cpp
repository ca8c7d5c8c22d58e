// The tavo program: the text editor on the emulated PC.
#include <cstdio>
#include <string>

#include "editor/editor.h"
#include "host/command_line.h"
#include "host/default_home.h"
#include "host/run.h"
#include "pc/dos.h"

#ifndef TAVO_VERSION
#define TAVO_VERSION "?"
#endif

namespace {

constexpr const char* usage =
    "Usage: tavo [FILE]\n"
    "A text editor for HP48 texts, drawn in a window with the calculator's own font.\n"
    "\n"
    "  FILE       a text to open at start: an HP48 string as the calculator's Kermit sends\n"
    "             it, or a plain file\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "TAVO_HOME is the directory of the settings and fonts (C:\\HP\\KESTRA), by default\n"
    "~/.local/share/tavo; TAVO_DRIVE_A to TAVO_DRIVE_D map the DOS drives. TAVO_HOST=script\n"
    "runs without a window, with keys from the file TAVO_KEYS. See man tavo.\n";

}  // namespace

int main(int argc, char* argv[]) {
  const host::CommandLine line = host::readCommandLine(argc, argv);
  switch (line.action) {
    case host::CommandLine::Action::help:
      std::fputs(usage, stdout);
      return 0;
    case host::CommandLine::Action::version:
      std::puts("tavo " TAVO_VERSION);
      return 0;
    case host::CommandLine::Action::mistake:
      std::fprintf(stderr, "tavo: %s\nTry 'tavo --help'.\n", line.mistake.c_str());
      return 2;
    case host::CommandLine::Action::run:
      break;
  }

  const pc::DosConfig config = pc::dosConfigFromEnvironment();
  if (!line.file.empty()) {
    std::string name, reason;
    if (!host::startFileName(config, line.file, name, reason)) {
      std::fprintf(stderr, "tavo: cannot open %s: %s\n", line.file.c_str(), reason.c_str());
      return 2;
    }
    editor::setStartText(name);
  }
  // A first start finds C:\HP\KESTRA empty: it gets the installed parameter file and fonts.
  const host::KestraHome kestra = host::prepareKestraHome(config.kestraHome);
  const int status = host::runProgram(editor::startEditor, "tavo");
  if (status == editor::startFailureStatus) {
    std::fputs(host::explainMissingParameters(kestra, "tavo").c_str(), stderr);
  }
  return status;
}
