// The text editor's global records: the state of the view and the cursor, the last key read,
// the block marks, the clipboard and the search texts. One instance of each lives for the run.
#pragma once
#include <cstdint>
#include <memory>

#include "editor/buffer/text_buffer.h"
#include "hp48/hp_font.h"
#include "hp48/load_status.h"
#include "hp48/parameters.h"
#include "pc/keys.h"
#include "pc/pstring.h"

namespace editor {

struct EditorState {
  // The view.
  int16_t topLine = 0;
  int16_t visibleRows = 23;   // 184 div the font height
  int16_t lineWidth = 104;
  // The cursor; cursorLine, cursorOffset, lineLength and atEnd are recomputed every turn.
  int16_t cursorColumn = 0;
  int16_t cursorRow = 0;
  int16_t cursorLine = 0;
  int16_t cursorOffset = 0;
  int16_t lineLength = 0;
  bool atEnd = true;
  int16_t cursorX = 0, cursorY = 0;   // pixel position of the cursor cell
  int16_t markX = 0, markY = 0;       // where the cursor mark was last drawn
  bool insertMode = true;
  uint8_t drawPage = 0, otherPage = 1;
  pc::PString currentFontPath;
  pc::PString fileName;
  // The full name of the file the text was loaded from or last saved to, empty when none: a
  // save over any other existing file asks first.
  pc::PString textFile;
  pc::PString message;
  hp48::LoadStatus lastStatus = hp48::LoadStatus::success;
};

struct KeyEvent {
  uint8_t keyChar = 0;   // the character; 0 for a function, cursor or editing key
  uint8_t keyCode = 0;   // keyChar, or the extended code of an extended key
  uint8_t keyScan = 0;   // make code of the physical key, from port 0x60
  uint8_t keyShift = 0;  // BIOS shift flags: bit 0 right Shift, 1 left Shift, 2 CTRL, 3 ALT
};

// The DOS-style key reader's memory: the extended code of an extended key whose 0 has been
// handed out, returned by the next read without waiting.
struct KeyReader {
  bool pending = false;
  uint8_t code = 0;
};

// The block's marks are (column, line) pairs; the offsets are recomputed every turn.
struct BlockMarks {
  int16_t beginColumn = 0, beginLine = 0;
  int16_t endColumn = 0, endLine = 0;
  int16_t startOffset = 0, endOffset = 0;
  bool blockValid = false;
};

// The one block of memory obtained at run time: a copy of the last copied block.
struct Clipboard {
  std::unique_ptr<uint8_t[]> clipboardData;
  uint16_t clipboardSize = 0;
};

struct SearchState {
  pc::PString searchString;
  pc::PString replaceString;
  bool searchFound = false;
};

// The records themselves (defined in editor_state.cpp). The display keeps a few of its own
// (display.h, "State"): display::drawBase, the drawing page's address; display::currentColour,
// the ink of the next glyphs; display::savedPalette, the palette found at start-up; and
// display::attachedFont and attachedText, which point at font and text below.
extern buffer::TextBuffer text;
extern EditorState state;
extern KeyEvent key;
extern KeyReader keyReader;
extern BlockMarks block;
extern Clipboard clipboard;
extern SearchState search;
extern hp48::EditorParameters parameters;
extern hp48::HpFont font;

// SHIFT as a condition on key.keyShift is the left Shift key alone.
inline bool shiftHeld() { return (key.keyShift & pc::shiftBit::leftShift) != 0; }

}  // namespace editor
