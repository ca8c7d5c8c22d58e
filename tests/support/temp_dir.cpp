#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport {

namespace {
// Tests make files and directories read-only; give the owner access back, each directory before
// looking into it, so that everything can go.
void restoreAccess(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || std::filesystem::is_symlink(status)) return;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  if (!std::filesystem::is_directory(status)) return;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
    restoreAccess(entry.path());
  }
}
}  // namespace

TempDir::TempDir() : TempDir("/tmp") {}

TempDir::TempDir(std::string_view parent) {
  std::string name = std::string(parent) + "/tavo-test-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory in " << parent;
    return;
  }
  path_ = name;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  restoreAccess(path_);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view relativePath) const {
  return path_ + "/" + std::string(relativePath);
}

void TempDir::write(std::string_view relativePath, std::string_view bytes) const {
  const std::filesystem::path target = file(relativePath);
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << target;
}

std::string TempDir::read(std::string_view relativePath) const {
  std::ifstream in(file(relativePath), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file(relativePath);
    return {};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::exists(std::string_view relativePath) const {
  std::error_code ec;
  return std::filesystem::exists(file(relativePath), ec);
}

}  // namespace testsupport
