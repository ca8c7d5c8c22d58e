#include "hp48/safe_save.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "pc/services.h"

namespace hp48 {

namespace {

namespace dos = pc::dos;

// Room for a 255-character directory part and the temporary name, or for a true name.
using PathBuffer = std::array<char, 300>;

size_t directoryPartLength(std::string_view name) {
  const size_t cut = name.find_last_of("\\/:");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

// A name in name's directory that nothing uses yet; 0 or the error that makes the directory
// unusable (path not found).
uint16_t pickTemporaryName(std::string_view name, PathBuffer& path, std::string_view& result) {
  const size_t dirLength = directoryPartLength(name);
  if (dirLength + 13 > path.size()) return dos::error::pathNotFound;
  std::copy_n(name.data(), dirLength, path.data());
  for (int i = 0; i < 1000; ++i) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "~SAV%04d.TMP", i);
    std::copy_n(leaf, 12, path.data() + dirLength);
    result = std::string_view(path.data(), dirLength + 12);
    const dos::Result probe = dos::getFileAttributes(result);
    if (probe.error == dos::error::fileNotFound) return 0;
    if (probe.error != 0) return probe.error;
  }
  return dos::error::accessDenied;
}

// A DOS write moves at most 65535 bytes (its count is 16 bits): a larger part takes several.
constexpr size_t largestWrite = 0xFFFF;

uint16_t writeParts(uint16_t handle, std::initializer_list<std::span<const uint8_t>> parts) {
  for (std::span<const uint8_t> part : parts) {
    while (!part.empty()) {
      const std::span<const uint8_t> piece = part.first(std::min(part.size(), largestWrite));
      const dos::Result w = dos::writeFile(handle, piece);
      if (!w) return w.error;
      if (w.value != piece.size()) return shortWriteError;
      part = part.subspan(piece.size());
    }
  }
  return 0;
}

}  // namespace

uint16_t saveFileSafely(std::string_view name,
                        std::initializer_list<std::span<const uint8_t>> parts) {
  // Through a symbolic link the file replaced is the one it leads to: the temporary file goes
  // beside that one, since a rename cannot cross into another file system.
  PathBuffer real{};
  if (const dos::Result t = dos::realName(name, real)) name = std::string_view(real.data(), t.value);

  // DOS create refuses to truncate these; the save must fail the same way.
  const dos::Result old = dos::getFileAttributes(name);
  if (old && (old.value & (dos::attr::readOnly | dos::attr::directory | dos::attr::volume)))
    return dos::error::accessDenied;

  PathBuffer buffer{};
  std::string_view temporary;
  if (const uint16_t e = pickTemporaryName(name, buffer, temporary)) return e;

  const dos::Result created = dos::createFile(temporary);
  if (!created) return created.error;
  const uint16_t handle = static_cast<uint16_t>(created.value);
  uint16_t error = writeParts(handle, parts);
  const dos::Result closed = dos::closeFile(handle);
  if (error == 0 && !closed) error = closed.error;
  if (error == 0) {
    const dos::Result replaced = dos::renameReplacing(temporary, name);
    if (!replaced) error = replaced.error;
  }
  if (error != 0) dos::deleteFile(temporary);
  return error;
}

}  // namespace hp48
