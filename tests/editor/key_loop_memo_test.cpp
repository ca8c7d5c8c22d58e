// The key loop keeps the line starts it found from turn to turn (the buffer's line memo). Turns
// with the memo must do exactly what turns with plain scans do: the same text, cursor, view,
// block positions and pixels after every key, and every line start the same as a plain scan's.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editor_fixture.h"

namespace {

using namespace edtest;

struct AfterTurn {
  std::string text;
  int16_t topLine, cursorRow, cursorColumn, cursorLine, cursorOffset, lineLength;
  bool atEnd;
  int16_t startOffset, endOffset;
  bool operator==(const AfterTurn&) const = default;
};

// Keys that edit, join and split lines, move and scroll, and copy, cut and paste blocks; none
// waits for another key.
const std::vector<std::pair<Key, uint8_t>> keys = {
    {letter('a'), 0},    {letter('b'), 0},        {enterKey, 0},      {enterKey, 0},
    {backspaceKey, 0},   {backspaceKey, 0},       {tabKey, 0},        {deleteKey, 0},
    {deleteKey, leftShift}, {leftKey, 0},         {rightKey, 0},      {upKey, 0},
    {downKey, 0},        {downKey, leftShift},    {upKey, leftShift}, {homeKey, 0},
    {endKey, 0},         {pageUpKey, 0},          {pageDownKey, 0},   {pageDownKey, leftShift},
    {insertKey, 0},      {rightKey, leftShift},   {Key{0, 0x3E}, 0},  {Key{0, 0x3F}, 0},
    {Key{0, 0x40}, 0},
};

class KeyLoopMemoTest : public EditorTest {
 protected:
  // The same keys from the same start, with or without the memo; what each turn leaves.
  std::vector<AfterTurn> play(uint32_t seed, bool memo, pc::Ega& screen) {
    startScreen(6);
    editor::freeClipboard();
    std::mt19937 rng(seed);
    std::string s;
    for (int line = 0; line < 70; ++line) {
      s += std::string(rng() % 120, static_cast<char>('c' + line % 20));
      s += '\n';
    }
    setText(s);
    placeCursor(5, 40, 30);
    if (memo) buffer::armLineMemo(editor::text);
    std::vector<AfterTurn> turns;
    for (int n = 0; n < 300; ++n) {
      if (n % 25 == 0) {   // a block somewhere, marks past line ends and the text's end included
        editor::block.beginLine = static_cast<int16_t>(rng() % 80);
        editor::block.beginColumn = static_cast<int16_t>(rng() % 110);
        editor::block.endLine = static_cast<int16_t>(editor::block.beginLine + rng() % 5);
        editor::block.endColumn = static_cast<int16_t>(rng() % 110);
      }
      const auto& [k, shift] = keys[rng() % keys.size()];
      pushKey(k, shift);
      editor::runKeyLoopTurn();
      editor::recomputeCursor();
      editor::updateBlockOffsets();
      using editor::state;
      turns.push_back({textNow(), state.topLine, state.cursorRow, state.cursorColumn,
                       state.cursorLine, state.cursorOffset, state.lineLength, state.atEnd,
                       editor::block.startOffset, editor::block.endOffset});
      if (memo) expectLineStartsOfAPlainScan();
    }
    buffer::disarmLineMemo();
    screen = tm.machine().ega;
    return turns;
  }

  // Every line start of the armed text against those of an unarmed copy.
  void expectLineStartsOfAPlainScan() {
    const buffer::TextBuffer copy = editor::text;
    const int16_t last = buffer::lastLineIndex(copy);
    ASSERT_EQ(buffer::lastLineIndex(editor::text), last);
    for (int16_t line = 0; line <= last + 1; ++line) {
      ASSERT_EQ(buffer::lineStart(editor::text, line), buffer::lineStart(copy, line)) << line;
    }
  }
};

TEST_F(KeyLoopMemoTest, TurnsWithTheMemoDoWhatTurnsWithPlainScansDo) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    auto plainScreen = std::make_unique<pc::Ega>();
    auto memoScreen = std::make_unique<pc::Ega>();
    const std::vector<AfterTurn> plain = play(seed, false, *plainScreen);
    const std::vector<AfterTurn> remembered = play(seed, true, *memoScreen);
    ASSERT_EQ(plain.size(), remembered.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      ASSERT_TRUE(plain[i] == remembered[i]) << "turn " << i;
    }
    EXPECT_EQ(plainScreen->planes, memoScreen->planes);
  }
}

}  // namespace
