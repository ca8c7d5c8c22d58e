// The commands that the key loop dispatches to features of their own. Until a feature is built
// its key does nothing; each feature replaces its function here and the loop stays as it is.
#include "editor/later_commands.h"

namespace editor {

void charTableCommand() {}

}  // namespace editor
