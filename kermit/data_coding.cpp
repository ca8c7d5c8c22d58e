#include "kermit/data_coding.h"

#include <array>

#include "kermit/packet.h"

namespace kermit {

namespace {

// Runs shorter than this travel byte by byte: a count costs two characters.
constexpr size_t shortestRun = 3;
constexpr size_t longestRun = 94;   // the largest count a character carries

bool isControl(uint8_t low7) { return low7 < 32 || low7 == 127; }

// The unit of one byte, without a count: at most QBIN, QCTL and the character.
struct Unit {
  std::array<uint8_t, 3> chars{};
  size_t length = 0;
  void add(uint8_t c) { chars[length++] = c; }
};

Unit unitOf(uint8_t byte, const Prefixes& p) {
  Unit unit;
  if (p.eighthBit != 0 && (byte & 0x80) != 0) {
    unit.add(p.eighthBit);
    byte &= 0x7F;
  }
  const uint8_t low7 = byte & 0x7F;
  if (isControl(low7)) {
    unit.add(p.control);
    byte = controlOf(byte);
  } else if (low7 == p.control || (p.eighthBit != 0 && low7 == p.eighthBit) ||
             (p.repeat != 0 && low7 == p.repeat)) {
    unit.add(p.control);
  }
  unit.add(byte);
  return unit;
}

}  // namespace

size_t encodeData(std::span<const uint8_t> bytes, const Prefixes& prefixes, size_t capacity,
                  std::vector<uint8_t>& field) {
  size_t used = 0, taken = 0;
  while (taken < bytes.size()) {
    size_t run = 1;
    if (prefixes.repeat != 0) {
      while (taken + run < bytes.size() && run < longestRun && bytes[taken + run] == bytes[taken])
        ++run;
      if (run < shortestRun) run = 1;
    }
    const Unit unit = unitOf(bytes[taken], prefixes);
    const size_t cost = unit.length + (run > 1 ? 2 : 0);
    if (used + cost > capacity) break;
    if (run > 1) {
      field.push_back(prefixes.repeat);
      field.push_back(toChar(static_cast<int>(run)));
    }
    field.insert(field.end(), unit.chars.begin(), unit.chars.begin() + unit.length);
    used += cost;
    taken += run;
  }
  return taken;
}

bool decodeData(std::span<const uint8_t> field, const Prefixes& prefixes,
                std::vector<uint8_t>& bytes) {
  size_t i = 0;
  const size_t n = field.size();
  while (i < n) {
    int count = 1;
    if (prefixes.repeat != 0 && field[i] == prefixes.repeat) {
      if (i + 1 >= n) return false;
      count = unChar(field[i + 1]);
      if (count < 1) return false;
      i += 2;
      if (i >= n) return false;
    }
    uint8_t high = 0;
    if (prefixes.eighthBit != 0 && field[i] == prefixes.eighthBit) {
      high = 0x80;
      if (++i >= n) return false;
    }
    uint8_t c = field[i];
    if (c == prefixes.control) {
      if (++i >= n) return false;
      c = field[i];
      const uint8_t low7 = c & 0x7F;
      // Only the partners of control characters change; a prefixed prefix is itself.
      if ((low7 >= 64 && low7 <= 95) || low7 == '?') c = controlOf(c);
    }
    ++i;
    bytes.insert(bytes.end(), static_cast<size_t>(count), static_cast<uint8_t>(c | high));
  }
  return true;
}

}  // namespace kermit
