#include "hp48/ascii_transfer.h"

#include <algorithm>

#include "hp48/charset.h"

namespace hp48 {

namespace {

constexpr uint8_t lineFeed = 10, carriageReturn = 13, backslash = '\\', quote = '"';

bool isBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == carriageReturn || c == lineFeed;
}
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

void append(std::vector<uint8_t>& out, std::string_view s) {
  out.insert(out.end(), s.begin(), s.end());
}

void appendLineEnd(std::vector<uint8_t>& out, int mode) {
  append(out, mode >= 1 ? "\r\n" : "\n");
}

bool translated(uint8_t code, int mode) {
  return (mode >= 2 && code >= 128 && code <= 159) || (mode >= 3 && code >= 160);
}

// A character of the file as a message shows it.
std::string shown(uint8_t c) {
  if (c > ' ' && c < 127) return std::string("'") + static_cast<char>(c) + "'";
  return "code " + std::to_string(c);
}

// "%%HP:" and the fields up to ';'. pos ends after the ';'.
bool readHeader(std::span<const uint8_t> file, size_t& pos, int& mode, std::string& error) {
  pos = asciiSignature.size();
  for (;;) {
    while (pos < file.size() && (file[pos] == ' ' || file[pos] == '\t')) ++pos;
    if (pos >= file.size() || file[pos] == carriageReturn || file[pos] == lineFeed) {
      error = "the %%HP: header has no closing ';'";
      return false;
    }
    if (file[pos] == ';') {
      ++pos;
      return true;
    }
    const uint8_t field = file[pos];
    const size_t open = pos + 1;
    size_t close = open;
    while (close < file.size() && file[close] != ')' && file[close] != ';' &&
           file[close] != lineFeed)
      ++close;
    if (open >= file.size() || file[open] != '(' || close >= file.size() || file[close] != ')') {
      error = "bad %%HP: header at " + shown(field) + ": fields are T(m), A(a) and F(f)";
      return false;
    }
    const std::string value(file.begin() + open + 1, file.begin() + close);
    const std::string written = std::string(1, static_cast<char>(field)) + "(" + value + ")";
    if (field == 'T') {
      if (value.size() != 1 || value[0] < '0' || value[0] > '0' + maxTranslateMode) {
        error = "bad translate mode " + written + " in the %%HP: header (T(0) to T(3))";
        return false;
      }
      mode = value[0] - '0';
    } else if (field == 'A') {
      if (value != "D" && value != "R" && value != "G") {
        error = "bad angle mode " + written + " in the %%HP: header (A(D), A(R) or A(G))";
        return false;
      }
    } else if (field == 'F') {
      if (value != "." && value != ",") {
        error = "bad fraction mark " + written + " in the %%HP: header (F(.) or F(,))";
        return false;
      }
    } else {
      error = "unknown field " + written + " in the %%HP: header";
      return false;
    }
    pos = close + 1;
  }
}

// The position of the string's closing quote: the last unescaped quote after open.
bool findClosingQuote(std::span<const uint8_t> file, size_t open, size_t& close) {
  bool found = false;
  for (size_t i = open + 1; i < file.size(); ++i) {
    if (file[i] == backslash && i + 1 < file.size() &&
        (file[i + 1] == backslash || file[i + 1] == quote)) {
      ++i;
    } else if (file[i] == quote) {
      close = i;
      found = true;
    }
  }
  return found;
}

// The code a backslash at body[i] starts, and how many bytes it takes; 0 when it is a plain
// backslash.
size_t readBackslashCode(std::span<const uint8_t> body, size_t i, int mode, uint8_t& code) {
  const size_t left = body.size() - i;
  if (left >= 4 && isDigit(body[i + 1]) && isDigit(body[i + 2]) && isDigit(body[i + 3])) {
    const int value = (body[i + 1] - '0') * 100 + (body[i + 2] - '0') * 10 + (body[i + 3] - '0');
    if (value <= 255) {
      code = static_cast<uint8_t>(value);
      return 4;
    }
  }
  if (left >= 2 && (body[i + 1] == backslash || body[i + 1] == quote)) {
    code = body[i + 1];
    return 2;
  }
  if (mode >= 2 && left >= 3) {
    const std::string_view trigraph(reinterpret_cast<const char*>(body.data() + i), 3);
    if (const std::optional<uint8_t> c = hpCodeOfTranslate(trigraph)) {
      code = *c;
      return 3;
    }
  }
  return 0;
}

}  // namespace

bool hasAsciiSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= asciiSignature.size() &&
         std::equal(asciiSignature.begin(), asciiSignature.end(), bytes.begin());
}

std::vector<uint8_t> makeAsciiTransferFile(std::span<const uint8_t> text, int mode) {
  std::vector<uint8_t> out;
  out.reserve(text.size() + 32);
  append(out, "%%HP: T(");
  out.push_back(static_cast<uint8_t>('0' + mode));
  append(out, ")A(R)F(.);");
  appendLineEnd(out, mode);
  out.push_back(quote);
  for (const uint8_t c : text) {
    if (c == backslash || c == quote) {
      out.push_back(backslash);
      out.push_back(c);
    } else if (c == lineFeed && mode >= 1) {
      append(out, "\r\n");
    } else if (translated(c, mode)) {
      append(out, hpCharacter(c).translate);
    } else {
      out.push_back(c);
    }
  }
  out.push_back(quote);
  appendLineEnd(out, mode);
  return out;
}

bool readAsciiTransferFile(std::span<const uint8_t> file, int modeIfUnsaid,
                           std::vector<uint8_t>& text, std::string& error) {
  if (!hasAsciiSignature(file)) {
    error = "not an HP48 ASCII transfer file (it does not start with \"%%HP:\")";
    return false;
  }
  int mode = modeIfUnsaid;
  size_t pos = 0;
  if (!readHeader(file, pos, mode, error)) return false;
  while (pos < file.size() && isBlank(file[pos])) ++pos;
  if (pos >= file.size()) {
    error = "no string after the %%HP: header";
    return false;
  }
  if (file[pos] != quote) {
    error = "the object after the %%HP: header is not a string: it starts with " +
            shown(file[pos]) + ", not '\"'";
    return false;
  }
  size_t close = 0;
  if (!findClosingQuote(file, pos, close)) {
    error = "unterminated string: no closing '\"'";
    return false;
  }
  for (size_t i = close + 1; i < file.size(); ++i) {
    if (!isBlank(file[i])) {
      error = "text after the string's closing quote: " + shown(file[i]);
      return false;
    }
  }

  const std::span<const uint8_t> body = file.subspan(pos + 1, close - pos - 1);
  text.clear();
  text.reserve(body.size());
  for (size_t i = 0; i < body.size();) {
    uint8_t code = 0;
    if (body[i] == backslash) {
      if (const size_t taken = readBackslashCode(body, i, mode, code)) {
        text.push_back(code);
        i += taken;
        continue;
      }
    } else if (body[i] == carriageReturn && mode >= 1 && i + 1 < body.size() &&
               body[i + 1] == lineFeed) {
      text.push_back(lineFeed);
      i += 2;
      continue;
    }
    text.push_back(body[i++]);
  }
  return true;
}

}  // namespace hp48
