// The fontedit program: the font editor on the emulated PC.
#include "fontedit/font_editor.h"
#include "host/run.h"

int main() { return host::runProgram(fontedit::startFontEditor, "fontedit"); }
