// loadText on any file: the status and the text the format gives, the length untouched on a
// failure, every file closed.
#include <algorithm>

#include "editor/buffer/text_buffer.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/models.h"
#include "hp48/text_file.h"

namespace {

buffer::TextBuffer text;

hp48::LoadStatus loadInto(buffer::TextBuffer& t) { return hp48::loadText("IN.TXT", t); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::check;
  fuzz::Workspace& w = fuzz::workspace();
  const std::span<const uint8_t> file(data, size);
  fuzz::writeHostFile(w.drive + "/IN.TXT", file);
  constexpr int16_t before = 1234;
  text.length = before;

  const hp48::LoadStatus status = loadInto(text);
  const auto expected = fuzz::model::textOf(file.first(std::min<size_t>(size, 30000)));
  if (!expected) {
    check(status == hp48::LoadStatus::noStringObject, "a transfer file without a string loaded");
    check(text.length == before, "a failed load changed the length");
  } else {
    check(status == hp48::LoadStatus::success, "a text did not load");
    check(text.length == static_cast<int16_t>(expected->size()), "wrong length loaded");
    check(std::equal(expected->begin(), expected->end(), text.bytes.begin()), "wrong bytes loaded");
  }
  fuzz::checkNothingLeftOpen();
  return 0;
}
