// hpconv: HP48 texts and fonts in and out of today's formats.
#include <string_view>
#include <vector>

#include "convert/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return convert::runHpconv(args);
}
