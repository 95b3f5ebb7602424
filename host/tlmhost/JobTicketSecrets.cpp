// JobTicketSecrets: secret elements found by their feature names and emptied of their values.
#include "JobTicketSecrets.h"

#include "FeatureId.h"
#include "SavedStateSecrets.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

std::string HideJobTicketSecrets(std::string const& xml) {
  std::string text = xml;
  for (LONG feature : SavedStateSecrets::SecretFeatures()) {
    // A secret feature that the model makes only at run time (the print-with password) has no
    // name in the dictionary until then.
    if (!FeatureId::DoesFeatureIdExist(static_cast<DataModelIds::tagFeatureEnum>(feature))) continue;
    CXString const& unique = FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)).GetUniqueName();
    std::string const name = tlm::platform::Utf16ToUtf8(std::u16string_view(unique, unique.GetLength()));
    if (name.empty()) continue;
    std::string const open = "<" + name, close = "</" + name + ">";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
      std::size_t const after = at + open.size();
      if (after >= text.size() || (text[after] != ' ' && text[after] != '>' && text[after] != '\t')) continue;
      std::size_t const end = text.find('>', after);
      if (end == std::string::npos) break;
      if (text[end - 1] == '/') continue;  // an empty element holds nothing to hide
      std::size_t const closing = text.find(close, end);
      if (closing == std::string::npos) break;
      text.replace(end + 1, closing - end - 1, "(hidden)");
    }
  }
  return text;
}

}  // namespace tlm::host
