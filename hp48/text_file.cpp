#include "hp48/text_file.h"

#include <algorithm>
#include <span>

#include "hp48/safe_save.h"
#include "hp48/transfer_header.h"
#include "pc/services.h"

namespace hp48 {

namespace {

namespace dos = pc::dos;

constexpr int stringHeaderSize = 5;  // prolog and length field, on a byte boundary

// The text taken from bytes just read at place (n of them): the bytes themselves for a plain
// file, or a space and the string's characters, moved down in place. Returns its length, or -1
// for a transfer file without a string prolog.
int takeText(std::span<uint8_t> place, int n) {
  const std::span<const uint8_t> read = place.first(n);
  if (!hasTransferSignature(read)) return n;
  const int p = findProlog(read, 6, n - 2, stringPrologLow, stringPrologHigh);
  if (p < 0) return -1;
  const int first = p + stringHeaderSize;
  const int characters = std::max(0, n - first);
  place[0] = ' ';
  if (characters > 0) std::copy(place.begin() + first, place.begin() + n, place.begin() + 1);
  return 1 + characters;
}

// Reads the file into the buffer from position `at`, at most room bytes, and takes its text
// there. With a limit, the file's size is asked first so that a file that cannot fit (counted
// up to the buffer's size) is refused before anything is read.
LoadStatus readText(std::string_view name, std::span<uint8_t> bytes, int at, bool sizeLimited,
                    int& taken) {
  const dos::Result opened = dos::openFile(name, 2);
  if (!opened) return LoadStatus::fileError;
  const uint16_t handle = static_cast<uint16_t>(opened.value);
  const int capacity = static_cast<int>(bytes.size());
  const int room = capacity - at;

  bool ok = true;
  bool tooLong = false;
  int n = 0;
  if (sizeLimited) {
    const dos::Result end = dos::seekFile(handle, dos::seek::fromEnd, 0);
    ok = end && dos::seekFile(handle, dos::seek::fromStart, 0);
    tooLong = ok && std::min<uint32_t>(end.value, capacity) > static_cast<uint32_t>(room);
  }
  if (ok && !tooLong) {
    const dos::Result r = dos::readFile(handle, bytes.subspan(at, room));
    ok = static_cast<bool>(r);
    n = ok ? static_cast<int>(std::min<uint32_t>(r.value, room)) : 0;
  }
  if (!dos::closeFile(handle) || !ok) return LoadStatus::fileError;
  if (tooLong) return LoadStatus::textTooLong;

  taken = takeText(bytes.subspan(at, room), n);
  return taken < 0 ? LoadStatus::noStringObject : LoadStatus::success;
}

}  // namespace

LoadStatus loadText(std::string_view name, std::span<uint8_t> bytes, int16_t& length) {
  int taken = 0;
  const LoadStatus status = readText(name, bytes, 0, false, taken);
  if (status == LoadStatus::success) length = static_cast<int16_t>(taken);
  return status;
}

LoadStatus includeText(std::string_view name, std::span<uint8_t> bytes, int16_t& length,
                       int16_t offset) {
  const int used = std::clamp<int>(length, 0, static_cast<int>(bytes.size()));
  int taken = 0;
  const LoadStatus status = readText(name, bytes, used, true, taken);
  if (status != LoadStatus::success) return status;
  // Read after the text, then turned into place: the bytes from offset on move up.
  const int at = std::clamp<int>(offset, 0, used);
  auto begin = bytes.begin();
  std::rotate(begin + at, begin + used, begin + used + taken);
  length = static_cast<int16_t>(used + taken);
  return status;
}

LoadStatus includeText(std::string_view name, std::span<uint8_t> bytes, int16_t& length) {
  return includeText(name, bytes, length, length);
}

bool saveText(std::string_view name, std::span<const uint8_t> bytes, int16_t length) {
  const int used = std::clamp<int>(length, 0, static_cast<int>(bytes.size()));
  return saveFileSafely(name, {bytes.first(used)}) == 0;
}

}  // namespace hp48
