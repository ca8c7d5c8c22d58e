#include "hp_text.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "hp48/charset.h"
#include "hp48/transfer_header.h"

namespace hpfont {

namespace {

// One code point from s at i (advanced past it); nothing for malformed UTF-8.
std::optional<char32_t> nextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b = byte(i);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  if (extra < 0 || i + extra >= s.size()) return std::nullopt;
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  i += 1 + extra;
  return c;
}

std::optional<uint8_t> combinedCode(char32_t base, char32_t mark) {
  for (int code = 0; code < 256; ++code) {
    const hp48::HpCharacter& c = hp48::hpCharacter(static_cast<uint8_t>(code));
    if (c.unicode == base && c.combining == mark) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> encodeHpText(std::string_view utf8, std::string& error) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> c = nextCodePoint(utf8, i);
    if (!c) {
      error = "malformed UTF-8 at byte " + std::to_string(i);
      return std::nullopt;
    }
    points.push_back(*c);
  }
  std::vector<uint8_t> codes;
  for (size_t k = 0; k < points.size(); ++k) {
    if (k + 1 < points.size()) {
      if (const std::optional<uint8_t> pair = combinedCode(points[k], points[k + 1])) {
        codes.push_back(*pair);
        ++k;
        continue;
      }
    }
    const std::optional<uint8_t> code = hp48::hpCodeOf(points[k]);
    if (!code) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(points[k]));
      error = std::string("character ") + name + " has no HP48 code (character " +
              std::to_string(k) + ")";
      return std::nullopt;
    }
    codes.push_back(*code);
  }
  return codes;
}

std::vector<uint8_t> makeStringTransferFile(const std::vector<uint8_t>& characters) {
  std::vector<uint8_t> file(hp48::transferHeader.begin(), hp48::transferHeader.end());
  const size_t object = file.size();
  file.resize(object + 5 + characters.size());
  const std::span<uint8_t> bytes(file);
  hp48::writeNibbles(bytes, 2 * static_cast<int>(object), 5, hp48::stringProlog);
  hp48::writeNibbles(bytes, 2 * static_cast<int>(object) + 5, 5,
                     static_cast<uint32_t>(5 + 2 * characters.size()));
  std::copy(characters.begin(), characters.end(), file.begin() + object + 5);
  return file;
}

}  // namespace hpfont
