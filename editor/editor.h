// The text editor's spine: start-up, the view reset, the key loop with its dispatch, the quit
// prompt and the shut-down.
#pragma once
#include <cstdint>
#include <string_view>

namespace editor {

// The program: start-up, key loop, shut-down. Returns the exit code: 0, or startFailureStatus
// when it could not start for want of a parameter file.
int startEditor();
constexpr int startFailureStatus = 1;

// A text the program loads at start, as F10 L would load it (its DOS name); empty for none.
void setStartText(std::string_view dosName);

// Prepares the screen and the state for a text shown from its first line: pages 0 and 1, the
// template page with its margin, cursor and view at 0, insert mode, no block, the editor
// palette, page 0 on show. The text, fileName and the clipboard are kept.
void resetView();

// cursorLine, cursorOffset, atEnd, lineLength, cursorX and cursorY from topLine, cursorRow and
// cursorColumn.
void recomputeCursor();

// Key reading. The BIOS delivers (character, scan code); the reader hands out the character, and
// for an extended key 0 first and its extended code on the next call, without waiting again.
uint8_t readKeyByte();
// True when readKeyByte would not wait (a pending extended code or a key in the buffer).
bool keyWaiting();
// One whole key: code is the character, or the extended code when character is 0.
struct WholeKey {
  uint8_t character = 0;
  uint8_t code = 0;
};
WholeKey readWholeKey();
// The letters of menus and questions count in either case: this bit makes them lower case.
constexpr uint8_t lowerCaseBit = 0x20;

// Fills `key`: the character (keyChar and keyCode), then keyScan from port 0x60, then keyShift.
// The extended code of an extended key stays pending for dispatchKey.
void readKeyEvent();
// Acts on `key`: the CTRL/ALT branch, the character branch or the extended branch.
void dispatchKey();
// One turn: cursor and block recomputed, status band, one key read and dispatched, and the quit
// prompt after Esc. True when the quit was confirmed.
bool runKeyLoopTurn();
// Turns until the quit is confirmed.
void runKeyLoop();

// "QUIT (O/N) ?": true when the user answered o or O.
bool confirmQuit();
// After a confirmed quit: the parameter file if a setting changed, the saved palette, text mode
// and the clipboard released.
void shutDownEditor();

}  // namespace editor
