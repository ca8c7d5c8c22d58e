// Placeholder until the file menu is written.
#include "editor/file_commands.h"

namespace editor {

void fileMenu() {}

}  // namespace editor
