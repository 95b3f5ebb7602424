// DevmodeAttributeState: exporting the model's DEVMODE settings, sealing the secrets among them,
// and storing them as the private DEVMODE's attribute state beside its other name spaces; and
// importing them back, unsealed.
#include "DevmodeAttributeState.h"

#include <memory>

#include "AttributeBytesListTranslator.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "DataModelIds.h"
#include "FeatureServices.h"
#include "PersistentAttributes.h"
#include "SavedStateSecrets.h"
#include "SharedPtr.h"
#include "TalmoException.h"
#include "XDevmode.h"

namespace {

/// The largest attribute state the private part takes beside its other properties.
constexpr std::size_t kMaxAttributeState = 5400;

// The name spaces the part holds now; a damaged state counts as none.
AttributeBytesNameSpaces CurrentNameSpaces(XDevmode& devmode) {
  SharedPtr<ByteBuffer> state = devmode.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  if (!state.Get() || state.Get()->empty()) return AttributeBytesNameSpaces();
  try {
    return PersistentAttributes(*state.Get(), false, nullptr).GetAttributeBytesNameSpaces();
  } catch (TalmoException const&) {
    return AttributeBytesNameSpaces();
  }
}

}  // namespace

bool DevmodeAttributeState::WriteModelSettings(FeatureServices& model, XDevmode& devmode) {
  if (!devmode.IsAttached()) return false;
  std::unique_ptr<AttributeBytesListTranslator> translator = model.GetAttributeBytesListTranslator(
      DataModelIds::FPE_DEVMODE_FEATURES, DataModelIds::IOECONTEXT_INCLUSIVE, DataModelIds::IOEFE_INCLUSIVE);
  AttributeBytesNameSpaces nameSpaces = CurrentNameSpaces(devmode);
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                    SavedStateSecrets::Seal(translator->ExportSettings()));
  ByteBuffer const state = PersistentAttributes(nameSpaces).GetPersistentAttributesState();
  if (state.size() > kMaxAttributeState) return false;
  devmode.SetPropertyBagValue(XDevmode::kPropertyAttributeState, state);
  // The settings are what the part is for: a part too full for them gives up its other properties.
  return devmode.WritePropertyBagKeeping({XDevmode::kPropertyAttributeState});
}

bool DevmodeAttributeState::ReadModelSettings(FeatureServices& model, XDevmode& devmode) {
  if (!devmode.IsAttached()) return false;
  AttributeBytesNameSpaces const nameSpaces = CurrentNameSpaces(devmode);
  AttributeBytesNameSpacesId const& documentProperties = PersistentAttributes::GetDataModelDocPropNameSpaceId();
  if (!nameSpaces.Exists(documentProperties)) return false;
  AttributeBytesRawList stored;
  nameSpaces.GetNameSpaceAttributes(documentProperties, stored);
  try {
    AttributeBytesRawList const list = SavedStateSecrets::Unseal(stored);
    if (list.IsEmpty()) return false;
    std::unique_ptr<AttributeBytesListTranslator> translator = model.GetAttributeBytesListTranslator(
        DataModelIds::FPE_DEVMODE_FEATURES, DataModelIds::IOECONTEXT_INCLUSIVE, DataModelIds::IOEFE_INCLUSIVE);
    translator->ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
    return true;
  } catch (TalmoException const&) {
    // Settings the model cannot take count as none: the DEVMODE's public part still applies.
    return false;
  }
}
