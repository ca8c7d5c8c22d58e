#include "pc/keytable.h"

#include <array>

namespace pc {

namespace {

constexpr std::optional<KeyStroke> none = std::nullopt;
constexpr KeyStroke ch(char c, uint8_t scan) { return {static_cast<uint8_t>(c), scan}; }
constexpr KeyStroke ext(uint8_t code) { return {0, code}; }

// A letter: lower case, upper case with Shift, its control code with CTRL, 0/make with ALT.
constexpr KeyDefinition letter(std::string_view name, uint8_t make) {
  const char c = name[0];
  return {name, make, ch(c, make), ch(static_cast<char>(c - 'a' + 'A'), make),
          ch(static_cast<char>(c - 'a' + 1), make), ext(make)};
}

// A key of the top row or a punctuation key: its two characters, CTRL and ALT as given.
constexpr KeyDefinition symbol(std::string_view name, uint8_t make, char plain, char shifted,
                               std::optional<KeyStroke> ctrl, uint8_t altCode) {
  return {name, make, ch(plain, make), ch(shifted, make), ctrl, ext(altCode)};
}

constexpr KeyDefinition function(std::string_view name, uint8_t make, uint8_t plain,
                                 uint8_t shift, uint8_t ctrl, uint8_t alt) {
  return {name, make, ext(plain), ext(shift), ext(ctrl), ext(alt)};
}

// A grey cursor or editing key: Shift leaves its code alone.
constexpr KeyDefinition cursor(std::string_view name, uint8_t make, uint8_t ctrl, uint8_t alt) {
  return {name, make, ext(make), ext(make), ext(ctrl), ext(alt)};
}

// A keypad key with NumLock on: the digit with the cursor key's scan code; Shift brings back
// the cursor function; ALT starts a character code typed in decimal, so gives no key word.
constexpr KeyDefinition keypad(std::string_view name, uint8_t make, char digit, uint8_t ctrl) {
  return {name, make, ch(digit, make), ext(make), ext(ctrl), none};
}

constexpr std::array table{
    KeyDefinition{"Esc", 0x01, ch(0x1B, 0x01), ch(0x1B, 0x01), ch(0x1B, 0x01), ext(0x01)},
    symbol("1", 0x02, '1', '!', none, 0x78),
    symbol("2", 0x03, '2', '@', ch(0x00, 0x03), 0x79),
    symbol("3", 0x04, '3', '#', none, 0x7A),
    symbol("4", 0x05, '4', '$', none, 0x7B),
    symbol("5", 0x06, '5', '%', none, 0x7C),
    symbol("6", 0x07, '6', '^', ch(0x1E, 0x07), 0x7D),
    symbol("7", 0x08, '7', '&', none, 0x7E),
    symbol("8", 0x09, '8', '*', none, 0x7F),
    symbol("9", 0x0A, '9', '(', none, 0x80),
    symbol("0", 0x0B, '0', ')', none, 0x81),
    symbol("Minus", 0x0C, '-', '_', ch(0x1F, 0x0C), 0x82),
    symbol("Equals", 0x0D, '=', '+', none, 0x83),
    KeyDefinition{"Backspace", 0x0E, ch(0x08, 0x0E), ch(0x08, 0x0E), ch(0x7F, 0x0E), ext(0x0E)},
    KeyDefinition{"Tab", 0x0F, ch(0x09, 0x0F), ext(0x0F), ext(0x94), ext(0xA5)},
    letter("q", 0x10), letter("w", 0x11), letter("e", 0x12), letter("r", 0x13),
    letter("t", 0x14), letter("y", 0x15), letter("u", 0x16), letter("i", 0x17),
    letter("o", 0x18), letter("p", 0x19),
    symbol("LeftBracket", 0x1A, '[', '{', ch(0x1B, 0x1A), 0x1A),
    symbol("RightBracket", 0x1B, ']', '}', ch(0x1D, 0x1B), 0x1B),
    KeyDefinition{"Enter", 0x1C, ch(0x0D, 0x1C), ch(0x0D, 0x1C), ch(0x0A, 0x1C), ext(0x1C)},
    letter("a", 0x1E), letter("s", 0x1F), letter("d", 0x20), letter("f", 0x21),
    letter("g", 0x22), letter("h", 0x23), letter("j", 0x24), letter("k", 0x25),
    letter("l", 0x26),
    symbol("Semicolon", 0x27, ';', ':', none, 0x27),
    symbol("Quote", 0x28, '\'', '"', none, 0x28),
    symbol("Backquote", 0x29, '`', '~', none, 0x29),
    symbol("Backslash", 0x2B, '\\', '|', ch(0x1C, 0x2B), 0x2B),
    letter("z", 0x2C), letter("x", 0x2D), letter("c", 0x2E), letter("v", 0x2F),
    letter("b", 0x30), letter("n", 0x31), letter("m", 0x32),
    symbol("Comma", 0x33, ',', '<', none, 0x33),
    symbol("Period", 0x34, '.', '>', none, 0x34),
    symbol("Slash", 0x35, '/', '?', none, 0x35),
    KeyDefinition{"Space", 0x39, ch(' ', 0x39), ch(' ', 0x39), ch(' ', 0x39), ch(' ', 0x39)},
    function("F1", 0x3B, 0x3B, 0x54, 0x5E, 0x68),
    function("F2", 0x3C, 0x3C, 0x55, 0x5F, 0x69),
    function("F3", 0x3D, 0x3D, 0x56, 0x60, 0x6A),
    function("F4", 0x3E, 0x3E, 0x57, 0x61, 0x6B),
    function("F5", 0x3F, 0x3F, 0x58, 0x62, 0x6C),
    function("F6", 0x40, 0x40, 0x59, 0x63, 0x6D),
    function("F7", 0x41, 0x41, 0x5A, 0x64, 0x6E),
    function("F8", 0x42, 0x42, 0x5B, 0x65, 0x6F),
    function("F9", 0x43, 0x43, 0x5C, 0x66, 0x70),
    function("F10", 0x44, 0x44, 0x5D, 0x67, 0x71),
    function("F11", 0x57, 0x85, 0x87, 0x89, 0x8B),
    function("F12", 0x58, 0x86, 0x88, 0x8A, 0x8C),
    cursor("Home", 0x47, 0x77, 0x97),
    cursor("Up", 0x48, 0x8D, 0x98),
    cursor("PgUp", 0x49, 0x84, 0x99),
    cursor("Left", 0x4B, 0x73, 0x9B),
    cursor("Right", 0x4D, 0x74, 0x9D),
    cursor("End", 0x4F, 0x75, 0x9F),
    cursor("Down", 0x50, 0x91, 0xA0),
    cursor("PgDn", 0x51, 0x76, 0xA1),
    cursor("Ins", 0x52, 0x92, 0xA2),
    cursor("Del", 0x53, 0x93, 0xA3),
    keypad("KP7", 0x47, '7', 0x77),
    keypad("KP8", 0x48, '8', 0x8D),
    keypad("KP9", 0x49, '9', 0x84),
    keypad("KP4", 0x4B, '4', 0x73),
    keypad("KP5", 0x4C, '5', 0x8F),
    keypad("KP6", 0x4D, '6', 0x74),
    keypad("KP1", 0x4F, '1', 0x75),
    keypad("KP2", 0x50, '2', 0x91),
    keypad("KP3", 0x51, '3', 0x76),
    keypad("KP0", 0x52, '0', 0x92),
    keypad("KP.", 0x53, '.', 0x93),
    KeyDefinition{"KP-", 0x4A, ch('-', 0x4A), ch('-', 0x4A), ext(0x8E), ext(0x4A)},
    KeyDefinition{"KP+", 0x4E, ch('+', 0x4E), ch('+', 0x4E), ext(0x90), ext(0x4E)},
    KeyDefinition{"KP*", 0x37, ch('*', 0x37), ch('*', 0x37), ext(0x96), ext(0x37)},
    KeyDefinition{"KP/", 0x35, ch('/', 0x35), ch('/', 0x35), ext(0x95), ext(0xA4)},
    KeyDefinition{"KPEnter", 0x1C, ch(0x0D, 0x1C), ch(0x0D, 0x1C), ch(0x0A, 0x1C), ext(0xA6)},
    // The extra key left of Z on 102-key keyboards.
    symbol("Iso102", 0x56, '\\', '|', ch(0x1C, 0x56), 0x56),
};

bool isMainBlock(const KeyDefinition& key) {
  return !key.name.starts_with("KP") && key.name != "Iso102";
}

}  // namespace

std::span<const KeyDefinition> keyTable() { return table; }

const KeyDefinition* findKey(std::string_view name) {
  for (const KeyDefinition& key : table) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::optional<TypedCharacter> findKeyForCharacter(uint8_t character) {
  if (character == 0) return std::nullopt;
  for (const KeyDefinition& key : table) {
    if (!isMainBlock(key)) continue;
    if (key.plain && key.plain->character == character) return TypedCharacter{&key, false};
    if (key.shift && key.shift->character == character) return TypedCharacter{&key, true};
  }
  return std::nullopt;
}

std::optional<KeyStroke> strokeFor(const KeyDefinition& key, uint8_t shiftFlags) {
  if (shiftFlags & shiftBit::alt) return key.alt;
  if (shiftFlags & shiftBit::ctrl) return key.ctrl;
  if (shiftFlags & (shiftBit::leftShift | shiftBit::rightShift)) return key.shift;
  return key.plain;
}

}  // namespace pc
