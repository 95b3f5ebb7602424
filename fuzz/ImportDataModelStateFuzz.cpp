// Fuzz target of the data model's saved-state import: the input, as the name-space state after
// the "ABNS" signature, is imported from outside into a fresh data model over the driver's own
// dictionaries; the import may only raise the library's exceptions, and whatever it built must
// export again. Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ByteBuffer.h"
#include "CXString.h"
#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "DataModelManager.h"
#include "FeatureDictionary.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TalmoException.h"
#include "ValueDictionary.h"

namespace {

using namespace DataModelIds;

/// Values made from names accumulate in the thread's dictionary: it is renewed this often,
/// between two models, so that no model holds an id of a dictionary gone.
constexpr unsigned kInputsPerValueDictionary = 256;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host* host = new Host();
  static unsigned inputs = 0;
  if (++inputs % kInputsPerValueDictionary == 0)
    CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().SetValueDictionary(std::make_unique<ValueDictionary>());

  ByteBuffer state(reinterpret_cast<unsigned char const*>("ABNS"), 4);
  state.append(ByteBuffer(data, static_cast<DWORD>(size)));
  DataModelManager model(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), host->loader, nullptr, false, false);
  try {
    model.ImportDataModelState(state, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                               IOEFE_INCLUSIVE);
    ByteBuffer again;
    model.ExportDataModelState(again, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
  } catch (TalmoException const&) {
    // Short, unknown or foreign bytes: the expected answer to corrupt input.
  }
  return 0;
}
