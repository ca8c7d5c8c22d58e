// The selector's screen: characters and attributes written straight into text memory.
//
// Content is written as characters only; attributes stay 0x0F everywhere except under the bar,
// so redrawing a list or the name field never disturbs the bar.
#include <algorithm>
#include <charconv>
#include <span>

#include "editor/filesel/selector.h"
#include "pc/services.h"

namespace filesel {

namespace {

namespace cp437 {
constexpr uint8_t topLeft = 0xDA, topRight = 0xBF, bottomLeft = 0xC0, bottomRight = 0xD9;
constexpr uint8_t horizontal = 0xC4, vertical = 0xB3;
constexpr uint8_t arrowUp = 0x1E, arrowDown = 0x1F;
constexpr uint8_t nameCut = 0xAF;   // » in the last cell of a name too long for its row
}  // namespace cp437

std::span<uint8_t> screenCells() {
  // The BIOS data word at 0040:0063 holds the CRT controller's port: 0x3D4 for colour.
  const bool colour = pc::peekWord(pc::segment::biosData, pc::biosData::crtcPort) ==
                      pc::ioport::crtcIndex;
  return pc::textMemory(colour ? pc::segment::colourText : pc::segment::monoText);
}

size_t cellOffset(int row, int column) {
  return (static_cast<size_t>(row) * layout::screenColumns + static_cast<size_t>(column)) * 2;
}

bool onScreen(int row, int column) {
  return row >= 0 && row < layout::screenRows && column >= 0 && column < layout::screenColumns;
}

void putCharacter(std::span<uint8_t> cells, int row, int column, uint8_t character) {
  if (!onScreen(row, column)) return;
  const size_t at = cellOffset(row, column);
  if (at + 1 < cells.size()) cells[at] = character;
}

void putAttribute(std::span<uint8_t> cells, int row, int column, uint8_t attribute) {
  if (!onScreen(row, column)) return;
  const size_t at = cellOffset(row, column);
  if (at + 1 < cells.size()) cells[at + 1] = attribute;
}

// Writes text from column on, then empty cells up to width cells in all.
void putField(std::span<uint8_t> cells, int row, int column, std::string_view text, int width) {
  for (int i = 0; i < width; ++i) {
    const uint8_t c = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : 0;
    putCharacter(cells, row, column + i, c);
  }
}

void drawBox(std::span<uint8_t> cells, int top, int left, int bottom, int right) {
  for (int column = left + 1; column < right; ++column) {
    putCharacter(cells, top, column, cp437::horizontal);
    putCharacter(cells, bottom, column, cp437::horizontal);
  }
  for (int row = top + 1; row < bottom; ++row) {
    putCharacter(cells, row, left, cp437::vertical);
    putCharacter(cells, row, right, cp437::vertical);
  }
  putCharacter(cells, top, left, cp437::topLeft);
  putCharacter(cells, top, right, cp437::topRight);
  putCharacter(cells, bottom, left, cp437::bottomLeft);
  putCharacter(cells, bottom, right, cp437::bottomRight);
}

HighlightBar barForFocus() {
  using namespace layout;
  switch (call.focus) {
    case SelectorFocus::directoryList:
      return {true, listFirstRow + call.row, call.directories.barColumn(), barCellsPerRow};
    case SelectorFocus::fileList:
      return {true, listFirstRow + call.row, call.files.barColumn(), barCellsPerRow};
    case SelectorFocus::nameField: {
      const int column = std::clamp(call.column, 0, nameCells - 1);
      const int width = std::clamp(call.selectionWidth, 0, nameCells - column);
      return {true, nameRow, nameColumn + column, width};
    }
    case SelectorFocus::driveList:
      return {true, driveRow, driveColumn + std::clamp(call.column, 0, lastDriveColumn), 2};
  }
  return {};
}

void paintBar(std::span<uint8_t> cells, const HighlightBar& bar, uint8_t attribute) {
  for (int i = 0; i < bar.width; ++i) putAttribute(cells, bar.row, bar.column + i, attribute);
}

// Lines break at line feeds and after 30 characters; lines below the screen are not drawn.
void drawPrompt(std::span<uint8_t> cells, std::string_view prompt) {
  int row = layout::promptRow, column = 0;
  for (const char c : prompt) {
    if (c == '\n') {
      ++row;
      column = 0;
      continue;
    }
    if (column == layout::promptWidth) {
      ++row;
      column = 0;
    }
    if (row >= layout::screenRows) break;
    putCharacter(cells, row, layout::promptColumn + column, static_cast<uint8_t>(c));
    ++column;
  }
}

}  // namespace

void hideMouse() {
  if (call.mousePresent) pc::mouse::hideCursor();
}

void showMouse() {
  if (call.mousePresent) pc::mouse::showCursor();
}

void clearScreen() {
  std::span<uint8_t> cells = screenCells();
  const size_t used = std::min(cells.size(), cellOffset(layout::screenRows, 0));
  for (size_t at = 0; at + 1 < used; at += 2) {
    cells[at] = 0;
    cells[at + 1] = layout::plainAttribute;
  }
  forgetBar();
}

void forgetBar() { call.bar = HighlightBar{}; }

void drawFrame() {
  using namespace layout;
  hideMouse();
  std::span<uint8_t> cells = screenCells();
  putField(cells, driveRow, driveColumn, "A:   B:   C:   D:   ", driveSlots * driveStep);
  drawBox(cells, nameBoxTop, nameBoxLeft, nameBoxBottom, nameBoxRight);
  for (const SelectorList* list : {&call.directories, &call.files}) {
    const int left = list->boxLeft;
    drawBox(cells, listBoxTop, left, listBoxBottom, listBoxRight(left));
    putCharacter(cells, arrowUpRow, left, cp437::arrowUp);
    putCharacter(cells, arrowDownRow, left, cp437::arrowDown);
  }
  drawPrompt(cells, call.prompt);
  showMouse();
}

void drawPathLine() {
  const pc::PString& directory = kept.selectorDirectory;
  pc::PString line = directory;
  if (directory.empty() || directory.view().back() != '\\') line.push('\\');
  line.append(kept.fileMask.view());
  std::string_view shown = line.view();
  // A path too long for the line keeps its end, the part that tells where one is.
  pc::PString cut;
  if (shown.size() > static_cast<size_t>(layout::pathCells)) {
    cut.assign("...");
    cut.append(shown.substr(shown.size() - (layout::pathCells - 3)));
    shown = cut.view();
  }
  hideMouse();
  putField(screenCells(), layout::pathRow, layout::pathColumn, shown, layout::pathCells);
  showMouse();
}

void drawNameField() {
  hideMouse();
  putField(screenCells(), layout::nameRow, layout::nameColumn, kept.selectedName.view(),
           layout::nameCells);
  showMouse();
}

void drawNameCell(int position) {
  const pc::PString& name = kept.selectedName;
  const uint8_t c = position < name.length ? name[static_cast<size_t>(position)] : 0;
  hideMouse();
  putCharacter(screenCells(), layout::nameRow, layout::nameColumn + position, c);
  showMouse();
}

void drawList(const SelectorList& list) {
  using namespace layout;
  hideMouse();
  std::span<uint8_t> cells = screenCells();
  for (int r = 0; r < listRows; ++r) {
    const size_t index = list.first + static_cast<size_t>(r);
    std::string_view name;
    if (index >= 1 && index <= list.count()) name = list.names[index - 1].view();
    const int row = listFirstRow + r;
    if (name.size() > static_cast<size_t>(nameCellsPerRow)) {
      putField(cells, row, list.nameColumn(), name.substr(0, nameCellsPerRow - 1),
               nameCellsPerRow - 1);
      putCharacter(cells, row, list.nameColumn() + nameCellsPerRow - 1, cp437::nameCut);
    } else {
      putField(cells, row, list.nameColumn(), name, nameCellsPerRow);
    }
  }
  showMouse();
}

void drawListNote() {
  using namespace layout;
  constexpr int noteCells = promptColumn - 1 - noteColumn;
  pc::PString note;
  if (call.directoryTooDeep) {
    note.assign("Repertoire trop profond pour DOS");
  } else if (call.namesLeftOut > 0) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, call.namesLeftOut);
    note.assign("Noms trop longs, non affiches: ");
    if (ec == std::errc{}) note.append(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  hideMouse();
  putField(screenCells(), noteRow, noteColumn, note.view().substr(0, noteCells), noteCells);
  showMouse();
}

void drawBar() {
  const HighlightBar target = barForFocus();
  const HighlightBar& old = call.bar;
  if (!old.drawn || old.row != target.row || old.column != target.column ||
      old.width != target.width) {
    hideMouse();
    std::span<uint8_t> cells = screenCells();
    if (old.drawn) paintBar(cells, old, layout::plainAttribute);
    paintBar(cells, target, layout::barAttribute);
    call.bar = target;
    showMouse();
  }
  // Also when the bar stayed where it was: a scrolled list puts another name under it.
  if (call.focus == SelectorFocus::fileList) {
    const size_t index = highlightedIndex(call.files, call.row);
    setSelectedName(index != 0 ? call.files.names[index - 1].view() : std::string_view{});
    drawNameField();
  }
}

}  // namespace filesel
