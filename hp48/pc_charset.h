// Characters typed on the PC, in code page 437, as the calculator's codes.
#pragma once
#include <cstdint>

namespace hp48 {

// The code of the calculator's character that shows the same letter or sign as this code page
// 437 byte (130 e acute gives 233, 227 pi gives 135); a byte whose character the calculator
// lacks, and the control codes 0 to 31, stay as they are.
uint8_t hpCodeOfPcCharacter(uint8_t pcByte);

}  // namespace hp48
