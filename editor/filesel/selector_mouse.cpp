// The mouse: regions of the screen, arrows that scroll while held, double clicks timed in
// vertical retraces.
#include "editor/filesel/selector.h"
#include "pc/services.h"

namespace filesel {

namespace {

constexpr int scrollRetraces = 7;
constexpr int doubleClickRetraces = 20;

struct RegionBounds {
  MouseRegion region;
  int left, right, top, bottom;   // inclusive
};

namespace lay = layout;
constexpr int lastListRow = lay::listFirstRow + lay::listRows - 1;

// Where the screen draws each part: a list's rows across its whole box; the name field's box;
// the drive names with the slot after D:; an arrow's cell and the one left of it, from its row
// to the box's edge next to it. Tested in this order; the first that holds the cell wins.
constexpr RegionBounds regions[] = {
    {MouseRegion::directoryList, lay::directoryBoxLeft, lay::listBoxRight(lay::directoryBoxLeft),
     lay::listFirstRow, lastListRow},
    {MouseRegion::fileList, lay::fileBoxLeft, lay::listBoxRight(lay::fileBoxLeft),
     lay::listFirstRow, lastListRow},
    {MouseRegion::nameField, lay::nameBoxLeft, lay::nameBoxRight, lay::nameBoxTop,
     lay::nameBoxBottom},
    {MouseRegion::driveList, lay::driveColumn, lay::driveColumn + lay::driveSlots * lay::driveStep,
     lay::driveRow, lay::driveRow},
    {MouseRegion::directoryUp, lay::directoryBoxLeft - 1, lay::directoryBoxLeft, lay::arrowUpRow,
     lay::listBoxTop},
    {MouseRegion::directoryDown, lay::directoryBoxLeft - 1, lay::directoryBoxLeft,
     lay::listBoxBottom, lay::arrowDownRow},
    {MouseRegion::fileUp, lay::fileBoxLeft - 1, lay::fileBoxLeft, lay::arrowUpRow,
     lay::listBoxTop},
    {MouseRegion::fileDown, lay::fileBoxLeft - 1, lay::fileBoxLeft, lay::listBoxBottom,
     lay::arrowDownRow},
};

// Called once the press has been seen: two releases within the wait make a double click.
bool isDoubleClick() {
  pc::mouse::releaseCount(0);
  waitRetraces(doubleClickRetraces);
  return pc::mouse::releaseCount(0) >= 2;
}

void focusList(SelectorFocus focus) {
  if (call.focus != focus) call.row = 0;
  call.focus = focus;
}

void scrollByArrow(SelectorFocus focus, bool down) {
  focusList(focus);
  waitRetraces(scrollRetraces);
  scrollFocusedList(down);
}

SelectorStep clickList(SelectorFocus focus, int row) {
  focusList(focus);
  const int listRow = row - layout::listFirstRow;
  if (highlightedIndex(focusedList(), listRow) == 0) {
    drawBar();
    return SelectorStep::readNext;
  }
  call.row = listRow;
  drawBar();
  return isDoubleClick() ? enterList() : SelectorStep::readNext;
}

void clickNameField(int column) {
  call.focus = SelectorFocus::nameField;
  const int length = kept.selectedName.length;
  if (isDoubleClick()) {
    call.column = 0;
    call.selectionWidth = length;
  } else {
    const int position = column - layout::nameColumn;
    call.column = position < 0 || position > length ? length : position;
    call.selectionWidth = 1;
  }
  drawBar();
}

SelectorStep clickDriveList(int column) {
  call.focus = SelectorFocus::driveList;
  call.column = (column - layout::driveColumn) / layout::driveStep * layout::driveStep;
  call.row = 0;
  drawBar();
  return isDoubleClick() ? enterDriveList() : SelectorStep::readNext;
}

}  // namespace

MouseRegion findMouseRegion(int column, int row) {
  for (const RegionBounds& r : regions) {
    if (column >= r.left && column <= r.right && row >= r.top && row <= r.bottom) return r.region;
  }
  return MouseRegion::none;
}

void waitRetraces(int count) {
  using pc::inputStatus::verticalRetrace;
  for (int i = 0; i < count; ++i) {
    while ((pc::inb(pc::ioport::inputStatus1) & verticalRetrace) != 0) {
    }
    while ((pc::inb(pc::ioport::inputStatus1) & verticalRetrace) == 0) {
    }
  }
}

SelectorStep handleMouse(const pc::mouse::State& mouse) {
  const int column = mouse.x / 8, row = mouse.y / 8;
  switch (findMouseRegion(column, row)) {
    case MouseRegion::none: break;
    case MouseRegion::directoryList: return clickList(SelectorFocus::directoryList, row);
    case MouseRegion::fileList: return clickList(SelectorFocus::fileList, row);
    case MouseRegion::nameField: clickNameField(column); break;
    case MouseRegion::driveList: return clickDriveList(column);
    case MouseRegion::directoryUp: scrollByArrow(SelectorFocus::directoryList, false); break;
    case MouseRegion::directoryDown: scrollByArrow(SelectorFocus::directoryList, true); break;
    case MouseRegion::fileUp: scrollByArrow(SelectorFocus::fileList, false); break;
    case MouseRegion::fileDown: scrollByArrow(SelectorFocus::fileList, true); break;
  }
  return SelectorStep::readNext;
}

}  // namespace filesel
