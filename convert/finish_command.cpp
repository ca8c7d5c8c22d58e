// hpconv finish: the calculator leaves Kermit server mode.
#include "convert/commands.h"
#include "convert/link.h"

namespace convert {

namespace {

constexpr auto options = withLinkOptions(std::array<OptionSpec, 0>{});

constexpr std::string_view details =
    "Tells the calculator in server mode (SERVER) to leave it, when the files have gone.\n"
    "\n" HPCONV_LINK_OPTIONS_HELP;

int runFinish(const Command& c, const Arguments& a) {
  LinkOptions link;
  if (!linkOptions(c, a, link)) return exitUsage;
  kermit::TransferSetup setup;
  setup.role = kermit::Role::finish;
  return runTransfer(link, std::move(setup));
}

}  // namespace

const Command finishCommand = {
    "finish",
    "[line options]",
    "the calculator leaves Kermit server mode",
    details,
    options,
    0, 0,
    runFinish,
};

}  // namespace convert
