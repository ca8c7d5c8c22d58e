// The first start of a user: the home directory behind C:\HP\KESTRA gets the installed default
// parameter file and fonts.
#pragma once
#include <string>
#include <string_view>

namespace host {

// The directory the default TAVO.PAR and fonts were installed to.
std::string_view installedDefaultsDir();

// When hostHome (a host directory) does not exist yet, creates it and copies every file of
// defaultsDir into it, TAVO.PAR last. A home that exists is left exactly as it is, so a missing
// parameter file there gives the editor's start-up message. True when hostHome holds a TAVO.PAR
// afterwards.
bool seedKestraHome(const std::string& hostHome, const std::string& defaultsDir);

}  // namespace host
