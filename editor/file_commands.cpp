// F10: the file menu. Load, include, new, save as and save, with the file selector, the
// current name and the result message.
#include "editor/file_commands.h"

#include <array>
#include <cstring>
#include <string_view>

#include "editor/cursor_moves.h"
#include "editor/display/display.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/filesel/file_selector.h"
#include "editor/screen.h"
#include "hp48/text_file.h"
#include "pc/services.h"

namespace editor {

namespace {

constexpr std::string_view menuLine = "L:LOAD   I:INCLUDE   N:NEW   S:SAVE AS   SHIFT+S:SAVE";
constexpr std::string_view loadPrompt =
    "CHARGEZ UN TEXTE HP \nTRANSFERE SOUS KERMIT\nEN MODE BINAIRE ...";
// The text is written as its plain bytes, with no transfer header; the prompt says so.
constexpr std::string_view saveAsPrompt =
    "SAUVEGARDEZ LE TEXTE HP \nSOUS LE NOM DE VOTRE CHOIX\n(FICHIER SIMPLE) ...";
constexpr std::string_view newTextName = "TXTHP";
constexpr std::string_view savedPrefix = "SAUVEGARDE DE ";
constexpr std::string_view savedSuffix = " REUSSIE...";
constexpr std::string_view saveFailed = "SAUVEGARDE MANQUEE...";
constexpr std::string_view replaceQuestion = "FICHIER EXISTANT: REMPLACER (O/N) ?";

// The full name DOS gives name, or an empty string when it cannot tell one.
pc::PString fullNameOf(const pc::PString& name) {
  std::array<char, 128> path{};
  if (!pc::dos::trueName(name.view(), path)) return {};
  return pc::PString(std::string_view(path.data(), strnlen(path.data(), path.size())));
}

// A save writes freely over the text's own file or under a new name; over any other file only
// when the user says so on the message line.
bool maySaveOver(const pc::PString& name) {
  const pc::dos::Result attributes = pc::dos::getFileAttributes(name.view());
  if (!attributes || (attributes.value & pc::dos::attr::directory) != 0) return true;
  const pc::PString full = fullNameOf(name);
  if (!full.empty() && full == state.textFile) return true;
  showPrompt(replaceQuestion);
  const WholeKey answer = readWholeKey();
  moveCursorMark();
  return answer.character == 'o' || answer.character == 'O';
}

enum class LoadKind { load, include };

// After the name is chosen (empty: the selector was cancelled): the load or include, then the
// screen and the message.
void finishLoad(LoadKind kind, const pc::PString& name) {
  int16_t savedLength = text.length;
  state.message.clear();
  if (!name.empty()) {
    if (kind == LoadKind::load) {
      state.lastStatus = hp48::loadText(name.view(), text.bytes, text.length);
      savedLength = 0;   // a failed load leaves an empty text
    } else {
      state.lastStatus = hp48::includeText(name.view(), text.bytes, text.length, text.length);
    }
    if (state.lastStatus == hp48::LoadStatus::success) {
      if (kind == LoadKind::load) {
        state.fileName = name;
        state.textFile = fullNameOf(name);
      }
    } else {
      text.length = savedLength;
      if (kind == LoadKind::load) {
        state.fileName = newTextName;
        state.textFile.clear();
      }
    }
    state.message = hp48::loadStatusMessage(state.lastStatus);
    buffer::forgetLines(text);   // the reader wrote the bytes itself
  }
  // Also after a cancelled selector: its text mode wiped the template page and the palette.
  resetView();
  redrawAll();
  showMessage(state.message);
}

void loadOrInclude(LoadKind kind) { finishLoad(kind, filesel::chooseFile(loadPrompt, {})); }

// After the selector, without moving the cursor or the view: the margin on the template page,
// the palette and the text area.
void rebuildScreen() {
  display::selectDrawPage(display::templatePage);
  display::drawVerticalLine(display::marginX, display::marginColour);
  display::setEditorPalette(state.insertMode);
  redrawAll();
}

void saveCommand() {
  pc::PString name = state.fileName;
  // The flags read after the key: the left Shift key held makes it a plain save.
  if ((pc::bios::shiftFlags() & pc::shiftBit::leftShift) == 0) {
    name = filesel::chooseFile(saveAsPrompt, state.fileName);
    rebuildScreen();
  }
  // Declined: nothing is written and the text keeps its name.
  if (!name.empty() && !maySaveOver(name)) {
    showMessage(std::string_view{});
    return;
  }
  state.fileName = name;   // a cancelled save as leaves the text without a name
  state.message.clear();
  if (!name.empty()) {
    if (hp48::saveText(name.view(), text.bytes, text.length)) {
      state.textFile = fullNameOf(name);
      state.message = savedPrefix;
      state.message.append(name.view());
      state.message.append(savedSuffix);
    } else {
      state.message = saveFailed;
    }
  }
  showMessage(state.message);
}

void newText() {
  text.length = 0;
  buffer::forgetLines(text);
  state.fileName = newTextName;
  state.textFile.clear();
  resetView();
  redrawAll();
}

}  // namespace

void loadNamedText(const pc::PString& name) { finishLoad(LoadKind::load, name); }

void fileMenu() {
  showMessage(menuLine);
  // Stored with bit 5 set, so upper and lower case are one letter and no key of the menu can
  // pass for a cursor key in the tests that follow the dispatch.
  key.keyCode = readWholeKey().character | lowerCaseBit;
  switch (key.keyCode) {
    case 'l': loadOrInclude(LoadKind::load); break;
    case 'i': loadOrInclude(LoadKind::include); break;
    case 's': saveCommand(); break;
    case 'n': newText(); break;
    default: break;   // the menu line stays until the next turn's status band
  }
}

}  // namespace editor
