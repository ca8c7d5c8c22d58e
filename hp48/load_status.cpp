#include "hp48/load_status.h"

namespace hp48 {

std::string_view loadStatusMessage(LoadStatus status) {
  switch (status) {
    case LoadStatus::success:
      return "";
    case LoadStatus::fileError:
      return "ERREUR DE TRAITEMENT FICHIER";
    case LoadStatus::noTransferHeader:
      return "CE N'EST PAS UN FICHIER TRANSFERE GRACE A KERMIT EN MODE BINAIRE";
    case LoadStatus::noGraphicsPrologue:
      return "CE N'EST PAS UN FICHIER GRAPHICS";
    case LoadStatus::wrongFontDimensions:
      return "CE FICHIER FONTE N'A PAS LE FORMAT 2048*x";
    case LoadStatus::noStringObject:
      return "CE N'EST PAS UN FICHIER STRING";
    case LoadStatus::textTooLong:
      return "TROP LONG (maxi 30000 octets)";
  }
  return "";  // a value outside the table
}

}  // namespace hp48
