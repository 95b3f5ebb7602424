// Fuzz target of the attribute-bytes list translator's import: the input, as record bytes after
// the "ABRL" signature, is imported from outside into current settings over the driver's own
// dictionaries, with an observer and upgrade services; the import may only raise the library's
// exceptions, and whatever it built must export again. Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "AttributeBytesListTranslator.h"
#include "AttributeBytesRawList.h"
#include "AttributeFilterCreator.h"
#include "ByteBuffer.h"
#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "EventObserverManager.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureDictionary.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "IObserver.h"
#include "Settings.h"
#include "TalmoException.h"
#include "TranslatorUpgradeServices.h"
#include "ValueDictionary.h"

namespace {

using namespace DataModelIds;

/// Values made from names accumulate in the thread's dictionary: it is renewed this often.
constexpr unsigned kInputsPerValueDictionary = 256;

class Policies : public FeaturePolicies {
 public:
  Policies() : FeaturePolicies(DM_MODE_DOC_AND_DEVICE) {}
  bool IsRequired(FeatureIdWithContext const&) const override { return false; }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsExportableToJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsImportableFromJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsPrintedToJotf(FeatureIdWithContext const&) const override { return false; }
};

class Sink : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override {}
};

/// The managers a settings instance reports through, kept for the whole process.
struct Services {
  Policies policies;
  Sink sink;
  FeatureChangeObserverManager observers{CXString(u"DataModelFeatureChangeObserverManager")};
  EventObserverManager events{CXString(u"DataModelEventObserverManager")};
  TranslatorUpgradeServices upgrades{events};
  AttributeFilterCreator creator{&policies, DM_MODE_DOC_AND_DEVICE};

  Services() {
    // The dictionaries exist before any id is made, as in the data model.
    CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
    storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>());
    storage.SetValueDictionary(std::make_unique<ValueDictionary>());
    storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>());
    auto any = std::make_unique<FeatureIdWithContext>();
    any->PushSetting(FeatureId());
    observers.RegisterObserver(sink, SETTINGS_ANY, FeatureChangeObserverManager::SharedPath(any.release()),
                               FeatureChangeId(FEAT_CHANGE_ANY), 26007);
    FeatureIdWithContext anyPath;
    anyPath.PushSetting(FeatureId());
    upgrades.RegisterUpgradeObserver(sink, SETTINGS_CURRENT, anyPath, 26007);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Services* services = new Services();
  static unsigned inputs = 0;
  if (++inputs % kInputsPerValueDictionary == 0)
    CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().SetValueDictionary(std::make_unique<ValueDictionary>());

  ByteBuffer state(reinterpret_cast<unsigned char const*>("ABRL"), 4);
  state.append(ByteBuffer(data, static_cast<DWORD>(size)));
  SettingsContext context(SETTINGS_CURRENT, &services->observers, &services->events, &services->creator, nullptr,
                          nullptr, &services->policies, &services->upgrades, true, IOECONTEXT_INCLUSIVE);
  Settings settings(context);
  try {
    AttributeBytesRawList list(state);
    AttributeBytesListTranslator translator(
        services->creator.CreateAttributeFilter(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE), settings);
    translator.ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                              AttributeTranslator::E_ACTION_MERGE);
    translator.ExportSettings();
  } catch (TalmoException const&) {
    // Short, unknown or foreign bytes: the expected answer to corrupt input.
  }
  services->observers.NotifyObservers();
  return 0;
}
