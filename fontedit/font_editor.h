// The font editor's records and its spine: start-up, the main key loop, the quit question and
// leaving. One instance of each record lives for the whole run.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "hp48/hp_font.h"
#include "pc/services.h"

namespace fontedit {

struct FontEditorState {
  hp48::FontImage image;   // the font being edited
  // What "*" in the editing grid restores from: taken after every load, new font and save, and
  // at the start of an import, whose chosen glyph it then receives.
  std::array<uint8_t, hp48::fontFileSize> cancelCopy{};
  // The selected cell of the glyph table (column = code div 16); while a glyph is edited, the
  // grid cursor's column and row.
  int16_t selColumn = 0, selRow = 0;
  uint16_t selectedCode = 0;   // 16 x selColumn + selRow, from showCurrentCharacter
  // The cell the selection frame was last drawn around: the glyph shown in the grid, also
  // while selColumn and selRow serve the grid cursor.
  int16_t frameColumn = 0, frameRow = 0;
  // The top left pixel of the grid cursor block as last drawn.
  uint16_t cursorX = 0, cursorY = 0;
  uint8_t savedVideoMode = 0, savedVideoPage = 0;
  const pc::dos::FindData* diskTransferArea = nullptr;   // where the selector reads entries
};

extern FontEditorState state;

// The program: start-up, the main loop until the quit is confirmed, leaving. Returns the exit
// code, 0.
int startFontEditor();
// A font file the program loads at start, as L would load it (its DOS name); empty for none.
void setStartFont(std::string_view dosName);
// One key of the main loop read and acted on. False when the quit was confirmed.
bool runMainLoopTurn();
// "Etes vous sur (O/N) ? ": true for o or O.
bool confirmQuit();
// Keys until one is o or n in either case; true for o.
bool readYesOrNo();
// The video mode and page of the start put back. Once only: the window's close button may
// come after the quit.
void leaveFontEditor();
// For what cannot go on at all: the start's video mode and page, the text, a key, the end.
[[noreturn]] void fatalExit(std::string_view text);

// Mode 0x10 on page 0, with the adapter's registers as the mode set leaves them: a byte written
// to the window lands in all four planes.
void setEditorMode();
void takeCancelCopy();

}  // namespace fontedit
