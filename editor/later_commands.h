// Commands that the key loop reaches but that live with their own features: the styles menu,
// search and replace and the character table. Each is called from one place of dispatchKey.
#pragma once
#include <cstdint>

namespace editor {

void stylesMenu();        // F3
void searchCommand();     // F7: asks for the search text, then searches
void replaceCommand();    // F8: asks for the search and replace texts, then searches
// F9: the character table; puts the chosen character at the cursor and rebuilds the editing
// screen (the table draws on page 2).
void charTableCommand();
// CTRL (without ALT) and keyScan 0x1F, 0x13, 0x31 or 0x10: next match, replace, replace and go
// on, replace all.
void searchKeyCommand(uint8_t scan);

}  // namespace editor
