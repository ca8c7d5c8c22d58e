#include "convert/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hp48/safe_save.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace convert {

namespace {

namespace fs = std::filesystem;
constexpr uint8_t driveC = 2;

bool isStandardStream(std::string_view path) { return path == "-"; }

std::string inQuotes(std::string_view path) { return "'" + std::string(path) + "'"; }

bool readStream(std::FILE* file, std::vector<uint8_t>& bytes) {
  uint8_t buffer[65536];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > maxInputBytes || n < sizeof buffer) break;
  }
  return std::ferror(file) == 0;
}

bool writeStandardOutput(std::span<const uint8_t> bytes, std::string& error) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if (!written || std::fflush(stdout) != 0) {
    error = std::string("cannot write to standard output: ") + std::strerror(errno);
    return false;
  }
  return true;
}

std::string dosErrorText(uint16_t code) {
  namespace error = pc::dos::error;
  switch (code) {
    case error::accessDenied: return "access denied (a read-only file, or a directory)";
    case error::pathNotFound:
    case error::notReady: return "its directory cannot be reached";
    case error::writeFault: return "write error";
    case hp48::shortWriteError: return "the disk is full";
    default: return "DOS error " + std::to_string(code);
  }
}

// The one machine whose DOS the safe save runs on; its C: is set for each file written.
pc::Machine& fileMachine() {
  static pc::Machine machine;
  return machine;
}

// The last part of a name to write, which must name a file, and its DOS spelling. An existing
// file needs force; a directory is never replaced.
bool checkTarget(const fs::path& target, bool force, std::string& dosLeaf, std::string& error) {
  const std::string leaf = target.filename().string();
  const std::string shown = inQuotes(target.string());
  if (leaf.empty() || leaf == "." || leaf == "..") {
    error = "cannot write " + shown + ": it names a directory";
    return false;
  }
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = "cannot write " + shown + ": it is a directory";
      return false;
    }
    if (!force) {
      error = shown + " exists; --force replaces it";
      return false;
    }
  }
  const std::optional<std::string> cp437 = pc::utf8ToCp437(leaf);
  if (!cp437 || cp437->find('\\') != std::string::npos) {
    error = "cannot write " + shown +
            ": its name has characters outside code page 437, which the safe save cannot name";
    return false;
  }
  dosLeaf = *cp437;
  return true;
}

// Attaches the machine with C: on the host directory, and makes sure that dosName reaches the
// file leaf there itself, not another one that differs only in case.
bool startDosIn(const fs::path& directory, const std::string& dosName, const std::string& leaf,
                std::string& error) {
  pc::DosConfig config;
  config.driveRoots[driveC] = directory.string();
  config.startDirectory = config.driveRoots[driveC];
  pc::Machine& machine = fileMachine();
  pc::initMachine(machine, config);
  pc::attachMachine(&machine);
  pc::HostPath resolved;
  if (!pc::resolvePath(machine.dos, dosName, resolved)) {
    error = "its directory cannot be reached";
    return false;
  }
  if (resolved.host != pc::joinHostPath(machine.dos.config.driveRoots[driveC], leaf)) {
    error = "it differs only in case from " +
            inQuotes(fs::path(resolved.host).filename().string()) +
            ", which the safe save would replace";
    return false;
  }
  return true;
}

bool saveThroughDos(const std::string& dosName, std::span<const uint8_t> bytes,
                    std::string& error) {
  if (const uint16_t e = hp48::saveFileSafely(dosName, {bytes})) {
    error = dosErrorText(e);
    return false;
  }
  return true;
}

}  // namespace

std::string shownPath(std::string_view path, bool output) {
  if (isStandardStream(path)) return output ? "standard output" : "standard input";
  return std::string(path);
}

bool readInput(std::string_view path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  bool ok = true;
  if (isStandardStream(path)) {
    ok = readStream(stdin, bytes);
  } else {
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      error = inQuotes(path) + " is a directory";
      return false;
    }
    std::FILE* file = std::fopen(std::string(path).c_str(), "rb");
    if (file == nullptr) {
      error = "cannot read " + inQuotes(path) + ": " + std::strerror(errno);
      return false;
    }
    ok = readStream(file, bytes);
    std::fclose(file);
  }
  if (!ok) {
    error = "cannot read " + shownPath(path, false) + ": " + std::strerror(errno);
    return false;
  }
  if (bytes.size() > maxInputBytes) {
    error = shownPath(path, false) + " is larger than 16 MiB: no HP48 text or font is";
    return false;
  }
  return true;
}

bool checkOutputPath(std::string_view path, bool force, std::string& error) {
  std::string dosLeaf;
  return checkTarget(fs::path(path), force, dosLeaf, error);
}

bool writeOutput(std::string_view path, std::span<const uint8_t> bytes, bool force,
                 std::string& error) {
  if (isStandardStream(path)) return writeStandardOutput(bytes, error);
  const fs::path target(path);
  std::string dosLeaf;
  if (!checkTarget(target, force, dosLeaf, error)) return false;
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string dosName = "C:\\" + dosLeaf;
  if (!startDosIn(directory, dosName, target.filename().string(), error) ||
      !saveThroughDos(dosName, bytes, error)) {
    error = "cannot write " + inQuotes(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace convert
