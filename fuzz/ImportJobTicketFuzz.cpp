// Fuzz target of the job-ticket import: the input is read as an outside job ticket into the
// current settings of a data model over empty product data, built once and restored before each
// input; the import may only raise the library's exceptions, and the job ticket of whatever it
// changed must export again (or refuse a feature of no category with the library's exception).
// Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ByteBuffer.h"
#include "FuzzDataModel.h"
#include "JotfTranslator.h"
#include "TalmoException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DataModelManager& model = fuzz_model::NextModel();
  ByteBuffer document;
  document.assign(data, data + size);
  const bool printed = size > 0 && (data[0] & 1);
  std::unique_ptr<JotfTranslator> translator = model.GetJotfTranslator(
      printed ? DataModelIds::FPE_JOTF_PRINT_FEATURES : DataModelIds::FPE_JOTF_FILE_FEATURES);
  try {
    translator->ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
  } catch (TalmoException const&) {
    // Not a job ticket, or one that no settings of ours could be: the expected answer.
  }
  // What the import left of the model's own is written back; a model it left alone would write
  // what its build wrote.
  if (!fuzz_model::InputChangedModel()) return 0;
  try {
    ByteBuffer out;
    translator->ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    translator->ExportToBuffer(out, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT, false);
  } catch (TalmoException const&) {
    // A feature that no job-ticket group holds ends the export.
  }
  return 0;
}
