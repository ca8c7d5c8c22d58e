// The text editor's parameter file C:\HP\KESTRA\TAVO.PAR.
#pragma once
#include <array>
#include <cstdint>

#include "pc/pstring.h"

namespace hp48 {

constexpr const char* parameterFilePath = "C:\\HP\\KESTRA\\TAVO.PAR";
constexpr int keyComboRoom = 501;

// Style characters: 0 underline, 1 vertical bar, 2 horizontal bar, 3 left and 4 right end of a
// frame's top line, 5 right and 6 left end of a frame's bottom line.
using SpecialChars = std::array<uint8_t, 7>;

struct KeyCombo {
  uint8_t character = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;   // BIOS flags AND 0x0C: 4 CTRL, 8 ALT, 12 both
};

struct EditorParameters {
  pc::PString defaultFontPath;
  SpecialChars specialChars{};
  std::array<KeyCombo, keyComboRoom> keyCombos{};
  int16_t keyComboCount = 0;
  bool parametersChanged = false;
};

bool loadParameters(EditorParameters& params);
// Succeeds or ends the program with a run-time error.
void saveParameters(const EditorParameters& params);

}  // namespace hp48
