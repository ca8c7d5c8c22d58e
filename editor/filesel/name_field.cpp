// The name field: editing the name, and what an entered name means.
#include <algorithm>

#include "editor/filesel/selector.h"
#include "pc/services.h"

namespace filesel {

namespace {

bool isWholeNameSelected() { return call.selectionWidth != 1; }

// Keys while the whole name is selected; false when the key does nothing.
bool leaveSelection(uint8_t character, uint8_t scan) {
  pc::PString& name = kept.selectedName;
  if (key::isPrintable(character)) {
    name.clear();
    drawNameField();
  } else if (character == pc::keyChar::backspace) {
    call.column = 0;
    name.clear();
    drawNameField();
  } else if (key::isCursorKey(character, scan, pc::extendedCode::left)) {
    call.column = 0;
  } else if (key::isCursorKey(character, scan, pc::extendedCode::right)) {
    call.column = name.length;
  } else {
    return false;
  }
  call.selectionWidth = 1;
  drawBar();
  return true;
}

void editAtCursor(uint8_t character, uint8_t scan) {
  pc::PString& name = kept.selectedName;
  const int length = name.length;
  if (key::isPrintable(character)) {
    // Overwrites; at the end it appends, while the field has room.
    if (call.column < length) {
      name.chars[static_cast<size_t>(call.column)] = static_cast<char>(character);
    } else if (static_cast<size_t>(length) < nameRoom) {
      name.push(static_cast<char>(character));
    } else {
      return;
    }
    drawNameCell(call.column);
    ++call.column;
  } else if (key::isCursorKey(character, scan, pc::extendedCode::right)) {
    if (call.column < length) ++call.column;
  } else if (key::isCursorKey(character, scan, pc::extendedCode::left)) {
    if (call.column > 0) --call.column;
  } else if (character == pc::keyChar::backspace) {
    if (call.column == 0) return;
    const size_t at = static_cast<size_t>(call.column - 1);
    std::copy(name.chars.begin() + static_cast<std::ptrdiff_t>(at) + 1,
              name.chars.begin() + length, name.chars.begin() + static_cast<std::ptrdiff_t>(at));
    --name.length;
    drawNameField();
    --call.column;
  } else {
    return;
  }
  drawBar();
}

bool hasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

void setSelectedName(std::string_view name) {
  kept.selectedName.assign(name.substr(0, nameRoom));
}

SelectorStep handleNameKey(uint8_t character, uint8_t scan) {
  if (isWholeNameSelected() && !leaveSelection(character, scan)) return SelectorStep::readNext;
  editAtCursor(character, scan);
  return SelectorStep::readNext;
}

SelectorStep interpretName() {
  pc::PString& name = kept.selectedName;
  if (name.empty()) return SelectorStep::finish;   // cancel
  // "WORK\" names the directory WORK; "A:\" and "\" name roots and keep their backslash.
  if (name.length > 1 && name[name.length - 1u] == '\\' && name[name.length - 2u] != ':') {
    --name.length;
  }
  const std::string_view text = name.view();

  // The last part of the name; a bare drive prefix ("D:*.TXT") is not part of it either.
  size_t partStart = 0;
  const size_t backslash = text.rfind('\\');
  if (backslash != std::string_view::npos) {
    partStart = backslash + 1;
  } else if (text.size() >= 2 && text[1] == ':') {
    partStart = 2;
  }
  const std::string_view lastPart = text.substr(partStart);
  const bool isPattern = hasWildcard(lastPart);
  const bool isDrive = text.back() == ':';

  const pc::dos::Result attributes = pc::dos::getFileAttributes(text);
  if (attributes) {
    if ((attributes.value & pc::dos::attr::directory) == 0) return SelectorStep::finish;
    changePlace(text);
    return SelectorStep::redrawScreen;
  }
  // A name that could be a file and is not there yet: a new file.
  if (attributes.error == pc::dos::error::fileNotFound && !isPattern && !isDrive) {
    return SelectorStep::finish;
  }
  if (isDrive) {
    changePlace(text);
    return SelectorStep::redrawScreen;
  }
  if (!isPattern) {
    name.clear();
    drawNameField();
    return SelectorStep::redrawScreen;
  }
  pc::PString directory;
  if (partStart > 0) {
    // "A:\*.TXT" and "\*.TXT" keep the backslash of their root; "D:*.TXT" just changes drive.
    const size_t keep = text[partStart - 1] == ':' || partStart == 1 ||
                                (partStart >= 2 && text[partStart - 2] == ':')
                            ? partStart
                            : partStart - 1;
    directory.assign(text.substr(0, keep));
  }
  kept.fileMask.assign(lastPart);
  if (!directory.empty()) changePlace(directory.view());
  return SelectorStep::redrawScreen;
}

}  // namespace filesel
