// The length-prefixed string of the programs: one length byte and at most 255 characters, kept
// in place (no heap). Operations that would pass 255 characters cut the result there.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

struct PString {
  uint8_t length = 0;
  std::array<char, 255> chars{};

  PString() = default;
  PString(std::string_view s) { assign(s); }  // NOLINT: implicit, like a string literal

  std::string_view view() const { return {chars.data(), length}; }
  bool empty() const { return length == 0; }
  void clear() { length = 0; }
  void assign(std::string_view s) {
    length = static_cast<uint8_t>(std::min<size_t>(s.size(), chars.size()));
    std::copy_n(s.data(), length, chars.data());
  }
  void append(std::string_view s) {
    const size_t n = std::min(s.size(), chars.size() - length);
    std::copy_n(s.data(), n, chars.data() + length);
    length = static_cast<uint8_t>(length + n);
  }
  void push(char c) { append(std::string_view(&c, 1)); }
  uint8_t operator[](size_t i) const { return static_cast<uint8_t>(chars[i]); }
  friend bool operator==(const PString& a, const PString& b) { return a.view() == b.view(); }
};

}  // namespace pc
