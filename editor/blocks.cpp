// Placeholder bodies until the block commands are written.
#include "editor/blocks.h"

namespace editor {

void updateBlockOffsets() {}
void markBlockBegin() {}
void markBlockEnd() {}
void copyBlock() {}
void pasteClipboard() {}
void cutBlock() {}
void gotoBlockBegin() {}
void gotoBlockEnd() {}
void drawBlockHighlight(int16_t, int16_t) {}
void createClipboard() {}
void freeClipboard() {}

}  // namespace editor
