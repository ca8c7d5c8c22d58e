// The character table's screen on video page 2: the 256 glyphs of the font, the style characters,
// the fonts, the code under the table cursor, and at the bottom the combination line (y 184) and
// the question line (y 192). Labels are drawn in colour 9, values in colour 1.
#pragma once
#include <cstdint>
#include <string_view>

namespace editor {

constexpr uint8_t tablePage = 2;

// Glyph 8 x column + row stands at (12 x column, 2h x row): 32 columns of 8 rows.
constexpr int tableColumns = 32, tableRows = 8;

// Page 2 cleared and drawn whole for the font now in use, then selected and shown; the table
// cursor is not drawn.
void drawTableScreen();
// The seven style characters at x 550, each cell erased first.
void drawStyleCharacters();
// The default font's path at (160, 140), its field erased first.
void drawDefaultFontPath();
// The number of combinations at (400, 110) and the code at (66, 160), their 3 cells erased first.
void drawComboCount();
void drawCharacterCode(uint8_t character);

// The table cursor: the editor's cursor mark on the glyph's cell.
void putTableMark(uint8_t character);
void removeTableMark(uint8_t character);

// The combination line, composed on the scratch band and copied whole onto page 2: the
// character's combination, or "Nouvelle combinaison utilisateur: " with the modifiers held
// (CTRL and ALT of the BIOS flags) and, once the key is known, "SCANKEY(n)".
void showCombinationOf(uint8_t character);
void showNewCombination(uint8_t shift);
void showNewCombination(uint8_t shift, uint8_t scan);

// The question line: "VALIDER (o/n)", or an answer written over it.
void showQuestion();
void showAnswer(std::string_view answer);

}  // namespace editor
