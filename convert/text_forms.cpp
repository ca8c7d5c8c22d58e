#include "convert/text_forms.h"

#include <array>
#include <utility>

#include "hp48/ascii_transfer.h"
#include "hp48/string_object.h"
#include "hp48/transfer_header.h"
#include "hp48/unicode_text.h"

namespace convert {

namespace {

constexpr std::array<std::pair<TextForm, std::string_view>, 4> formNames{{
    {TextForm::binary, "binary"},
    {TextForm::ascii, "ascii"},
    {TextForm::plain, "plain"},
    {TextForm::utf8, "utf8"},
}};

}  // namespace

std::optional<TextForm> textFormNamed(std::string_view name) {
  for (const auto& [form, formName] : formNames) {
    if (formName == name) return form;
  }
  return std::nullopt;
}

std::string_view nameOf(TextForm form) {
  for (const auto& [f, formName] : formNames) {
    if (f == form) return formName;
  }
  return {};
}

TextForm detectTextForm(std::span<const uint8_t> bytes) {
  if (hp48::hasTransferSignature(bytes)) return TextForm::binary;
  if (hp48::hasAsciiSignature(bytes)) return TextForm::ascii;
  return TextForm::plain;
}

bool readText(std::span<const uint8_t> file, TextForm form, const TextOptions& options,
              std::vector<uint8_t>& codes, TextReport& report, std::string& error) {
  report = TextReport{};
  switch (form) {
    case TextForm::binary:
      return hp48::readStringTransferFile(file, codes, report.extraBytes, error);
    case TextForm::ascii:
      return hp48::readAsciiTransferFile(file, options.translateMode, codes, error);
    case TextForm::plain:
      codes.assign(file.begin(), file.end());
      return true;
    case TextForm::utf8: {
      const std::string_view utf8(reinterpret_cast<const char*>(file.data()), file.size());
      return hp48::hpTextFromUtf8(utf8, options.replacement, codes, report.replaced, error);
    }
  }
  return false;
}

bool writeText(std::span<const uint8_t> codes, TextForm form, const TextOptions& options,
               std::vector<uint8_t>& file, std::string& error) {
  switch (form) {
    case TextForm::binary:
      if (codes.size() > hp48::maxStringCharacters) {
        error = "the text has " + std::to_string(codes.size()) +
                " characters; an HP48 string holds at most " +
                std::to_string(hp48::maxStringCharacters);
        return false;
      }
      file = hp48::makeStringTransferFile(codes);
      return true;
    case TextForm::ascii:
      file = hp48::makeAsciiTransferFile(codes, options.translateMode);
      return true;
    case TextForm::plain:
      file.assign(codes.begin(), codes.end());
      return true;
    case TextForm::utf8: {
      const std::string utf8 = hp48::utf8FromHpText(codes);
      file.assign(utf8.begin(), utf8.end());
      return true;
    }
  }
  return false;
}

}  // namespace convert
