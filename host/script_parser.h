// The script host's script, parsed into steps (grammar in host/script_host.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keytable.h"

namespace host {

struct ScriptStep {
  enum class Kind : uint8_t { key, hold, click, dclick, press, release, wait, snap, close };
  Kind kind = Kind::key;
  int line = 0;
  // key: the physical key; its key word follows from the shift flags when it is sent. Without
  // one, a character that no US key types: sent as that code page 437 byte, scan and make 0.
  const pc::KeyDefinition* key = nullptr;
  uint8_t character = 0;
  // key: the modifiers pressed with the key; hold: the modifiers held from now on.
  uint8_t shiftFlags = 0;
  // click, dclick, press: the text cell.
  uint8_t column = 0, row = 0;
  uint32_t count = 0;   // wait: retraces
  std::string name;     // snap: file name without extension
};

// Parses a whole script. On failure returns false with error "line N: bad token 'TOKEN': reason".
[[nodiscard]]
bool parseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);

}  // namespace host
