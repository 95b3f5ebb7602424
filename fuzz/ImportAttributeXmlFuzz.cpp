// Fuzz target of the attribute XML translator's import: the input is imported as an outside
// document into current settings over the driver's own dictionaries, with an observer and
// upgrade services; the import may only raise the library's exceptions, and whatever it built
// must export again in both forms. Links tlmmodel.
#include <cstddef>
#include <cstdint>

#include "TranslatorFuzzServices.h"
#include "../datamodel/translators/tests/XmlTestTranslator.h"
#include "ByteBuffer.h"
#include "Settings.h"
#include "TalmoException.h"

using namespace DataModelIds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  translator_fuzz::Services* services = &translator_fuzz::ServicesForNextInput();

  ByteBuffer document;
  document.assign(data, data + size);
  SettingsContext context = services->model.Context(SETTINGS_CURRENT);
  Settings settings(context);
  xml_test::XmlTestTranslator translator(services->AllFeatures(), services->model.creator,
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
