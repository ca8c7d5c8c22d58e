#include "host/default_home.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#ifndef TAVO_DEFAULTS_DIR
#define TAVO_DEFAULTS_DIR ""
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

std::string_view installedDefaultsDir() { return TAVO_DEFAULTS_DIR; }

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
