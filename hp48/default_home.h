// The first start of a user: the home directory behind C:\HP\KESTRA gets the installed default
// parameter file and fonts.
#pragma once
#include <string>
#include <string_view>

namespace hp48 {

// The directory the default TAVO.PAR and fonts were installed to.
std::string_view installedDefaultsDir();

// When hostHome (a host directory) holds no TAVO.PAR, creates it if needed and copies every file
// of defaultsDir into it, TAVO.PAR last. A file the user already has (in any letter case) is
// never replaced. True when hostHome holds a TAVO.PAR afterwards.
bool seedKestraHome(const std::string& hostHome, const std::string& defaultsDir);

}  // namespace hp48
