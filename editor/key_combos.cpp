#include "editor/key_combos.h"

#include <algorithm>

#include "editor/editor_state.h"

namespace editor {

namespace {

// The records in use. A file may have claimed more than the table holds; the reader stopped at
// the room, and so does every scan here.
int16_t recordCount() {
  return static_cast<int16_t>(std::clamp<int>(parameters.keyComboCount, 0, hp48::keyComboRoom));
}

}  // namespace

std::optional<int16_t> lookupKeyCombo(uint8_t scan, uint8_t shift) {
  for (int16_t i = 0; i < recordCount(); ++i) {
    const hp48::KeyCombo& k = parameters.keyCombos[static_cast<size_t>(i)];
    if (k.scan == scan && k.shift == shift) return i;
  }
  return std::nullopt;
}

int16_t comboOfCharacter(uint8_t character) {
  int16_t i = 0;
  while (i < recordCount() && parameters.keyCombos[static_cast<size_t>(i)].character != character)
    ++i;
  return i;
}

ComboStore recordCombination(uint8_t character, uint8_t scan, uint8_t shift) {
  if (lookupKeyCombo(scan, shift)) return ComboStore::keyTaken;
  const int16_t i = comboOfCharacter(character);
  if (i == hp48::keyComboRoom) return ComboStore::tableFull;
  parameters.keyCombos[static_cast<size_t>(i)] = {character, scan, shift};
  if (i == recordCount()) parameters.keyComboCount = static_cast<int16_t>(i + 1);
  parameters.parametersChanged = true;
  return ComboStore::stored;
}

bool removeCombinationOf(uint8_t character) {
  const int16_t count = recordCount();
  const int16_t i = comboOfCharacter(character);
  if (i == count) return false;
  const auto records = parameters.keyCombos.begin();
  std::copy(records + i + 1, records + count, records + i);
  parameters.keyComboCount = static_cast<int16_t>(count - 1);
  parameters.parametersChanged = true;
  return true;
}

void removeAllCombinations() {
  parameters.keyComboCount = 0;
  parameters.parametersChanged = true;
}

}  // namespace editor
