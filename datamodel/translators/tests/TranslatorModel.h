// A settings tree over the driver's own dictionaries for the translator tests: the data model's
// services it announces through and a recording observer of every change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../../datamodeldll/settings/tests/RecordingObserver.h"
#include "ListOfValuesItemId.h"
#include "ModelServices.h"
#include "Settings.h"
#include "SettingsContext.h"
#include "../../datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "TranslatorFixture.h"
#include "tlmwin/unicode.h"

namespace translator_model {

using namespace DataModelIds;

using translator_fixture::F;
using translator_fixture::Path;
inline ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

inline std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

/// One settings instance, over fresh dictionaries of the driver's own tables, with everything an
/// import reports through.
struct Model : ThreadModelDictionaries, ModelServices {
  explicit Model(SettingsEnum instance = SETTINGS_CURRENT,
                 IncludeOrExcludeContextsEnum contexts = IOECONTEXT_INCLUSIVE)
      : context(Context(instance, contexts)), settings(context) {}

  /// Registers the recording observer for every change of every setting of the instance.
  void Observe() { ObserveEveryChange(observer); }

  /// Delivers what is staged and answers the changes received, as "kind path" lines.
  std::vector<std::string> Delivered() {
    log.clear();
    observers.NotifyObservers();
    std::vector<std::string> lines;
    for (Delivery const& delivery : log)
      for (FeatureChangeNotification const& change : delivery.changes)
        lines.push_back(std::to_string(change.GetFeatureChangeId().GetFeatureChangeEnum()) + " " +
                        Describe(change.GetSettingIdWithContext()));
    return lines;
  }

  /// A path as feature numbers and "[item]" elements joined by "/".
  static std::string Describe(SettingIdWithContext const& path) {
    std::string text;
    SettingIdWithContextIterator elements = path.GetIterator();
    while (elements.MoreAttributeIds()) {
      AttributeId const& element = elements.GetNext();
      if (!text.empty()) text += "/";
      if (element.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID)
        text += "[" + std::to_string(static_cast<ListOfValuesItemId const&>(element).GetItemIndex()) + "]";
      else
        text += std::to_string(static_cast<SettingId const&>(element).GetFeatureEnum());
    }
    return text;
  }

  std::vector<Delivery> log;
  RecordingObserver observer{"observer", log};
  SettingsContext context;
  Settings settings;
};

}  // namespace translator_model
