// The text editor's parameter file C:\HP\KESTRA\TAVO.PAR: the default font path (a length byte
// and its characters), the seven style characters, then three-byte key combination records up
// to the end of the file.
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
  uint8_t shift = 0;  // BIOS flags AND 0x0C: 4 CTRL, 8 ALT, 12 both
};

struct EditorParameters {
  pc::PString defaultFontPath;
  SpecialChars specialChars{};
  std::array<KeyCombo, keyComboRoom> keyCombos{};
  int16_t keyComboCount = 0;
  bool parametersChanged = false;
};

// Reads the file. False when it cannot be opened or is shorter than its path and the seven
// style characters. The records fill keyCombos up to its room; further ones are not read.
// Taking the size or reading the records fails with pc::runtimeError (100 for a short read).
[[nodiscard]] bool loadParameters(EditorParameters& params);
// Writes the file whole, the old one staying until the new one is complete. Succeeds or ends
// the program with pc::runtimeError: the DOS error code, or 101 for a short write.
void saveParameters(const EditorParameters& params);

}  // namespace hp48
