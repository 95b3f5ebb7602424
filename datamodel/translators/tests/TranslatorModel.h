// A settings tree over the driver's own dictionaries for the translator tests: the managers it
// announces through, upgrade services, a filter creator, and a recording observer of every change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../../datamodeldll/tests/RecordingObserver.h"
#include "AttributeFilter.h"
#include "AttributeFilterCreator.h"
#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "EventObserverManager.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureDictionary.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "ListOfValuesItemId.h"
#include "Settings.h"
#include "SettingsContext.h"
#include "TranslatorUpgradeServices.h"
#include "ValueDictionary.h"
#include "tlmwin/unicode.h"

namespace translator_model {

using namespace DataModelIds;

/// While it lives, the calling thread has fresh dictionaries of the driver's own tables, so that
/// values and features made at run time stay within one test.
class DriverDictionaries {
 public:
  DriverDictionaries() : m_storage(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject()) {
    m_storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>());
    m_storage.SetValueDictionary(std::make_unique<ValueDictionary>());
    m_storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>());
  }
  ~DriverDictionaries() {
    m_storage.SetCapabilityDictionary(nullptr);
    m_storage.SetValueDictionary(nullptr);
    m_storage.SetFeatureDictionary(nullptr);
  }
  DriverDictionaries(DriverDictionaries const&) = delete;
  DriverDictionaries& operator=(DriverDictionaries const&) = delete;

 private:
  CoreDllPerThreadStorage& m_storage;
};

/// Policies from the dictionary rows; the features listed are required.
class Policies : public FeaturePolicies {
 public:
  Policies() : FeaturePolicies(DM_MODE_DOC_AND_DEVICE) {}
  bool IsRequired(FeatureIdWithContext const& feature) const override {
    for (LONG required : m_required)
      if (feature.GetFeatureId().GetFeatureEnum() == required) return true;
    return false;
  }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsExportableToJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsImportableFromJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsPrintedToJotf(FeatureIdWithContext const&) const override { return false; }

  std::vector<LONG> m_required;
};

inline FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
inline ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

/// A feature path; a negative element is the item id -1 - element after the feature before it.
inline FeatureIdWithContext Path(std::initializer_list<LONG> elements) {
  FeatureIdWithContext path;
  for (LONG element : elements) {
    if (element < 0) {
      path.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(-1 - element)));
    } else {
      path.PushSetting(F(element));
    }
  }
  return path;
}

inline std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

/// One settings instance with everything an import reports through.
struct Model {
  explicit Model(SettingsEnum instance = SETTINGS_CURRENT,
                 IncludeOrExcludeContextsEnum contexts = IOECONTEXT_INCLUSIVE)
      : context(instance, &observers, &events, &creator, nullptr, nullptr, &policies, &upgrades, true, contexts),
        settings(context) {}

  /// The filter of `kind` as the data model makes it.
  std::unique_ptr<AttributeFilter> Filter(FeaturesParticipatingInFormatEnum kind,
                                          IncludeOrExcludeContextsEnum contexts = IOECONTEXT_INCLUSIVE) {
    return creator.CreateAttributeFilter(kind, contexts, IOEFE_INCLUSIVE);
  }

  /// Registers the recording observer for every change of every setting of the instance.
  void Observe() {
    auto any = std::make_unique<FeatureIdWithContext>();
    any->PushSetting(FeatureId());
    observers.RegisterObserver(observer, SETTINGS_ANY, FeatureChangeObserverManager::SharedPath(any.release()),
                               FeatureChangeId(FEAT_CHANGE_ANY), 26007);
  }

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

  DriverDictionaries dictionaries;
  Policies policies;
  std::vector<Delivery> log;
  RecordingObserver observer{"observer", log};
  FeatureChangeObserverManager observers{CXString(u"DataModelFeatureChangeObserverManager")};
  EventObserverManager events{CXString(u"DataModelEventObserverManager")};
  TranslatorUpgradeServices upgrades{events};
  AttributeFilterCreator creator{&policies, DM_MODE_DOC_AND_DEVICE};
  SettingsContext context;
  Settings settings;
};

}  // namespace translator_model
