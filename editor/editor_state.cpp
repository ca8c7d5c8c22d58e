#include "editor/editor_state.h"

namespace editor {

buffer::TextBuffer text;
EditorState state;
KeyEvent key;
KeyReader keyReader;
BlockMarks block;
Clipboard clipboard;
SearchState search;
hp48::EditorParameters parameters;
hp48::HpFont font;

}  // namespace editor
