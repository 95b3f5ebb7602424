// Fuzz target of the attribute-bytes list translator's import: the input, as record bytes after
// the "ABRL" signature, is imported from outside into current settings over the driver's own
// dictionaries, with an observer and upgrade services; the import may only raise the library's
// exceptions, and whatever it built must export again. Links tlmmodel.
#include <cstddef>
#include <cstdint>

#include "TranslatorFuzzServices.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesRawList.h"
#include "ByteBuffer.h"
#include "Settings.h"
#include "TalmoException.h"

using namespace DataModelIds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  translator_fuzz::Services* services = &translator_fuzz::ServicesForNextInput();

  ByteBuffer state(reinterpret_cast<unsigned char const*>("ABRL"), 4);
  state.append(ByteBuffer(data, static_cast<DWORD>(size)));
  SettingsContext context = services->model.Context(SETTINGS_CURRENT);
  Settings settings(context);
  try {
    AttributeBytesRawList list(state);
    AttributeBytesListTranslator translator(services->AllFeatures(), settings);
    translator.ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                              AttributeTranslator::E_ACTION_MERGE);
    translator.ExportSettings();
  } catch (TalmoException const&) {
    // Short, unknown or foreign bytes: the expected answer to corrupt input.
  }
  services->model.observers.NotifyObservers();
  return 0;
}
