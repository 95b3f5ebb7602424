// Fuzz target of the attribute-bytes list translator's import: the input, as record bytes after
// the "ABRL" signature, is imported from outside into current settings over the driver's own
// dictionaries, with an observer and upgrade services; the import may only raise the library's
// exceptions, and whatever it built must export again. Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "../datamodel/translators/tests/ModelServices.h"
#include "../datamodel/datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesRawList.h"
#include "ByteBuffer.h"
#include "CoreDllPerThreadStorage.h"
#include "IObserver.h"
#include "Settings.h"
#include "TalmoException.h"
#include "ValueDictionary.h"

namespace {

using namespace DataModelIds;

/// Values made from names accumulate in the thread's dictionary: it is renewed this often.
constexpr unsigned kInputsPerValueDictionary = 256;

class Sink : public IObserver {
 public:
  void ProcessNotification(INotification const&, unsigned int) override {}
};

/// The dictionaries and the managers a settings instance reports through, kept for the whole
/// process.
struct Services {
  // The dictionaries exist before any id is made, as in the data model.
  ThreadModelDictionaries dictionaries;
  Sink sink;
  translator_model::ModelServices model;

  Services() {
    model.ObserveEveryChange(sink);
    model.ObserveUpgrades(sink);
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
  SettingsContext context = services->model.Context(SETTINGS_CURRENT);
  Settings settings(context);
  try {
    AttributeBytesRawList list(state);
    AttributeBytesListTranslator translator(services->model.Filter(FPE_ALL_FEATURES), settings);
    translator.ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                              AttributeTranslator::E_ACTION_MERGE);
    translator.ExportSettings();
  } catch (TalmoException const&) {
    // Short, unknown or foreign bytes: the expected answer to corrupt input.
  }
  services->model.observers.NotifyObservers();
  return 0;
}
