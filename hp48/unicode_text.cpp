#include "hp48/unicode_text.h"

#include <cstdio>

#include "hp48/charset.h"
#include "pc/cp437.h"

namespace hp48 {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string positionText(size_t line, size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string characterText(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  std::string s = name;
  // The character itself too, where a terminal shows something for it.
  if (c > 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0)) {
    s += " '";
    pc::appendUtf8(s, c);
    s += "'";
  }
  return s;
}

}  // namespace

std::string utf8FromHpText(std::span<const uint8_t> codes) {
  std::string out;
  out.reserve(codes.size() + 1);
  for (const uint8_t code : codes) {
    const UnicodeForm form = unicodeFormOf(code);
    pc::appendUtf8(out, form.unicode);
    if (form.combining != 0) pc::appendUtf8(out, form.combining);
  }
  out += '\n';
  return out;
}

bool hpTextFromUtf8(std::string_view utf8, std::optional<uint8_t> replacement,
                    std::vector<uint8_t>& codes, size_t& replaced, std::string& error) {
  if (utf8.starts_with(byteOrderMark)) utf8.remove_prefix(byteOrderMark.size());
  std::vector<char32_t> characters;
  characters.reserve(utf8.size());
  size_t line = 1, column = 1;
  for (size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> c = pc::decodeUtf8Checked(utf8, pos);
    if (!c) {
      error = positionText(line, column) + ": malformed UTF-8";
      return false;
    }
    characters.push_back(*c);
    if (*c == U'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  size_t end = characters.size();
  if (end > 0 && characters[end - 1] == U'\n') --end;

  codes.clear();
  codes.reserve(end);
  replaced = 0;
  line = 1;
  column = 1;
  for (size_t k = 0; k < end; ++k) {
    const char32_t c = characters[k];
    std::optional<uint8_t> code;
    size_t taken = 1;
    if (k + 1 < end) {
      code = hpCodeOfPair(c, characters[k + 1]);
      if (code) taken = 2;
    }
    if (!code) code = hpCodeOf(c);
    if (!code && replacement) {
      code = replacement;
      ++replaced;
    }
    if (!code) {
      error = positionText(line, column) + ": " + characterText(c) + " has no HP48 code";
      return false;
    }
    codes.push_back(*code);
    k += taken - 1;
    if (c == U'\n') {
      ++line;
      column = 1;
    } else {
      column += taken;
    }
  }
  return true;
}

}  // namespace hp48
