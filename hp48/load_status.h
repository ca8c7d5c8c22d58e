// The result of every HP48 object reader, and the message the editor shows for it.
#pragma once
#include <cstdint>
#include <string_view>

namespace hp48 {

enum class LoadStatus : uint8_t {
  success = 0,
  fileError = 1,
  noTransferHeader = 2,
  noGraphicsPrologue = 3,
  wrongFontDimensions = 4,
  noStringObject = 5,
  textTooLong = 6,
};

// The message line's text for a status; empty for success.
std::string_view loadStatusMessage(LoadStatus status);

}  // namespace hp48
