// DOS console services over the BIOS: buffered line input (0Ah) and character and "$"-string
// output (02h, 09h), echoed and written through the BIOS teletype.
#include <algorithm>

#include "pc/services.h"

namespace pc::dos {
namespace {

constexpr uint8_t enter = 13, backspace = 8, escape = 27, bell = 7, del = 127;

void eraseLastEcho() {
  bios::writeTeletype(backspace);
  bios::writeTeletype(' ');
  bios::writeTeletype(backspace);
}

}  // namespace

void bufferedInput(std::span<uint8_t> buffer) {
  if (buffer.size() < 3 || buffer[0] == 0) return;
  // buffer[0] counts the CR; the line and the CR must fit after the two header bytes.
  const size_t room = std::min<size_t>(buffer[0], buffer.size() - 2);
  size_t count = 0;
  for (;;) {
    const bios::KeyWord key = bios::readKey();
    const uint8_t c = key.character;
    if (c == enter) {
      buffer[2 + count] = enter;
      buffer[1] = static_cast<uint8_t>(count);
      bios::writeTeletype(enter);
      return;
    }
    if (c == backspace) {
      if (count > 0) {
        --count;
        eraseLastEcho();
      }
    } else if (c == escape) {
      // Esc gives up the line typed so far and starts again in the same place.
      for (; count > 0; --count) eraseLastEcho();
    } else if (c >= ' ' && c != del) {
      if (count + 1 < room) {
        buffer[2 + count++] = c;
        bios::writeTeletype(c);
      } else {
        bios::writeTeletype(bell);
      }
    }
    // Extended keys (character 0) and other control characters are not part of a line.
  }
}

void printString(std::string_view text) {
  for (const char c : text) {
    if (c == '$') return;
    bios::writeTeletype(static_cast<uint8_t>(c));
  }
}

void writeCharacter(uint8_t character) { bios::writeTeletype(character); }

}  // namespace pc::dos
