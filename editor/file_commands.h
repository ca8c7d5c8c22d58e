// F10: the file menu (load, include, new, save as, save).
#pragma once

namespace editor {

void fileMenu();

}  // namespace editor
