#include "hp48/pc_charset.h"

#include <array>

#include "hp48/charset.h"
#include "pc/cp437.h"

namespace hp48 {

namespace {

std::array<uint8_t, 256> buildPcToHp() {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    table[b] = b;
    if (b < 0x20) continue;   // controls are keys, not characters
    if (const auto code = hpCodeOf(pc::cp437ToUnicode(b))) table[b] = *code;
  }
  return table;
}

}  // namespace

uint8_t hpCodeOfPcCharacter(uint8_t pcByte) {
  static const std::array<uint8_t, 256> pcToHp = buildPcToHp();
  return pcToHp[pcByte];
}

}  // namespace hp48
