#include "host/default_home.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

// The installed defaults as seen from the installed program's directory: a path relative to
// it (../share/tavo), or an absolute one when the data directory was given as one. A build
// whose defaults lie in one fixed place (the web page's preloaded files) names it in
// TAVO_DEFAULTS_DIR instead.
#ifndef TAVO_DEFAULTS_FROM_BINDIR
#define TAVO_DEFAULTS_FROM_BINDIR "../share/tavo"
#endif

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view parameterFileName = "TAVO.PAR";

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// DOS finds names in any case, so a user's "tavo.par" counts as TAVO.PAR.
bool holdsName(const fs::path& directory, std::string_view name) {
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    if (sameNameIgnoringCase(it->path().filename().string(), name)) return true;
  }
  return false;
}

// The copy is the user's own: writable whatever the installed file's mode.
bool copyDefault(const fs::path& from, const fs::path& home) {
  const fs::path to = home / from.filename();
  std::error_code ec;
  if (holdsName(home, from.filename().string())) return true;
  if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return false;
  fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  return !ec;
}

}  // namespace

#ifdef TAVO_DEFAULTS_DIR
std::string installedDefaultsDir() { return TAVO_DEFAULTS_DIR; }
#else
std::string installedDefaultsDir() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path binDir = program.parent_path();
  const fs::path installed = (binDir / TAVO_DEFAULTS_FROM_BINDIR).lexically_normal();
  const fs::path buildTree = binDir / "tavo-defaults";
  for (const fs::path& candidate : {installed, buildTree}) {
    if (fs::is_regular_file(candidate / parameterFileName, ec)) return candidate.string();
  }
  return installed.string();
}
#endif

KestraHome prepareKestraHome(const std::string& home) {
  KestraHome kestra;
  kestra.home = home;
  const char* chosen = std::getenv("TAVO_DEFAULTS");
  kestra.defaults = chosen != nullptr ? std::string(chosen) : installedDefaultsDir();
  std::error_code ec;
  kestra.defaultsFound = !kestra.defaults.empty() &&
                         fs::is_regular_file(fs::path(kestra.defaults) / parameterFileName, ec);
  kestra.existed = !home.empty() && fs::exists(home, ec);
  if (!home.empty() && !kestra.defaults.empty()) seedKestraHome(home, kestra.defaults);
  return kestra;
}

std::string explainMissingParameters(const KestraHome& kestra, std::string_view program) {
  const std::string name(program);
  std::string s = name + ": C:\\HP\\KESTRA is " + kestra.home +
                  " (TAVO_HOME), and it holds no valid TAVO.PAR.\n";
  if (kestra.defaults.empty()) {
    s += name + ": TAVO_DEFAULTS is set and empty, so no defaults were copied there.\n";
  } else if (!kestra.defaultsFound) {
    s += name + ": the defaults were looked for in " + kestra.defaults +
         ", which holds no TAVO.PAR: install the program again, or set TAVO_DEFAULTS to a "
         "directory of defaults.\n";
  } else if (kestra.existed) {
    s += name + ": that directory existed, so the defaults of " + kestra.defaults +
         " were not copied into it: copy TAVO.PAR and the fonts from there, or remove or rename "
         "the directory to have it made again.\n";
  } else {
    s += name + ": the defaults of " + kestra.defaults + " could not be copied into it.\n";
  }
  return s;
}

bool seedKestraHome(const std::string& hostHome, const std::string& defaultsDir) {
  const fs::path home(hostHome);
  const fs::path defaults(defaultsDir);
  std::error_code ec;
  if (hostHome.empty()) return false;
  // A home that exists is the user's: with its TAVO.PAR or without (then the editor says the
  // parameter file is missing), it is never filled in behind the user's back.
  if (fs::exists(home, ec)) return fs::is_directory(home, ec) && holdsName(home, parameterFileName);
  if (defaultsDir.empty() || !fs::is_regular_file(defaults / parameterFileName, ec)) return false;
  fs::create_directories(home, ec);
  if (ec) return false;

  // The fonts first, the parameter file last, so that a complete seed is one with TAVO.PAR.
  for (fs::directory_iterator it(defaults, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.filename() == parameterFileName) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    if (!copyDefault(file, home)) return false;
  }
  if (ec) return false;
  return copyDefault(defaults / parameterFileName, home) && holdsName(home, parameterFileName);
}

}  // namespace host
