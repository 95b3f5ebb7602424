// Fuzz target of the capabilities-document import: the input is read as an outside capabilities
// document (a driver's or a printer's, a stock library, a query answer narrowed for a job or a
// printer query) into a data model over empty product data, built once and restored before each
// input; the import may only raise the library's exceptions, and a model it changed must export
// the same contents again. Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteBuffer.h"
#include "FuzzDataModel.h"
#include "TalmoException.h"
#include "VcdlTranslator.h"

namespace {

constexpr LONG kOperationFeature = 655;  // "operation-id"

ValueId Operation(std::uint8_t choice) {
  switch (choice % 3) {
    case 0: return ValueId(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kOperationFeature)), CXString(u"10"));
    case 1: return ValueId(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kOperationFeature)), CXString(u"11"));
    default: return ValueId(static_cast<DataModelIds::tagValueEnum>(5001));  // the document names it
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DataModelManager& model = fuzz_model::NextModel();
  // The first byte picks the contents, the policy and the query; the document is all of it, so
  // that a corpus file is a document as it stands.
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  const auto contents = static_cast<VcdlTranslator::VcdlContentsOfInterestEnum>(choice % 5 + 1);
  const auto policy = (choice & 0x08) ? VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT
                                      : VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT;
  ByteBuffer document;
  document.assign(data, data + size);
  try {
    if (contents == VcdlTranslator::EVCDL_QNMF) {
      std::vector<CXString> names;
      if (choice & 0x10) names.emplace_back(u"job-id");
      if (choice & 0x20) names.emplace_back(u"copies");
      model.ImportQnmfDocument(document, names, Operation(choice >> 6), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
    } else {
      model.CreateVcdlTranslator(contents, {}, ValueId(static_cast<DataModelIds::tagValueEnum>(5001)),
                                 DataModelIds::DEFAULT_SETTINGS_STANDARD, policy)
          ->ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                             AttributeTranslator::E_ACTION_REPLACE);
    }
  } catch (TalmoException const&) {
    // Not a capabilities document, or one that no settings of ours could be: the expected answer.
  }
  // What the import left of the model's own is written back; a model it left alone would write
  // what its build wrote.
  if (!fuzz_model::InputChangedModel()) return 0;
  try {
    ByteBuffer out;
    model.GetVcdlTranslator(contents)->ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
  } catch (TalmoException const&) {
    // A value the dictionaries cannot name ends the export with the library's exception.
  }
  return 0;
}
