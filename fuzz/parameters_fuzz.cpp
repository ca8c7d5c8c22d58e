// loadParameters on any TAVO.PAR: accepted exactly when the file holds its path and the seven
// style characters; the path, the characters and the whole records (up to the table's room) as
// the file has them; saved again, the file is its own first bytes up to the last record read.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "hp48/parameters.h"

namespace {

hp48::EditorParameters params;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::check;
  fuzz::Workspace& w = fuzz::workspace();
  const std::span<const uint8_t> file(data, size);
  const std::string path = w.home + "/TAVO.PAR";
  fuzz::writeHostFile(path, file);
  params = hp48::EditorParameters{};

  const bool loaded = hp48::loadParameters(params);
  const size_t n = size > 0 ? data[0] : 0;
  const bool valid = size >= n + 8;
  check(loaded == valid, valid ? "a valid parameter file was refused" : "a short file was taken");
  fuzz::checkNothingLeftOpen();
  if (!loaded) return 0;
  check(params.defaultFontPath.view() ==
            std::string_view(reinterpret_cast<const char*>(data + 1), n),
        "wrong font path");
  check(std::equal(params.specialChars.begin(), params.specialChars.end(), data + n + 1),
        "wrong style characters");
  const size_t records = std::min<size_t>((size - n - 8) / 3, hp48::keyComboRoom);
  check(params.keyComboCount == static_cast<int16_t>(records), "wrong number of combinations");
  for (size_t i = 0; i < records; ++i) {
    const uint8_t* r = data + n + 8 + 3 * i;
    const hp48::KeyCombo& k = params.keyCombos[i];
    check(k.character == r[0] && k.scan == r[1] && k.shift == r[2], "wrong combination");
  }

  hp48::saveParameters(params);
  const std::vector<uint8_t> saved = fuzz::readHostFile(path);
  const size_t whole = n + 8 + 3 * records;
  check(saved.size() == whole && std::equal(saved.begin(), saved.end(), data),
        "the file saved again is not the one read");
  check(fuzz::namesIn(w.home) == std::vector<std::string>{"TAVO.PAR"}, "the save left a file");
  fuzz::checkNothingLeftOpen();
  return 0;
}
