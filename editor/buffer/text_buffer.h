// The document: up to 30000 bytes of HP48 character codes, LF (10) ending each line but the last.
#pragma once
#include <array>
#include <cstdint>

namespace buffer {

constexpr int16_t textCapacity = 30000;

struct TextBuffer {
  std::array<uint8_t, textCapacity> bytes{};
  int16_t length = 0;
};

}  // namespace buffer
