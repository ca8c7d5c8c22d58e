#include "host/script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keytable.h"

namespace {

using host::ScriptStep;
using Kind = ScriptStep::Kind;
using pc::shiftBit::alt;
using pc::shiftBit::ctrl;
using pc::shiftBit::leftShift;
using pc::shiftBit::rightShift;

std::vector<ScriptStep> parse(std::string_view text) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(host::parseScript(text, steps, error)) << error;
  return steps;
}

std::string refusal(std::string_view text) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_FALSE(host::parseScript(text, steps, error)) << "accepted: " << text;
  return error;
}

std::string keyName(const ScriptStep& step) {
  return step.key ? std::string(step.key->name) : std::string("(none)");
}

TEST(ScriptGrammar, EveryTokenKind) {
  const auto steps = parse(
      "# a comment line\n"
      "\"aB\" <Enter> <S-F1> <RS-F1> <C-s> <C-A-x> <S-Del> <KP7>  # trailing comment\n"
      "<hold C-A> <hold -> <click 3 4> <dclick 79 24> <press 7 7> <release>\n"
      "<wait 30> <snap step_1.a-b>\n");
  ASSERT_EQ(steps.size(), 17u);
  EXPECT_EQ(keyName(steps[0]), "a");
  EXPECT_EQ(steps[0].shiftFlags, 0);
  EXPECT_EQ(keyName(steps[1]), "b");
  EXPECT_EQ(steps[1].shiftFlags, leftShift);   // 'B' is typed with the left Shift
  EXPECT_EQ(steps[1].line, 2);
  struct KeyCase { size_t index; const char* key; uint8_t flags; };
  for (const KeyCase c : {KeyCase{2, "Enter", 0}, KeyCase{3, "F1", leftShift},
                          KeyCase{4, "F1", rightShift}, KeyCase{5, "s", ctrl},
                          KeyCase{6, "x", ctrl | alt}, KeyCase{7, "Del", leftShift},
                          KeyCase{8, "KP7", 0}}) {
    EXPECT_EQ(steps[c.index].kind, Kind::key) << c.index;
    EXPECT_EQ(keyName(steps[c.index]), c.key) << c.index;
    EXPECT_EQ(steps[c.index].shiftFlags, c.flags) << c.index;
  }
  EXPECT_EQ(steps[9].kind, Kind::hold);
  EXPECT_EQ(steps[9].shiftFlags, ctrl | alt);
  EXPECT_EQ(steps[10].kind, Kind::hold);
  EXPECT_EQ(steps[10].shiftFlags, 0);
  EXPECT_EQ(steps[11].kind, Kind::click);
  EXPECT_EQ(steps[11].column, 3);
  EXPECT_EQ(steps[11].row, 4);
  EXPECT_EQ(steps[12].kind, Kind::dclick);
  EXPECT_EQ(steps[12].column, 79);
  EXPECT_EQ(steps[12].row, 24);
  EXPECT_EQ(steps[13].kind, Kind::press);
  EXPECT_EQ(steps[14].kind, Kind::release);
  EXPECT_EQ(steps[14].line, 3);
  EXPECT_EQ(steps[15].kind, Kind::wait);
  EXPECT_EQ(steps[15].count, 30u);
  EXPECT_EQ(steps[16].kind, Kind::snap);
  EXPECT_EQ(steps[16].name, "step_1.a-b");
}

TEST(ScriptGrammar, KeyNames) {
  const char* names[] = {"Enter", "Esc", "Tab", "Backspace", "Space", "Ins", "Del", "Home",
                         "End", "PgUp", "PgDn", "Up", "Down", "Left", "Right", "F1", "F12",
                         "a", "z", "0", "9", "KP0", "KP9"};
  for (const char* name : names) {
    const auto steps = parse("<" + std::string(name) + ">");
    ASSERT_EQ(steps.size(), 1u) << name;
    EXPECT_EQ(keyName(steps[0]), name);
  }
  // Multi-letter names in any case; a letter must be lower case.
  EXPECT_EQ(keyName(parse("<esc>")[0]), "Esc");
  EXPECT_EQ(keyName(parse("<S-s>")[0]), "s");
  // A name ending in '-' is a key, not one more modifier.
  const auto minus = parse("<KP-> <C-S-KP->");
  ASSERT_EQ(minus.size(), 2u);
  EXPECT_EQ(keyName(minus[0]), "KP-");
  EXPECT_EQ(keyName(minus[1]), "KP-");
  EXPECT_EQ(minus[1].shiftFlags, ctrl | leftShift);
}

TEST(ScriptGrammar, TextEscapesSpacesAndCodePage437) {
  const auto steps = parse(R"("a \"b\" \\")");
  std::string typed;
  for (const ScriptStep& step : steps) typed += keyName(step) + (step.shiftFlags ? "+" : "") + " ";
  // a, space, " (Shift+Quote), b, ", backslash
  EXPECT_EQ(typed, "a Space Quote+ b Quote+ Space Backslash ");

  const auto accented = parse("\"é½\"");   // code page 437: 0x82, 0xAB
  ASSERT_EQ(accented.size(), 2u);
  EXPECT_EQ(accented[0].key, nullptr);
  EXPECT_EQ(accented[0].character, 0x82);
  EXPECT_EQ(accented[1].character, 0xAB);

  EXPECT_TRUE(parse("\"\" # nothing typed").empty());
  EXPECT_TRUE(parse("\"# not a comment\"").size() == 15u);
}

TEST(ScriptGrammar, BadTokensAreRefusedWithLineAndToken) {
  struct Case { const char* script; const char* error; };
  const Case cases[] = {
      {"<Enter>\n\n<Foo>", "line 3: bad token '<Foo>': unknown key or command"},
      {"<A>", "line 1: bad token '<A>': letters are written in lower case; <S-a> types a capital"},
      {"<Enter> word", "line 1: bad token 'word'"},
      {"<S-S-a>", "line 1: bad token '<S-S-a>': modifier given twice"},
      {"<S->", "line 1: bad token '<S->'"},
      {"\n\"abc", "line 2: bad token '\"abc': text not closed on its line"},
      {"\"ab\ncd\"", "line 1: bad token '\"ab': text not closed on its line"},
      {"<Enter", "line 1: bad token '<Enter': '<' not closed on its line"},
      {"\"a\\n\"", "line 1: bad token '\"a\\n\"': only \\\" and \\\\ escape"},
      {"\"tab\x01\"", "control character"},
      {"\"\xE2\x82\xAC\"", "no code page 437 byte"},   // the euro sign
      {"<click 80 0>", "line 1: bad token '<click 80 0>': the column is 0 to 79"},
      {"<click 0 25>", "the column is 0 to 79 and the row 0 to 24"},
      {"<click 1>", "expected a column and a row"},
      {"<click -1 2>", "the column is 0 to 79"},
      {"<release now>", "<release> takes nothing"},
      {"<wait>", "expected <wait N>"},
      {"<wait 1x>", "expected <wait N>"},
      {"<wait 99999999999>", "expected <wait N>"},
      {"<hold X>", "modifiers are S, RS, C and A"},
      {"<hold C-C>", "modifiers are S, RS, C and A"},
      {"<snap>", "expected <snap NAME>"},
      {"<snap ../escape>", "expected <snap NAME>"},
      {"<snap sub/name>", "expected <snap NAME>"},
      {"<snap .hidden>", "expected <snap NAME>"},
      {"<>", "empty brackets"},
      {"<F13>", "unknown key or command"},
      {"<Enter Esc>", "unknown command"},
  };
  for (const Case& c : cases) {
    const std::string error = refusal(c.script);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.script << "\n  gave: " << error;
  }
}

}  // namespace
