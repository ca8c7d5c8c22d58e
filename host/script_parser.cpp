#include "host/script_parser.h"

#include <charconv>
#include <optional>

#include "pc/cp437.h"

namespace host {

namespace {

using Kind = ScriptStep::Kind;

struct Parser {
  std::string_view text;
  size_t pos = 0;
  int line = 1;
  std::vector<ScriptStep>& steps;
  std::string& error;

  bool fail(std::string_view token, std::string_view reason) {
    error = "line " + std::to_string(line) + ": bad token '" + std::string(token) + "': " +
            std::string(reason);
    return false;
  }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string_view> splitWords(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !isSpace(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::optional<uint32_t> parseNumber(std::string_view s, uint32_t max) {
  uint32_t value = 0;
  if (s.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value > max) return std::nullopt;
  return value;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A key name: a lower-case letter or a digit exactly, other names in any case.
const pc::KeyDefinition* lookUpKeyName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return pc::findKey(name);
    return nullptr;
  }
  for (const pc::KeyDefinition& key : pc::keyTable()) {
    if (key.name.size() > 1 && equalsIgnoringCase(key.name, name)) return &key;
  }
  return nullptr;
}

// The shift flag a modifier name stands for; 0 for any other text.
uint8_t modifierBit(std::string_view name) {
  if (name == "S") return pc::shiftBit::leftShift;
  if (name == "RS") return pc::shiftBit::rightShift;
  if (name == "C") return pc::shiftBit::ctrl;
  if (name == "A") return pc::shiftBit::alt;
  return 0;
}

// "S", "RS", "C", "A" joined by '-'; each at most once.
std::optional<uint8_t> parseModifierList(std::string_view s) {
  uint8_t flags = 0;
  size_t i = 0;
  while (i <= s.size()) {
    size_t dash = s.find('-', i);
    if (dash == std::string_view::npos) dash = s.size();
    const uint8_t bit = modifierBit(s.substr(i, dash - i));
    if (bit == 0 || (flags & bit)) return std::nullopt;
    flags |= bit;
    i = dash + 1;
  }
  return flags;
}

bool validSnapName(std::string_view name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool parseKeySpec(Parser& p, std::string_view token, std::string_view keyWords) {
  uint8_t flags = 0;
  // Modifiers while a key name follows them; "KP-" and a lone "S-" are left as key names.
  for (;;) {
    const size_t dash = keyWords.find('-');
    if (dash == std::string_view::npos || dash + 1 == keyWords.size()) break;
    const uint8_t bit = modifierBit(keyWords.substr(0, dash));
    if (bit == 0) break;
    if (flags & bit) return p.fail(token, "modifier given twice");
    flags |= bit;
    keyWords.remove_prefix(dash + 1);
  }
  const pc::KeyDefinition* key = lookUpKeyName(keyWords);
  if (key == nullptr) {
    if (keyWords.size() == 1 && keyWords[0] >= 'A' && keyWords[0] <= 'Z')
      return p.fail(token, "letters are written in lower case; <S-a> types a capital");
    return p.fail(token, "unknown key or command");
  }
  ScriptStep step;
  step.kind = Kind::key;
  step.line = p.line;
  step.key = key;
  step.shiftFlags = flags;
  p.steps.push_back(step);
  return true;
}

bool parseBracket(Parser& p, std::string_view token) {
  const std::vector<std::string_view> words = splitWords(token.substr(1, token.size() - 2));
  if (words.empty()) return p.fail(token, "empty brackets");
  const std::string_view command = words[0];
  const size_t args = words.size() - 1;
  ScriptStep step;
  step.line = p.line;

  if (command == "hold") {
    if (args != 1) return p.fail(token, "expected <hold MODIFIERS>, e.g. <hold C-A> or <hold ->");
    std::optional<uint8_t> flags = uint8_t{0};
    if (words[1] != "-") flags = parseModifierList(words[1]);
    if (!flags) return p.fail(token, "modifiers are S, RS, C and A joined by '-'");
    step.kind = Kind::hold;
    step.shiftFlags = *flags;
  } else if (command == "click" || command == "dclick" || command == "press") {
    if (args != 2) return p.fail(token, "expected a column and a row");
    const auto column = parseNumber(words[1], 79);
    const auto row = parseNumber(words[2], 24);
    if (!column || !row) return p.fail(token, "the column is 0 to 79 and the row 0 to 24");
    step.kind = command == "click" ? Kind::click : command == "dclick" ? Kind::dclick : Kind::press;
    step.column = static_cast<uint8_t>(*column);
    step.row = static_cast<uint8_t>(*row);
  } else if (command == "release") {
    if (args != 0) return p.fail(token, "<release> takes nothing");
    step.kind = Kind::release;
  } else if (command == "close") {
    if (args != 0) return p.fail(token, "<close> takes nothing");
    step.kind = Kind::close;
  } else if (command == "wait") {
    const auto count = args == 1 ? parseNumber(words[1], 100'000'000) : std::nullopt;
    if (!count) return p.fail(token, "expected <wait N> with N retraces, 0 to 100000000");
    step.kind = Kind::wait;
    step.count = *count;
  } else if (command == "snap") {
    if (args != 1 || !validSnapName(words[1]))
      return p.fail(token, "expected <snap NAME>, NAME of letters, digits, '_', '-' and '.', "
                           "not starting with '.'");
    step.kind = Kind::snap;
    step.name = std::string(words[1]);
  } else {
    if (args != 0) return p.fail(token, "unknown command");
    return parseKeySpec(p, token, command);
  }
  p.steps.push_back(std::move(step));
  return true;
}

// The text between the quotes, escapes resolved, as one key step per character.
bool parseText(Parser& p, std::string_view token, std::string_view body) {
  std::string chars;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\') {
      ++i;   // the scanner guarantees a character after a backslash
      if (body[i] != '"' && body[i] != '\\') return p.fail(token, "only \\\" and \\\\ escape");
    }
    chars.push_back(body[i]);
  }
  size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = pc::decodeUtf8(chars, i);
    ScriptStep step;
    step.kind = Kind::key;
    step.line = p.line;
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t') || c == 0x7F)
        return p.fail(token, "control character in text; use a key token");
      const auto typed = pc::findKeyForCharacter(static_cast<uint8_t>(c));
      if (!typed) return p.fail(token, "no key types this character");
      step.key = typed->key;
      step.shiftFlags = typed->shifted ? pc::shiftBit::leftShift : 0;
    } else {
      const auto byte = pc::unicodeToCp437(c);
      if (!byte || c == 0xFFFD) return p.fail(token, "a character has no code page 437 byte");
      step.character = *byte;
    }
    p.steps.push_back(step);
  }
  return true;
}

}  // namespace

bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
  steps.clear();
  error.clear();
  Parser p{text, 0, 1, steps, error};
  while (p.pos < text.size()) {
    const char c = text[p.pos];
    if (c == '\n') {
      ++p.line;
      ++p.pos;
    } else if (isSpace(c)) {
      ++p.pos;
    } else if (c == '#') {
      while (p.pos < text.size() && text[p.pos] != '\n') ++p.pos;
    } else if (c == '"' || c == '<') {
      const char close = c == '"' ? '"' : '>';
      size_t end = p.pos + 1;
      while (end < text.size() && text[end] != close && text[end] != '\n') {
        if (c == '"' && text[end] == '\\' && end + 1 < text.size() && text[end + 1] != '\n') ++end;
        ++end;
      }
      if (end >= text.size() || text[end] != close) {
        return p.fail(text.substr(p.pos, end - p.pos),
                      c == '"' ? "text not closed on its line" : "'<' not closed on its line");
      }
      const std::string_view token = text.substr(p.pos, end + 1 - p.pos);
      const bool ok = c == '"' ? parseText(p, token, token.substr(1, token.size() - 2))
                               : parseBracket(p, token);
      if (!ok) return false;
      p.pos = end + 1;
    } else {
      size_t end = p.pos;
      while (end < text.size() && !isSpace(text[end])) ++end;
      return p.fail(text.substr(p.pos, end - p.pos),
                    "expected \"text\", <Key> or a command in angle brackets");
    }
  }
  return true;
}

}  // namespace host
