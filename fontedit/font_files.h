// Loading and saving whole font files: the program's own file selector in text mode, the load
// dialogue (plain for L, import for I) and the save dialogue on the graphics screen.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontedit/texts.h"
#include "pc/pstring.h"

namespace fontedit {

enum class SelectorFocus : uint8_t { directories = 1, files = 2, driveC = 3, driveA = 4 };

struct FontSelectorState {
  texts::Title title;   // the line on text row 23
  // "X:\" and the current directory as DOS tells it; empty until the selector first runs.
  pc::PString currentPath;
  // The entries of the current directory in the order DOS gives them, every one of them.
  std::vector<std::string> dirNames, fileNames;
  uint16_t dirFirst = 1, fileFirst = 1;   // number of the name on each box's top row, from 1
  SelectorFocus focus = SelectorFocus::files;
  uint8_t barRow = 0;                     // 0 to 15, in the focused box
  std::string chosenName;                 // the whole name, however long
  uint8_t barAttribute = 0x4E;            // yellow on red; black on grey on a monochrome screen
  uint16_t textSegment = 0;
  // Where the bar was drawn last, to give those cells their attribute back.
  bool barDrawn = false;
  uint8_t barCellRow = 0, barCellColumn = 0, barWidth = 0;
};

extern FontSelectorState selector;

// The selector: a bare name in the current drive and directory (left where the user went), or
// nothing after ESC. Leaves the screen in text mode.
std::optional<std::string> selectFontFile(const texts::Title& title);

enum class LoadForm : uint8_t { plain, import };
// The selector until a font file is accepted or the user leaves with ESC; rejected files bring
// it back with the reason. True when the file now fills the image (the plain form also takes
// the cancel copy). The image is untouched otherwise. With a first name, that file is tried
// before the selector opens at all.
bool loadFontDialog(LoadForm form, std::string_view firstName = {});

// S: a name typed on the message lines, the confirmation, the file written.
void saveFontDialog();

}  // namespace fontedit
