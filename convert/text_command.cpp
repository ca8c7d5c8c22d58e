// hpconv text: a text from one of its four forms to another.
#include "convert/commands.h"
#include "convert/files.h"
#include "hp48/unicode_text.h"

namespace convert {

namespace {

constexpr OptionSpec options[] = {
    {"from", "FORM"}, {"to", "FORM"}, {"translate", "N"}, {"replace", "CHAR"}, {"force", ""}};

constexpr std::string_view details =
    "FORM is one of:\n"
    "  binary  an HP48 binary transfer file of a string: what the calculator's Kermit sends\n"
    "          in binary mode, and what tavo reads\n"
    "  ascii   an HP48 ASCII transfer file: %%HP: T(n)A(R)F(.); then the string in quotes\n"
    "  plain   the text's bytes, as tavo saves them\n"
    "  utf8    UTF-8 text through the calculator's character set, ended by one newline\n"
    "Without --from, IN's form is told from its first bytes: binary by \"HPHP48\", ascii by\n"
    "\"%%HP:\", anything else plain (utf8 is never guessed).\n"
    "\n"
    "Options:\n"
    "  --from FORM     IN's form\n"
    "  --to FORM       OUT's form\n"
    "  --translate N   the ascii form's translate mode, 0 to 3 (default 3): 0 nothing, 1 line\n"
    "                  feeds as CR LF, 2 also codes 128-159 as backslash codes, 3 also codes\n"
    "                  160-255. An ascii IN is read in the mode its %%HP: header gives.\n"
    "  --replace CHAR  reading utf8, CHAR stands for each character the calculator lacks\n"
    "                  (without it, such a character stops the conversion)\n"
    "  --force         replace OUT if it exists\n";

bool replacementOption(const Command& c, const Arguments& a, std::optional<uint8_t>& code) {
  const std::optional<std::string_view> v = a.value("replace");
  if (!v) return true;
  std::vector<uint8_t> codes;
  size_t replaced = 0;
  std::string error;
  if (hp48::hpTextFromUtf8(*v, std::nullopt, codes, replaced, error) && codes.size() == 1) {
    code = codes[0];
    return true;
  }
  reportUsageError(c, "--replace '" + std::string(*v) +
                          "' must be one character that the calculator has");
  return false;
}

int runText(const Command& c, const Arguments& a) {
  std::optional<TextForm> from, to;
  if (!textFormOption(c, a, "from", from) || !textFormOption(c, a, "to", to)) return exitUsage;
  if (!to) return reportUsageError(c, "--to FORM is missing");
  TextOptions textOptions;
  if (!translateOption(c, a, textOptions.translateMode) ||
      !replacementOption(c, a, textOptions.replacement))
    return exitUsage;
  const std::string_view in = a.operands[0], out = a.operands[1];

  std::vector<uint8_t> codes;
  if (!readTextInput(in, from, textOptions, codes)) return exitFailure;
  std::vector<uint8_t> output;
  std::string error;
  if (!writeText(codes, *to, textOptions, output, error))
    return reportFailure(shownPath(in, false) + ": " + error);
  return writeResult(a, out, output);
}

}  // namespace

const Command textCommand = {
    "text",
    "[--from FORM] --to FORM [--translate N] [--replace CHAR] [--force] IN OUT",
    "a text from one form to another: binary, ascii, plain or utf8",
    details,
    options,
    2, 2,
    runText,
};

}  // namespace convert
