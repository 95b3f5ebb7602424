// Fuzz target of the attribute-string parser of the settings interface: any UTF-16 text must
// become a feature path or be refused with the path empty, never crash; a path that parses must
// write back to a text that parses to the same path. Links tlmmodel; the names are those of a
// small fixture dictionary.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../datamodel/attributes/tests/ModelFixture.h"
#include "AttributeStringConverter.h"
#include "FeatureIdWithContext.h"
#include "TalmoUtilities.h"

namespace {

/// The attribute string of a path: names and indexes joined by "/".
CXString TextOf(FeatureIdWithContext const& path) {
  CXString text;
  SettingIdWithContextIterator it = path.GetIterator();
  bool first = true;
  while (it.MoreAttributeIds()) {
    AttributeId const& id = it.GetNext();
    if (!first) text += u"/";
    first = false;
    if (id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) {
      text += TalmoUtilities::SafeFormatString(u"%lu", static_cast<unsigned long>(
                                                          static_cast<ListOfValuesItemId const&>(id).GetItemIndex()));
    } else {
      text += static_cast<FeatureId const&>(id).GetUniqueName();
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept for the whole process: the thread's storage releases the dictionaries at exit.
  static model_fixture::ModelFixture* model = new model_fixture::ModelFixture();
  (void)model;
  // Narrow bytes as characters (so that names are easy to reach) when the first byte is even,
  // else UTF-16LE pairs.
  std::vector<WCHAR> text;
  if (size > 0 && data[0] % 2 == 0) {
    for (std::size_t i = 1; i < size; ++i) text.push_back(data[i]);
  } else {
    for (std::size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<WCHAR>(data[i] | data[i + 1] << 8));
  }
  CXString input(text.data(), static_cast<int>(text.size()));
  AttributeStringConverter converter;
  converter.IsHelperAttribute(input);
  FeatureIdWithContext path;
  if (!converter.CreateFeatureIdWithContextFromAttributeString(input, path)) {
    if (!path.IsFeatJob()) __builtin_trap();
    return 0;
  }
  FeatureIdWithContext again;
  if (!converter.CreateFeatureIdWithContextFromAttributeString(TextOf(path), again) || !again.IsEqual(path)) {
    // The root feature's own name is implicit in a path and writes back as nothing.
    if (!path.IsFeatJob()) __builtin_trap();
  }
  return 0;
}
