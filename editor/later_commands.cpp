// The commands that the key loop dispatches to features of their own. Until a feature is built
// its key does nothing; each feature replaces its function here and the loop stays as it is.
#include "editor/later_commands.h"

namespace editor {

void charTableCommand() {}

std::optional<int16_t> lookupKeyCombo(uint8_t scan, uint8_t shift) {
  (void)scan;
  (void)shift;
  return std::nullopt;
}

}  // namespace editor
