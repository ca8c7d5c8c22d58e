// The readers of hpconv's forms on any bytes: a string transfer file, an ASCII transfer file, a
// UTF-8 text. Whatever a reader takes, written again in its form, reads back the same; and the
// input itself, taken as a text, goes through each writer and its reader unchanged.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hp48/ascii_transfer.h"
#include "hp48/string_object.h"
#include "hp48/unicode_text.h"

namespace {

using fuzz::check;

void checkStringTransfer(std::span<const uint8_t> input) {
  std::vector<uint8_t> characters, again;
  size_t extra = 0;
  std::string error;
  if (hp48::readStringTransferFile(input, characters, extra, error)) {
    check(characters.size() + extra <= input.size(), "a string longer than its file");
    const std::vector<uint8_t> file = hp48::makeStringTransferFile(characters);
    check(hp48::readStringTransferFile(file, again, extra, error) && again == characters &&
              extra == 0,
          "a string read and written again reads back otherwise");
  } else {
    check(!error.empty() && error.find('\n') == std::string::npos, "a refusal without its reason");
  }
  if (input.size() > hp48::maxStringCharacters) return;
  const std::vector<uint8_t> file = hp48::makeStringTransferFile(input);
  check(hp48::readStringTransferFile(file, again, extra, error) &&
            std::equal(input.begin(), input.end(), again.begin(), again.end()) && extra == 0,
        "a text written as a string transfer file reads back otherwise");
}

void checkAsciiTransfer(std::span<const uint8_t> input) {
  std::vector<uint8_t> text, again;
  std::string error;
  const int modeIfUnsaid = input.empty() ? 3 : input[0] % 4;
  if (hp48::readAsciiTransferFile(input, modeIfUnsaid, text, error)) {
    for (int mode = 0; mode <= hp48::maxTranslateMode; ++mode) {
      const std::vector<uint8_t> file = hp48::makeAsciiTransferFile(text, mode);
      check(hp48::readAsciiTransferFile(file, 0, again, error) && again == text,
            "an ASCII transfer read and written again reads back otherwise");
    }
  } else {
    check(!error.empty() && error.find('\n') == std::string::npos, "a refusal without its reason");
  }
  for (int mode = 0; mode <= hp48::maxTranslateMode; ++mode) {
    const std::vector<uint8_t> file = hp48::makeAsciiTransferFile(input, mode);
    check(hp48::readAsciiTransferFile(file, 0, again, error) &&
              std::equal(input.begin(), input.end(), again.begin(), again.end()),
          "a text written as an ASCII transfer file reads back otherwise");
  }
}

void checkUtf8(std::span<const uint8_t> input) {
  const std::string_view utf8(reinterpret_cast<const char*>(input.data()), input.size());
  std::vector<uint8_t> codes, again;
  size_t replaced = 0;
  std::string error;
  const std::optional<uint8_t> replacement =
      !input.empty() && input[0] & 1 ? std::optional<uint8_t>('?') : std::nullopt;
  if (hp48::hpTextFromUtf8(utf8, replacement, codes, replaced, error)) {
    check(replacement || replaced == 0, "characters replaced without a replacement");
    check(hp48::hpTextFromUtf8(hp48::utf8FromHpText(codes), std::nullopt, again, replaced, error) &&
              again == codes,
          "a text read from UTF-8 and written again reads back otherwise");
  } else {
    check(!error.empty(), "a refusal without its place");
  }
  check(hp48::hpTextFromUtf8(hp48::utf8FromHpText(input), std::nullopt, again, replaced, error) &&
            std::equal(input.begin(), input.end(), again.begin(), again.end()),
        "a text written as UTF-8 reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  checkStringTransfer(input);
  checkAsciiTransfer(input);
  checkUtf8(input);
  return 0;
}
