#include "hp48/parameters.h"

#include <algorithm>
#include <span>

#include "hp48/safe_save.h"
#include "pc/services.h"

namespace hp48 {

namespace {

namespace dos = pc::dos;

constexpr int recordSize = 3;

// A read of exactly the whole span.
bool readExactly(uint16_t handle, std::span<uint8_t> into) {
  const dos::Result r = dos::readFile(handle, into);
  return r && r.value == into.size();
}

bool giveUp(uint16_t handle) {
  dos::closeFile(handle);
  return false;
}

void failOn(const dos::Result& r) {
  if (!r) pc::runtimeError(r.error);
}

}  // namespace

bool loadParameters(EditorParameters& params) {
  const dos::Result opened = dos::openFile(parameterFilePath, 2);
  if (!opened) return false;
  const uint16_t handle = static_cast<uint16_t>(opened.value);

  uint8_t n = 0;
  if (!readExactly(handle, std::span(&n, 1))) return giveUp(handle);
  char* pathChars = params.defaultFontPath.chars.data();
  if (!readExactly(handle, std::span(reinterpret_cast<uint8_t*>(pathChars), n)))
    return giveUp(handle);
  params.defaultFontPath.length = n;
  if (!readExactly(handle, params.specialChars)) return giveUp(handle);

  // The size, then back to the first record.
  const uint32_t recordsStart = n + 1u + params.specialChars.size();
  const dos::Result end = dos::seekFile(handle, dos::seek::fromEnd, 0);
  failOn(end);
  failOn(dos::seekFile(handle, dos::seek::fromStart, static_cast<int32_t>(recordsStart)));
  const uint32_t records = end.value > recordsStart ? (end.value - recordsStart) / recordSize : 0;
  // Records beyond the table's room stay in the file, unread.
  params.keyComboCount = static_cast<int16_t>(std::min<uint32_t>(records, keyComboRoom));

  if (params.keyComboCount > 0) {
    std::array<uint8_t, keyComboRoom * recordSize> raw;
    const auto want = std::span(raw).first(params.keyComboCount * recordSize);
    const dos::Result r = dos::readFile(handle, want);
    failOn(r);
    if (r.value != want.size()) pc::runtimeError(shortReadError);
    for (int i = 0; i < params.keyComboCount; ++i)
      params.keyCombos[i] = {raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]};
  }
  failOn(dos::closeFile(handle));
  return true;
}

void saveParameters(const EditorParameters& params) {
  std::array<uint8_t, 1 + 255> path{};
  path[0] = params.defaultFontPath.length;
  std::copy_n(params.defaultFontPath.chars.begin(), path[0], path.begin() + 1);

  const int count = std::clamp<int>(params.keyComboCount, 0, keyComboRoom);
  std::array<uint8_t, keyComboRoom * recordSize> raw{};
  for (int i = 0; i < count; ++i) {
    const KeyCombo& k = params.keyCombos[i];
    raw[3 * i] = k.character;
    raw[3 * i + 1] = k.scan;
    raw[3 * i + 2] = k.shift;
  }
  const uint16_t error =
      saveFileSafely(parameterFilePath, {std::span<const uint8_t>(path).first(1 + path[0]),
                                         std::span<const uint8_t>(params.specialChars),
                                         std::span<const uint8_t>(raw).first(count * recordSize)});
  if (error != 0) pc::runtimeError(error);
}

}  // namespace hp48
