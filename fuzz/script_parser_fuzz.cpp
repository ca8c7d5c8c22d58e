// The script host's parser on any text: a script it takes holds only steps within the grammar's
// bounds, and written out again token by token it parses to the same steps; a script it refuses
// gets a message naming a line of the text.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/script_parser.h"
#include "pc/cp437.h"
#include "pc/keytable.h"

namespace {

using Kind = host::ScriptStep::Kind;

std::string modifiers(uint8_t flags, std::string_view join, bool trailing) {
  std::string s;
  const std::pair<uint8_t, const char*> names[] = {{pc::shiftBit::leftShift, "S"},
                                                   {pc::shiftBit::rightShift, "RS"},
                                                   {pc::shiftBit::ctrl, "C"},
                                                   {pc::shiftBit::alt, "A"}};
  for (const auto& [bit, name] : names) {
    if (!(flags & bit)) continue;
    if (!s.empty() && !trailing) s += join;
    s += name;
    if (trailing) s += join;
  }
  return s;
}

// One step as a token of the grammar.
std::string tokenOf(const host::ScriptStep& step) {
  switch (step.kind) {
    case Kind::key:
      if (step.key == nullptr) {
        std::string s = "\"";
        pc::appendUtf8(s, pc::cp437ToUnicode(step.character));
        return s + "\"";
      }
      return "<" + modifiers(step.shiftFlags, "-", true) + std::string(step.key->name) + ">";
    case Kind::hold:
      return "<hold " + (step.shiftFlags == 0 ? std::string("-") : modifiers(step.shiftFlags, "-", false)) + ">";
    case Kind::click:
    case Kind::dclick:
    case Kind::press: {
      const char* word = step.kind == Kind::click ? "click" : step.kind == Kind::dclick ? "dclick" : "press";
      return std::string("<") + word + " " + std::to_string(step.column) + " " + std::to_string(step.row) + ">";
    }
    case Kind::release: return "<release>";
    case Kind::wait: return "<wait " + std::to_string(step.count) + ">";
    case Kind::snap: return "<snap " + step.name + ">";
    case Kind::close: return "<close>";
  }
  return "";
}

bool sameStep(const host::ScriptStep& a, const host::ScriptStep& b) {
  return a.kind == b.kind && a.key == b.key && a.character == b.character &&
         a.shiftFlags == b.shiftFlags && a.column == b.column && a.row == b.row &&
         a.count == b.count && a.name == b.name;
}

void checkBounds(const host::ScriptStep& step, int lines) {
  using fuzz::check;
  check(step.line >= 1 && step.line <= lines, "a step on a line the text does not have");
  check((step.shiftFlags & ~0x0F) == 0, "a step with a shift flag outside Shift, CTRL and ALT");
  switch (step.kind) {
    case Kind::key:
      // Without a key it is a code page 437 byte typed as itself: never one that a US key types
      // (the bytes below 32 are the pictures ☺ ♪ ¶ and the like, above 127 the rest).
      check(step.key != nullptr || step.character < 0x20 || step.character > 0x7E,
            "a printable ASCII character without its key");
      break;
    case Kind::click:
    case Kind::dclick:
    case Kind::press:
      check(step.column <= 79 && step.row <= 24, "a mouse step outside the text screen");
      break;
    case Kind::wait:
      check(step.count <= 100'000'000, "a wait past its bound");
      break;
    case Kind::snap:
      check(!step.name.empty() && step.name.size() <= 100 && step.name[0] != '.' &&
                step.name.find('/') == std::string::npos,
            "a snapshot name that could leave its directory");
      break;
    default:
      break;
  }
}

std::vector<host::ScriptStep> steps, again;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  std::string error;
  if (!host::parseScript(text, steps, error)) {
    check(error.starts_with("line "), "a refusal without its line");
    const int line = std::atoi(error.c_str() + 5);
    check(line >= 1 && line <= lines, "a refusal naming a line the text does not have");
    check(error.find(": bad token '") != std::string::npos, "a refusal without its token");
    return 0;
  }
  std::string written;
  for (const host::ScriptStep& step : steps) {
    checkBounds(step, lines);
    written += tokenOf(step) + "\n";
  }
  check(host::parseScript(written, again, error), "a script written back is refused");
  check(again.size() == steps.size(), "a script written back has other steps");
  for (size_t i = 0; i < steps.size(); ++i)
    check(sameStep(steps[i], again[i]), "a step written back parses differently");
  return 0;
}
