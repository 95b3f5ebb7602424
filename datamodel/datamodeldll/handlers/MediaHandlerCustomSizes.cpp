// MediaHandler: the driver UI's custom paper sizes: the input features filled from a size when
// the UI starts a new one or edits one, a size saved as new or as modified, and a size deleted,
// in the page-size dictionary, the supported sizes, the settings that use it and the registry.
#include "MediaHandler.h"

#include <vector>

#include "DataModelFeatureServices.h"
#include "DimensionFeatureRef.h"
#include "EventWithFeatureNotification.h"
#include "ExceptionClasses.h"
#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "XMutex.h"
#include "ICapabilitiesIntegrator.h"
#include "MassSetScope.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "StringFeatureRef.h"
#include "TalmoThrow.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;
using handler_ids::Path;

constexpr LONG kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaCol = 210, kSizeUnits = 238,
               kCustomWidth = 434, kCustomLength = 435, kCustomUnits = 436, kCustomName = 437;
constexpr LONG kUnspecified = 5001, kCustomEntry = 6730, kMixedSizes = 6732, kMillimetres = 7491;
constexpr LONG kAddInit = 21028, kEditInit = 21029, kSaveModified = 21031, kDelete = 21032;  // 21030: a new save

FeatureIdWithContext Below(FeatureIdWithContext const& parent, LONG feature) {
  return FeatureIdWithContext(parent, F(feature));
}

ValueId Read(OptionFeatureRef const& option) {
  ValueId value = V(kUnspecified);
  if (!option.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return V(kUnspecified);
  return value;
}

Dimension ReadDimension(FeatureServices& services, LONG feature) {
  Dimension value;
  if (!services.GetDimensionFeature(Path({feature})).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
    return Dimension();
  return value;
}

// The name a size is shown by: its own name, else its default display name.
CXString DisplayName(PageSizeDictionaryEntry const& entry) {
  return entry.GetOverrideDisplayString().IsEmpty() ? entry.GetDefaultDisplayString() : entry.GetOverrideDisplayString();
}

bool IsZero(Dimension const& d) { return d.GetValue(Dimension::ThousandthsOfMMs).GetIntValue(0.499999) <= 0; }

}  // namespace

void MediaHandler::ProcessCustomSizeEvent(EventWithFeatureNotification const& event) {
  FeatureServices& services = CurrentSettings(u"ProcessNotification");
  PageSizeDictionary& dictionary = Required(u"ProcessNotification").GetPageSizeDictionary();
  LONG const id = event.GetEventId().GetEventEnum();
  FeatureIdWithContext const& feature = event.GetFeatureIdWithContext();
  OptionFeatureRef selected = services.GetOptionFeature(feature);

  ValueId S = Read(selected);
  if (id == kAddInit || S.GetValueEnum() == kUnspecified || S.GetValueEnum() == kMixedSizes) S = V(kCustomEntry);
  // A copy: a later replacement in the dictionary must not change what E was.
  PageSizeDictionaryEntry E = dictionary.GetPageSizeEntryRef(S);
  if (E.GetType() != PSTE_USER_CUSTOM && E.GetType() != PSTE_STANDARD_TURNED_CUSTOM && S.GetValueEnum() != kCustomEntry) {
    S = V(kCustomEntry);
    E = dictionary.GetPageSizeEntryRef(S);
  }
  bool const userSize = E.GetType() == PSTE_USER_CUSTOM;

  if (id == kAddInit || id == kEditInit) {
    MassSetScope mass(services);
    services.GetStringFeature(Path({kCustomName}))
        .SetValue(S.GetValueEnum() == kCustomEntry ? GetDefaultCustomPaperSizeName() : E.GetOverrideDisplayString());
    services.GetDimensionFeature(Path({kCustomWidth})).SetValue(E.GetWidth());
    services.GetDimensionFeature(Path({kCustomLength})).SetValue(E.GetLength());
    services.GetOptionFeature(Path({kCustomUnits})).SetValue(E.GetDisplayUnits(), true, false);
    mass.End();
    return;
  }

  ICapabilitiesIntegrator& capabilities = Capabilities(u"ProcessNotification");
  FeatureIdWithContext const supportedPath = Path({kMediaCol, kSizeOption});
  std::vector<FeatureIdWithContext> contexts;
  services.GetAllContextsForFeature(F(kSizeOption), contexts);

  if (id == kDelete) {
    // Only the user's own sizes can be deleted.
    if (!userSize) TLM_THROW_EXCEPTION(ExceptionNotATlmCustomSize, u"MediaHandler::ProcessNotification", u"");
    MassSetScope mass(services);
    for (FeatureIdWithContext const& C : contexts) {
      OptionFeatureRef option = services.GetOptionFeature(Below(C, kSizeOption));
      if (Read(option).GetValueEnum() != S.GetValueEnum()) continue;
      ValueId fallback = V(kUnspecified);
      if (option.GetDefaultValue(fallback, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
        option.SetValue(fallback, true, false);
      else
        option.SetIsSpecified(false);
    }
    capabilities.RemoveSupportedValues(supportedPath, {S});
    PageSizeDictionaryEntry flagged(E);
    flagged.SetFlagForDeletion(true);
    dictionary.ReplaceEntry(dictionary.GetPageSizeEntryRef(S), flagged);
    PageSizeDictionary::DeleteCustomSize(DisplayName(E));
    PageSizeDictionary::DeleteCustomSizeMsId(DisplayName(E));
    mass.End();
    return;
  }

  // Saving: the name becomes a registry key and a value name, so it must pass the name check,
  // and a size needs two sides of at least an inch; otherwise nothing changes.
  CXString name;
  bool const named = services.GetStringFeature(Path({kCustomName})).GetValue(name, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  Dimension const width = ReadDimension(services, kCustomWidth), length = ReadDimension(services, kCustomLength);
  if (!named || !PageSizeDictionary::IsValidCustomSizeName(name) || IsZero(width) || IsZero(length) ||
      !PageSizeDictionary::IsLargeEnoughForACustomSize(width, length))
    TLM_THROW_EXCEPTION(ExceptionNotATlmCustomSize, u"MediaHandler::ProcessNotification",
                        u"a custom size is saved only with a valid name and two sides of at least one inch");
  // The registry keeps the sizes under their names compared without case: a save under the name
  // of another saved size, in any case, would overwrite its sides and form id. A new size may not
  // take a saved size's name; a modified one may keep its own in another case.
  // The check and the save are one step under the lock the user's processes share, and the check
  // asks the registry too: a size another process saved after this model was built is refused as
  // one of this process's own.
  XMutex lock{CXString(PageSizeDictionary::kCustomSizesLockName)};
  DWORD const waited = lock.Wait(INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
    TLM_THROW_EXCEPTION(ExceptionNotATlmCustomSize, u"MediaHandler::ProcessNotification",
                        u"the lock of the user's custom sizes cannot be had");
  PageSizeDictionaryEntry const* const holder = dictionary.FindCustomSize(name);
  bool const ownName = id == kSaveModified && userSize && holder != nullptr && holder->GetValueEnum() == S.GetValueEnum();
  if ((holder != nullptr && !ownName) || (holder == nullptr && PageSizeDictionary::IsCustomSizeStored(name)))
    TLM_THROW_EXCEPTION(ExceptionNotATlmCustomSize, u"MediaHandler::ProcessNotification",
                        u"the user has a custom size of that name already (names are compared without case)");
  ValueId const units = Read(services.GetOptionFeature(Path({kCustomUnits})));

  MassSetScope mass(services);
  CXString const keyword = PageSizeDictionary::CreateCustomSizeValueString(name);
  FeatureId const sizeOption = F(kSizeOption);
  ValueId N = S;
  if (keyword.Compare(static_cast<LPCWSTR>(S.GetAsCpssString())) != 0) {
    N = ValueId::DoesValueIdExist(sizeOption, keyword)
            ? ValueId::GetValueIdForStringValue(sizeOption, keyword)
            : ValueId::CreateNewValue(sizeOption, keyword, name, static_cast<tagValueEnum>(kUnspecified));
  }
  // Only a user's own size has a form id and a key of its own to give up; a standard size turned
  // custom or the custom-size entry shares its name with nothing the user saved.
  if (id == kSaveModified && userSize) PageSizeDictionary::DeleteCustomSizeMsId(DisplayName(E));
  PageSizeDictionary::DeleteCustomSizeMsId(name);
  LONG const msId = PageSizeDictionary::GetCustomSizeMsId(name);
  Dimension const margin = dictionary.GetInitialMarginValue();
  PageSizeDictionaryEntry const entry(N, width, length, units, name, msId, CXString(), margin, margin, margin, margin,
                                      PSTE_USER_CUSTOM, CXString(), CXString(), false, true);
  if (dictionary.Exists(N) && N.GetValueEnum() != kCustomEntry)
    dictionary.ReplaceEntry(dictionary.GetPageSizeEntryRef(N), entry);
  else
    dictionary.AddNewEntry(entry);

  // A renamed size's old entry no longer holds its name, as a deleted one does not.
  if (id == kSaveModified && userSize && N.GetValueEnum() != S.GetValueEnum()) {
    PageSizeDictionaryEntry renamed(E);
    renamed.SetFlagForDeletion(true);
    dictionary.ReplaceEntry(dictionary.GetPageSizeEntryRef(S), renamed);
  }

  if (id == kSaveModified && S.GetValueEnum() != kCustomEntry) capabilities.RemoveSupportedValues(supportedPath, {S});
  capabilities.SetSupportedValues(supportedPath, {N}, true);

  if (id == kSaveModified) {
    for (FeatureIdWithContext const& C : contexts) {
      OptionFeatureRef option = services.GetOptionFeature(Below(C, kSizeOption));
      if (Read(option).GetValueEnum() != S.GetValueEnum()) continue;
      option.SetValue(N, true, false);
      services.GetOptionFeature(Below(C, kSizeUnits)).SetValue(units, true, false);
      services.GetDimensionFeature(Below(Below(C, kMediaSize), kX)).SetValue(width);
      services.GetDimensionFeature(Below(Below(C, kMediaSize), kY)).SetValue(length);
    }
    if (userSize) PageSizeDictionary::DeleteCustomSize(DisplayName(E));
  }
  PageSizeDictionary::StoreCustomSize(name, width, length, units.GetValueEnum() == kMillimetres);
  selected.SetValue(N, true, false);
  mass.End();
}
