// What the commands share: their inputs, read and checked, and their result written.
#include "convert/commands.h"
#include "convert/files.h"

namespace convert {

bool textFormOption(const Command& command, const Arguments& arguments, std::string_view name,
                    std::optional<TextForm>& form) {
  const std::optional<std::string_view> v = arguments.value(name);
  if (!v) return true;
  form = textFormNamed(*v);
  if (form) return true;
  reportUsageError(command, "--" + std::string(name) + " '" + std::string(*v) +
                                "' is not a form: binary, ascii, plain or utf8");
  return false;
}

bool readTextInput(std::string_view path, std::optional<TextForm> form,
                   const TextOptions& options, std::vector<uint8_t>& codes) {
  std::vector<uint8_t> input;
  std::string error;
  if (!readInput(path, input, error)) {
    reportFailure(error);
    return false;
  }
  const std::string name = shownPath(path, false);
  TextReport report;
  if (!readText(input, form.value_or(detectTextForm(input)), options, codes, report, error)) {
    reportFailure(name + ": " + error);
    return false;
  }
  if (report.extraBytes > 0)
    reportWarning(name + ": the " + std::to_string(report.extraBytes) +
                  " bytes after the string are not part of it");
  if (report.replaced > 0)
    reportWarning(name + ": " + std::to_string(report.replaced) +
                  " characters without an HP48 code were replaced");
  return true;
}

bool readFontBytes(std::string_view name, std::span<const uint8_t> bytes,
                   std::optional<FontForm> form, hp48::FontImage& font) {
  if (!form) form = detectFontForm(bytes);
  if (!form) {
    reportFailure(std::string(name) + ": neither an HP48 font file nor a BDF font");
    return false;
  }
  size_t extraBytes = 0;
  std::string error;
  if (!readFont(bytes, *form, font, extraBytes, error)) {
    reportFailure(std::string(name) + ": " + error);
    return false;
  }
  if (extraBytes > 0)
    reportWarning(std::string(name) + ": the " + std::to_string(extraBytes) +
                  " bytes after the font's 2066 are not part of it");
  return true;
}

bool readFontInput(std::string_view path, std::optional<FontForm> form, hp48::FontImage& font) {
  std::vector<uint8_t> input;
  std::string error;
  if (!readInput(path, input, error)) {
    reportFailure(error);
    return false;
  }
  return readFontBytes(shownPath(path, false), input, form, font);
}

int writeResult(const Arguments& arguments, std::string_view path,
                std::span<const uint8_t> bytes) {
  std::string error;
  if (!writeOutput(path, bytes, arguments.has("force"), error)) return reportFailure(error);
  return exitSuccess;
}

}  // namespace convert
