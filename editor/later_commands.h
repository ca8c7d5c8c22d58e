// Commands that the key loop reaches but that live with their own features: the styles menu and
// search and replace. Each is called from one place of dispatchKey.
#pragma once
#include <cstdint>

namespace editor {

void stylesMenu();        // F3
void searchCommand();     // F7: asks for the search text, then searches
void replaceCommand();    // F8: asks for the search and replace texts, then searches
// CTRL (without ALT) and keyScan 0x1F, 0x13, 0x31 or 0x10: next match, replace, replace and go
// on, replace all.
void searchKeyCommand(uint8_t scan);

}  // namespace editor
