#include "tavo_par.h"

#include <algorithm>

namespace hpfont {

std::vector<uint8_t> makeDefaultParameters(std::string_view fontPath) {
  const size_t n = std::min<size_t>(fontPath.size(), 255);
  // Length byte, the path, the seven style characters; no key combinations.
  std::vector<uint8_t> file(1 + n + defaultSpecialChars.size());
  file[0] = static_cast<uint8_t>(n);
  std::copy_n(fontPath.data(), n, file.begin() + 1);
  std::copy(defaultSpecialChars.begin(), defaultSpecialChars.end(), file.begin() + 1 + n);
  return file;
}

}  // namespace hpfont
