// The first start of a user: the home directory behind C:\HP\KESTRA gets the installed default
// parameter file and fonts.
#pragma once
#include <string>
#include <string_view>

namespace host {

// Where an installed program finds its default TAVO.PAR and fonts: <prefix>/share/tavo beside
// the <prefix>/bin that holds the running program, so that an install tree still works once
// moved; for a program run from the build tree, the build's tavo-defaults beside it. The first
// of these that holds a TAVO.PAR, else the installed place (to say where it was looked for).
std::string installedDefaultsDir();

// When hostHome (a host directory) does not exist yet, creates it and copies every file of
// defaultsDir into it, TAVO.PAR last. A home that exists is left exactly as it is, so a missing
// parameter file there gives the editor's start-up message. True when hostHome holds a TAVO.PAR
// afterwards.
bool seedKestraHome(const std::string& hostHome, const std::string& defaultsDir);

// What the start-up did to C:\HP\KESTRA, to explain a failure.
struct KestraHome {
  std::string home;          // the host directory behind C:\HP\KESTRA
  std::string defaults;      // where the defaults were taken from; empty: TAVO_DEFAULTS empty
  bool defaultsFound = false;   // defaults holds a TAVO.PAR
  bool existed = false;         // the home was there already, so nothing was copied
};

// Seeds home (when not empty) from TAVO_DEFAULTS, or when that is not set from the installed
// defaults; a TAVO_DEFAULTS that is set and empty seeds nothing.
KestraHome prepareKestraHome(const std::string& home);

// Lines for the terminal after the editor could not start for want of a parameter file: which
// directory it read, where the defaults were looked for, and how to mend it.
std::string explainMissingParameters(const KestraHome& kestra, std::string_view program);

}  // namespace host
