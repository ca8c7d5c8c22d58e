// DOS on the host's file system: drives A: to D: mapped to host directories, C:\HP\KESTRA mapped
// to the editor's home directory, file handles, the directory search, the current drive and
// directories. See the functions in services.h; this is the state behind them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/services.h"

namespace pc {

struct DosConfig {
  std::array<std::string, 4> driveRoots;  // host directory of A: .. D:, empty = not mapped
  std::string kestraHome;                 // host directory behind C:\HP\KESTRA
  std::string startDirectory;             // host directory the program starts in
};

// Reads TAVO_DRIVE_A .. TAVO_DRIVE_D, TAVO_HOME (default $XDG_DATA_HOME/tavo or
// ~/.local/share/tavo) and the host's current directory.
DosConfig dosConfigFromEnvironment();

struct DosFile {
  int fd = -1;           // host descriptor; -1 = free handle
};

struct Dos {
  DosConfig config;
  uint8_t currentDrive = 2;                    // 0 = A:
  std::array<std::string, 4> currentDirectory; // per drive, DOS form without drive, e.g. "HP\\X"
  std::array<DosFile, 20> files;               // handles 0-4 are the standard devices
  dos::FindData dta;
  std::vector<dos::FindData> searchResults;    // entries of the running find first/next
  size_t searchNext = 0;
  // Test fault: the next write stores only this many bytes (and reports that count); -1 = off.
  int shortNextWrite = -1;
};

void initDos(Dos& d, const DosConfig& config);

}  // namespace pc
