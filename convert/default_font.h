// The font hpconv render draws with when none is given: the bundled HP48 font of height 8,
// built into the program so that it needs no installed file.
#pragma once
#include <array>
#include <cstdint>

#include "hp48/hp_font.h"

namespace convert {

extern const std::array<uint8_t, hp48::fontFileSize> defaultFontFile;

}  // namespace convert
