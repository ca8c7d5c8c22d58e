// F10: the file menu (load, include, new, save as, save).
#pragma once
#include "pc/pstring.h"

namespace editor {

void fileMenu();

// The load of F10 L with name already chosen: the text, its name, the view reset and the
// screen, and the load's message waiting on the message line.
void loadNamedText(const pc::PString& name);

}  // namespace editor
