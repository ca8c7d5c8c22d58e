// The user key combinations: CTRL and ALT keys that type a chosen character. The records are the
// parameter file's (hp48::EditorParameters); the character table is where they are edited, and
// it keeps one record per key and one per character. Every change sets parametersChanged.
#pragma once
#include <cstdint>
#include <optional>

namespace editor {

// Index of the first record with this scan code and shift state (the CTRL and ALT bits of the
// BIOS flags, pc::shiftBit).
std::optional<int16_t> lookupKeyCombo(uint8_t scan, uint8_t shift);
// Index of the first record that types this character; keyComboCount when there is none.
int16_t comboOfCharacter(uint8_t character);

enum class ComboStore : uint8_t { stored, keyTaken, tableFull };
// Records the combination, replacing the character's own record if it has one. Refused, changing
// nothing, when the key and shift state already type something, or when a new record would not
// fit in the table's room.
ComboStore recordCombination(uint8_t character, uint8_t scan, uint8_t shift);
// Removes the character's record, the later ones moving down; false when it had none.
bool removeCombinationOf(uint8_t character);
void removeAllCombinations();

}  // namespace editor
