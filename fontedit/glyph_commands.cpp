// E, C, X, I, the heights and N.
#include "fontedit/glyph_commands.h"

#include <algorithm>
#include <array>

#include "fontedit/font_editor.h"
#include "fontedit/font_files.h"
#include "fontedit/screen.h"
#include "fontedit/texts.h"
#include "hp48/hp_font.h"
#include "pc/services.h"

namespace fontedit {

namespace {

constexpr int16_t gridStart = 2;   // the cursor starts on the third column of the third row

int16_t lastGridIndex() { return static_cast<int16_t>(gridSize() - 1); }

void invertGlyphPixel() {
  const int r = state.selRow;
  const uint8_t bits = readCellRow(state.frameColumn, state.frameRow, r);
  writeCellRow(state.frameColumn, state.frameRow, r,
               static_cast<uint8_t>(bits ^ (0x80 >> state.selColumn)));
}

void clearGlyphCell() {
  for (int r = 0; r < 8; ++r) writeCellRow(state.frameColumn, state.frameRow, r, 0);
}

// One key of the editing grid; false once ENTER or ESC has ended the editing.
bool editGlyphKey(const pc::bios::KeyWord& k) {
  if (k.character == pc::keyChar::escape) {
    redrawCellFrom(state.image.bytes);   // the glyph as it was before E
    eraseGridCursor();
    drawEnlargedGlyph();
    return false;
  }
  if (k.character == pc::keyChar::enter) {
    eraseGridCursor();
    writeTableBack();
    return false;
  }
  if (stepWithArrows(k.scan, 0, lastGridIndex())) {
    eraseGridCursor();
    drawGridCursor();
  } else if (k.character == '*') {
    redrawCellFrom(state.cancelCopy);
    drawEnlargedGlyph();
    drawGridCursor();
  } else if (k.character == pc::keyChar::space) {
    invertGlyphPixel();
    drawEnlargedGlyph();
    drawGridCursor();
  } else if (k.scan == pc::extendedCode::del) {
    clearGlyphCell();
    drawEnlargedGlyph();
    drawGridCursor();
  }
  return true;
}

// The source's code and the prompt under it, as C, X and I show them.
void showTargetPrompt(uint16_t sourceCode, std::string_view prompt) {
  showMessage(texts::sourceLabel.view(), 20, 0);
  const std::array<char, 10> code = codeText(sourceCode);
  printAt(std::string_view(code.data(), code.size()), 20, 20);
  printAt(prompt, 22, 0);
}

// Arrows move the selection over the table until ENTER (true) or ESC (false).
bool chooseTableCell() {
  for (;;) {
    const pc::bios::KeyWord k = pc::bios::readKey();
    if (stepWithArrows(k.scan, 0, tableSize - 1)) {
      eraseSelectionFrame();
      drawSelectionFrame();
      showCurrentCharacter();
    } else if (k.character == pc::keyChar::enter) {
      return true;
    } else if (k.character == pc::keyChar::escape) {
      return false;
    }
  }
}

enum class Transfer : uint8_t { copy, exchange };

// All eight rows go, those beyond the height as well.
void copyOrExchange(Transfer transfer) {
  const int16_t sourceColumn = state.selColumn, sourceRow = state.selRow;
  showTargetPrompt(static_cast<uint16_t>(tableSize * sourceColumn + sourceRow),
                   transfer == Transfer::copy ? texts::copyPrompt.view()
                                              : texts::exchangePrompt.view());
  if (chooseTableCell()) {
    for (int r = 0; r < 8; ++r) {
      const uint8_t source = readCellRow(sourceColumn, sourceRow, r);
      const uint8_t target = readCellRow(state.selColumn, state.selRow, r);
      writeCellRow(state.selColumn, state.selRow, r, source);
      if (transfer == Transfer::exchange) writeCellRow(sourceColumn, sourceRow, r, target);
    }
    drawEnlargedGlyph();
    writeTableBack();
  }
  showMessage(texts::mainHelp.view(), helpRow, 0);
}

}  // namespace

void editGlyph() {
  const int16_t savedColumn = state.selColumn, savedRow = state.selRow;
  // A font lower than three rows (heights 1 and 2 load) starts on its last row and column.
  state.selColumn = state.selRow = std::min(gridStart, lastGridIndex());
  drawGridCursor();
  while (editGlyphKey(pc::bios::readKey())) {
  }
  state.selColumn = savedColumn;
  state.selRow = savedRow;
}

void copyGlyph() { copyOrExchange(Transfer::copy); }

void exchangeGlyph() { copyOrExchange(Transfer::exchange); }

void importGlyph() {
  const int16_t savedColumn = state.selColumn, savedRow = state.selRow;
  const uint16_t savedHeight = state.image.height, savedCode = state.selectedCode;
  const uint16_t savedOffset = state.image.dataOffset;
  // The edited font waits in the cancel copy while the other one fills the image.
  takeCancelCopy();
  const bool loaded = loadFontDialog(LoadForm::import);
  setEditorMode();
  if (loaded) {
    drawGlyphTable();
    drawSelectionFrame();
    drawGridFrame();
    showCurrentCharacter();
    showTargetPrompt(savedCode, texts::importPrompt.view());
    if (chooseTableCell()) {
      const size_t target = savedOffset + size_t{8} * savedCode;
      for (int r = 0; r < 8; ++r)
        state.cancelCopy[target + r] =
            hp48::reverseBits(readCellRow(state.frameColumn, state.frameRow, r));
    }
  }
  state.image.bytes = state.cancelCopy;
  state.image.height = savedHeight;
  state.image.dataOffset = savedOffset;
  state.selColumn = savedColumn;
  state.selRow = savedRow;
  clearScreen();
  redrawAll();
}

void changeHeight(uint16_t height) {
  if (height == state.image.height) return;
  hp48::setFontHeight(state.image, height);
  drawGridFrame();
  showCurrentCharacter();
}

void newFont() {
  hp48::newFontImage(state.image);
  takeCancelCopy();
  clearScreen();
  redrawAll();
}

}  // namespace fontedit
