// The default parameter file: the font path, the seven style characters, no key combinations.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hpfont {

// Style characters chosen for the bundled fonts, by index: 0 underline (the macron, which sits
// at the top of the line under the text), 1 vertical bar '|', 2 horizontal bar '-', 3 to 6 the
// frame's corners '+'.
constexpr std::array<uint8_t, 7> defaultSpecialChars = {175, '|', '-', '+', '+', '+', '+'};

// The file's bytes: the path's length and characters, then the style characters.
std::vector<uint8_t> makeDefaultParameters(std::string_view fontPath);

}  // namespace hpfont
