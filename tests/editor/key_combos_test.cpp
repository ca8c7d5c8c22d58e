// The user key combinations: the lookups over the records, and the key loop typing a
// combination's character while the CTRL search keys keep their place.
#include <gtest/gtest.h>

#include "editor/key_combos.h"
#include "editor_fixture.h"

namespace {

using namespace edtest;
using editor::parameters;

class KeyCombosTest : public EditorTest {
 protected:
  static void setCombos(std::initializer_list<hp48::KeyCombo> records) {
    int16_t n = 0;
    for (const hp48::KeyCombo& k : records) parameters.keyCombos[static_cast<size_t>(n++)] = k;
    parameters.keyComboCount = n;
  }
};

// A file written by hand may break the one-key, one-character rule: the first record wins, and
// nothing past keyComboCount counts.
TEST_F(KeyCombosTest, LookupsTakeTheFirstMatchingRecord) {
  setCombos({{'a', 0x2D, 4}, {'b', 0x2D, 8}, {'c', 0x2D, 4}, {'a', 0x15, 12}, {'d', 0x16, 4}});
  parameters.keyComboCount = 4;   // 'd' lies past the count
  EXPECT_EQ(editor::lookupKeyCombo(0x2D, 4), 0);
  EXPECT_EQ(editor::lookupKeyCombo(0x2D, 8), 1);
  EXPECT_EQ(editor::lookupKeyCombo(0x2D, 12), std::nullopt);
  EXPECT_EQ(editor::lookupKeyCombo(0x16, 4), std::nullopt);
  EXPECT_EQ(editor::comboOfCharacter('a'), 0);
  EXPECT_EQ(editor::comboOfCharacter('c'), 2);
  EXPECT_EQ(editor::comboOfCharacter('d'), 4);   // none: keyComboCount
}

TEST_F(KeyCombosTest, ACombinationTypesItsCharacterLikeATypedOne) {
  setCombos({{200, 0x2D, 4}, {201, 0x3B, 8}, {202, 0x01, 4}});
  setText("ab");
  placeCursor(1, 0);
  play("<C-x> <A-F1> <C-A-x> <A-x> <C-Esc>");   // CTRL+ALT+x and ALT+x have no record
  EXPECT_EQ(textNow(), "a\xC8\xC9\xCA" "b");
  EXPECT_EQ(editor::state.cursorColumn, 4);
  EXPECT_EQ(shownRow(0), "a\xC8\xC9\xCA" "b");
  EXPECT_FALSE(parameters.parametersChanged);
}

// CTRL alone with S, R, N and the key of scan 0x10 belongs to search and replace; with ALT too
// those keys are combinations like any other.
TEST_F(KeyCombosTest, TheSearchKeysWithCtrlAloneNeverTypeACombination) {
  setCombos({{'1', 0x1F, 4}, {'2', 0x13, 4}, {'3', 0x31, 4}, {'4', 0x10, 4},
             {'5', 0x1F, 12}, {'6', 0x13, 12}, {'7', 0x31, 12}, {'8', 0x10, 12}});
  play("<C-s> <C-r> <C-n> <C-q> <C-A-s> <C-A-r> <C-A-n> <C-A-q>");
  EXPECT_EQ(textNow(), "5678");
}

}  // namespace
