// The standard PC key table (US layout): for each physical key, the key word the BIOS puts in
// the type-ahead buffer plain, with Shift, with CTRL and with ALT. Hosts use it to turn a key
// press into what the keyboard would send.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/keys.h"

namespace pc {

struct KeyStroke {
  uint8_t character = 0;   // 0 for an extended key
  uint8_t scan = 0;        // scan code, or the extended code when character is 0
};

struct KeyDefinition {
  std::string_view name;   // "a", "7", "Enter", "F1", "KP7", "Minus", ...
  uint8_t makeCode;        // what port 0x60 holds after the key, whatever the modifiers
  // nullopt where the BIOS gives no key word for that combination (CTRL+1, ALT+keypad digit).
  std::optional<KeyStroke> plain, shift, ctrl, alt;
};

std::span<const KeyDefinition> keyTable();
// Exact name as in the table; nullptr if there is none.
const KeyDefinition* findKey(std::string_view name);
// The main-block key that types this ASCII character on a US layout, and whether Shift is
// needed for it. Space, Tab and Enter (for '\r') included; nullptr for other characters.
struct TypedCharacter { const KeyDefinition* key; bool shifted; };
std::optional<TypedCharacter> findKeyForCharacter(uint8_t character);
// The key word the key gives with these shift flags: ALT wins over CTRL, CTRL over Shift
// (either Shift key).
std::optional<KeyStroke> strokeFor(const KeyDefinition& key, uint8_t shiftFlags);

}  // namespace pc
