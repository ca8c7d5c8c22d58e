#include "tavo_par.h"

#include <algorithm>

namespace hpfont {

std::vector<uint8_t> makeDefaultParameters(std::string_view fontPath) {
  const size_t n = std::min<size_t>(fontPath.size(), 255);
  std::vector<uint8_t> file;
  file.push_back(static_cast<uint8_t>(n));
  file.insert(file.end(), fontPath.begin(), fontPath.begin() + n);
  file.insert(file.end(), defaultSpecialChars.begin(), defaultSpecialChars.end());
  return file;
}

}  // namespace hpfont
