// A fresh directory under /tmp (or a given directory) for one test, removed with everything in it when it goes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  explicit TempDir(std::string_view parent);   // in another place than /tmp
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/relativePath
  std::string file(std::string_view relativePath) const;
  // Writes bytes to path()/relativePath, creating the directories on the way.
  void write(std::string_view relativePath, std::string_view bytes) const;
  // The file's bytes; fails the test (and gives "") when it cannot be read.
  std::string read(std::string_view relativePath) const;
  bool exists(std::string_view relativePath) const;

 private:
  std::string path_;
};

// The bytes of any file; empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);

}  // namespace testsupport
