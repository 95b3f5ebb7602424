// Fuzz target of the data model's saved-state import: the input, as the name-space state after
// the "ABNS" signature, is imported from outside into a data model over the driver's own
// dictionaries, built once and restored to its fresh settings before every input; the import may
// only raise the library's exceptions. Whatever it built is read back: every setting of every
// settings object listed as tlmhost's model listing reads it, then exported, and the export must
// import again into a second model restored the same way. Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Attribute.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "CapabilitiesManager.h"
#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "DataModelManager.h"
#include "DefaultSettings.h"
#include "FeatureDictionary.h"
#include "FuzzDataModel.h"
#include "ListOfAttributes.h"
#include "OptionValue.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SavedStateSecrets.h"
#include "SettingId.h"
#include "Settings.h"
#include "TalmoException.h"
#include "ValueDictionary.h"

namespace {

using namespace DataModelIds;

struct Host {
  ProductData productData;
  ProductStringLoader loader{productData};

  Host() {
    // The dictionaries exist before any id is made, as in the data model.
    CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
    storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>());
    storage.SetValueDictionary(std::make_unique<ValueDictionary>());
    storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>());
  }
};

/// A fresh model, and the copies of its trees that put it back before each input.
class FreshModel {
 public:
  DataModelManager& ForNextInput(ProductStringLoader& loader, bool rebuild) {
    if (!m_model || rebuild) {
      m_snapshot.Clear();
      m_model.reset();
      m_model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr,
                                                   false, false);
      m_snapshot.Take(*m_model);
    } else {
      m_snapshot.Restore();
    }
    return *m_model;
  }

 private:
  std::unique_ptr<DataModelManager> m_model;
  fuzz_model::SettingsSnapshot m_snapshot;
};

/// Reads every setting of a tree as the model listing does: the path's and the value's CPSS
/// texts, a list's items, and the product strings of the option's value and of the feature.
class SettingsReader {
 public:
  explicit SettingsReader(ProductStringLoader const& loader) : m_loader(loader) {}

  void Read(Settings const& settings) {
    if (ListOfAttributes const* root = settings.GetRootList()) Walk(*root);
  }

 private:
  void Walk(ListValue const& list) {
    for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
      Attribute const& attribute = list.GetAttributeByIndex(i);
      AttributeId const& id = attribute.GetAttributeId();
      m_length += id.GetAsCpssString().GetLength();
      AttributeValue const* value = attribute.GetValue();
      if (value == nullptr) continue;
      auto const* setting = dynamic_cast<SettingId const*>(&id);
      LONG const feature = setting != nullptr ? setting->GetFeatureEnum() : 0;
      if (!SavedStateSecrets::IsSecretFeature(feature)) m_length += value->GetAsCpssString().GetLength();
      if (auto const* option = dynamic_cast<OptionValue const*>(value); option && option->IsSpecified()) {
        if (ValueId const* held = option->GetValueIdIfValue())
          m_length += m_loader.GetStringForValue(held->GetValueEnum()).GetLength();
      }
      if (feature > 0) m_length += m_loader.GetStringForFeature(feature).GetLength();
      if (value->IsList()) {
        ListValue const& nested = value->GetListValue();
        if (dynamic_cast<ListOfAttributes const*>(value) != nullptr) {
          Walk(nested);
        } else {
          for (std::uint32_t item = 0; item < nested.GetSize(); ++item)
            if (AttributeValue const* itemValue = nested.GetAttributeByIndex(item).GetValue())
              m_length += itemValue->GetAsCpssString().GetLength();
        }
      }
    }
  }

  ProductStringLoader const& m_loader;
  std::size_t m_length = 0;
};

void ReadEverySetting(DataModelManager& model, ProductStringLoader const& loader) {
  SettingsReader reader(loader);
  reader.Read(model.GetCurrentSettingsRef());
  reader.Read(model.GetCapabilitiesRef().GetWorkingSettings());
  for (DefaultSettingsEnum defaults : {DEFAULT_SETTINGS_STANDARD, DEFAULT_SETTINGS_OVERRIDDEN,
                                       DEFAULT_SETTINGS_SUPPLEMENTAL, DEFAULT_SETTINGS_PRINTER})
    reader.Read(model.GetDefaultSettingsRef().GetSettings(defaults));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host* host = new Host();
  static FreshModel* first = new FreshModel();
  static FreshModel* second = new FreshModel();
  // No model may hold an id of a dictionary gone: both are built again with a new one.
  const bool renew = fuzz_model::ValueDictionaryHalfFull();
  if (renew) CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().SetValueDictionary(std::make_unique<ValueDictionary>());

  ByteBuffer state(reinterpret_cast<unsigned char const*>("ABNS"), 4);
  state.append(ByteBuffer(data, static_cast<DWORD>(size)));
  DataModelManager& model = first->ForNextInput(host->loader, renew);
  DataModelManager& reread = second->ForNextInput(host->loader, renew);
  try {
    model.ImportDataModelState(state, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                               IOEFE_INCLUSIVE);
  } catch (TalmoException const&) {
    // Short, unknown or foreign bytes: the expected answer to corrupt input.
    return 0;
  }
  // What an import accepted is the model's own: reading and saving it may not fail.
  ReadEverySetting(model, host->loader);
  ByteBuffer again;
  model.ExportDataModelState(again, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
  reread.ImportDataModelState(again, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                              AttributeTranslator::E_ACTION_REPLACE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                              IOEFE_INCLUSIVE);
  ReadEverySetting(reread, host->loader);
  return 0;
}
