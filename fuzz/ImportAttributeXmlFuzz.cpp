// Fuzz target of the attribute XML translator's import: the input is imported as an outside
// document into current settings over the driver's own dictionaries, with an observer and
// upgrade services; the import may only raise the library's exceptions, and whatever it built
// must export again in both forms. Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "../datamodel/translators/tests/ModelServices.h"
#include "../datamodel/translators/tests/XmlTestTranslator.h"
#include "../datamodel/datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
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

  ByteBuffer document;
  document.assign(data, data + size);
  SettingsContext context = services->model.Context(SETTINGS_CURRENT);
  Settings settings(context);
  xml_test::XmlTestTranslator translator(services->model.Filter(FPE_ALL_FEATURES), services->model.creator,
                                         services->model.policies, services->model.upgrades, settings, nullptr,
                                         size > 0 && (data[0] & 1));
  try {
    translator.ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                AttributeTranslator::E_ACTION_MERGE);
  } catch (TalmoException const&) {
    // Not a document, or one that no tree of ours could be: the expected answer to bad input.
  }
  ByteBuffer out;
  translator.ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
  translator.ExportToBuffer(out, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT, false);
  services->model.observers.NotifyObservers();
  return 0;
}
