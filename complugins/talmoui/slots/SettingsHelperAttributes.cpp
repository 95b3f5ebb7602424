// SettingsHelperAttributes: the stapling helper reads and rewrites the stapling items of the
// finishing list (folding, punching and other items stay as they are); the colour-output helper
// reads and sets the colour-adjustment set, or the colour-effects type where that is missing.
#include "SettingsHelperAttributes.h"

#include <vector>

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ITalmoDriverSettingsHelper.h"
#include "ListOfValuesRef.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "ValueId.h"

namespace {

using namespace SettingsHelperResult;

// Answers two attribute names that stand for no single feature by translating between fixed texts
// and the numeric option values of real features. Get and Set dispatch on the name to a private
// getter or setter, which first asks services_ whether the feature behind it is supported. The
// setters finish their checks before the first change, so a refused text leaves the model as it
// was. Nothing is cached: each call reads the model again through the referenced FeatureServices,
// which must outlive this object.
constexpr WCHAR kStapling[] = u"stapling.helper";
constexpr WCHAR kColourOutput[] = u"output-color.helper";
constexpr WCHAR kNoStaple[] = u"no-staple";
constexpr WCHAR kAutomatic[] = u"automatic-color-output";
constexpr WCHAR kMono[] = u"force-mono-output";
constexpr WCHAR kCustom[] = u"custom-color-output";

constexpr LONG kFinishingList = 144;
constexpr LONG kColourAdjustmentSet = 673;
constexpr LONG kColourEffectsType = 115;
// In SetStapling this marks a request for no stapling; it is never written to the list as an item.
constexpr LONG kNone = 5001;

struct Staple {
  LONG value;
  WCHAR const* text;
};
// The table is searched both ways, value to text and text to value, so values and texts must stay
// unique. It also decides what counts as a stapling item: GetStapling passes over a value that is
// not listed here, and SetStapling leaves it in the list.
constexpr Staple kStaples[] = {
    {6254, u"one-staple-left-corner"},   {6255, u"one-staple-bottom-corner"}, {6256, u"one-staple-top-corner"},
    {6257, u"one-staple-right-corner"},  {6258, u"two-staple-left"},          {6259, u"two-staple-top"},
    {6260, u"two-staple-right"},         {6261, u"two-staple-bottom"},        {6262, u"one-staple-left-center"},
    {6263, u"one-staple-top-center"},    {6264, u"one-staple-right-center"},  {6265, u"one-staple-bottom-center"},
    {6285, u"four-staple-edge"},         {6286, u"multiple-staple-edge"},     {6291, u"four-staple-left"},
    {6292, u"four-staple-top"},          {6293, u"four-staple-right"},        {6294, u"four-staple-bottom"},
};

// The colour values that read as automatic or as mono; any other reads as custom.
constexpr LONG kAutomaticValues[] = {5001, 5970, 6019};
// Two values read as mono because each colour feature has its own: SetColourOutput writes 6018 to
// the adjustment set and 5971 to the effects type.
constexpr LONG kMonoValues[] = {5971, 6018};

FeatureIdWithContext Path(LONG feature) {
  return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
}

// A null result means that the value is no stapling at all, which callers use to tell stapling
// items from folding or punching.
Staple const* StapleOf(LONG value) {
  for (Staple const& staple : kStaples)
    if (staple.value == value) return &staple;
  return nullptr;
}

template <std::size_t N>
bool Among(LONG value, LONG const (&values)[N]) {
  for (LONG candidate : values)
    if (candidate == value) return true;
  return false;
}

}  // namespace

bool SettingsHelperAttributes::IsServed(CXString const& name) {
  return name.Compare(kStapling) == 0 || name.Compare(kColourOutput) == 0;
}

HRESULT SettingsHelperAttributes::Get(CXString const& name, CXString& text) const {
  if (name.Compare(kStapling) == 0) return GetStapling(text);
  if (name.Compare(kColourOutput) == 0) return GetColourOutput(text);
  return kUnknownName;
}

HRESULT SettingsHelperAttributes::Set(CXString const& name, CXString const& text) {
  if (name.Compare(kStapling) == 0) return SetStapling(text);
  if (name.Compare(kColourOutput) == 0) return SetColourOutput(text);
  return kUnknownName;
}

HRESULT SettingsHelperAttributes::GetStapling(CXString& text) const {
  FeatureIdWithContext const list = Path(kFinishingList);
  if (!services_.IsFeatureSupported(list, true)) return kUnsupportedFeature;
  // This text stands when the loop finds no stapling item, as with an empty list.
  text = CXString(kNoStaple);
  ListOfValuesRef items = services_.GetListOfValues(list);
  // The last stapling item of the list is the one the job staples with.
  for (std::uint32_t i = 0, n = items.GetNumItems(); i < n; ++i)
    if (Staple const* staple = StapleOf(items.GetOptionFeature(i).GetValue().GetValueEnum()))
      text = CXString(staple->text);
  return S_OK;
}

HRESULT SettingsHelperAttributes::SetStapling(CXString const& text) {
  FeatureIdWithContext const list = Path(kFinishingList);
  if (!services_.IsFeatureSupported(list, true)) return kUnsupportedFeature;
  // Zero means that no text has matched yet. "no-staple" gives 5001, "two-staple-left" gives 6258
  // from the table, and an unknown text stays 0 and is refused below.
  LONG value = text.Compare(kNoStaple) == 0 ? kNone : 0;
  for (Staple const& staple : kStaples)
    if (text.Compare(staple.text) == 0) value = staple.value;
  // A text of no stapling is refused like a value the printer lacks: the list stays as it is.
  if (value == 0) return kUnsupportedValue;
  ValueId const wanted(static_cast<DataModelIds::tagValueEnum>(value));
  // Removing the stapling skips the capability check, since no new value is going to be set.
  if (value != kNone && !services_.GetOptionFeature(list).GetOptionCapabilities()->ValueIsSupported(wanted))
    return kUnsupportedValue;
  ListOfValuesRef items = services_.GetListOfValues(list);
  // The positions are collected first and deleted in one call, so the count and the index stay
  // right while the loop runs. A list of punching, 6254, folding, 6258 gives positions 1 and 3.
  std::vector<std::uint32_t> stapling;
  for (std::uint32_t i = 0, n = items.GetNumItems(); i < n; ++i)
    if (StapleOf(items.GetOptionFeature(i).GetValue().GetValueEnum())) stapling.push_back(i);
  if (!stapling.empty()) items.DeleteSpecificItems(stapling);
  // The earlier stapling items are gone by now, so the new item is the only one; for "no-staple"
  // the list is left without any.
  if (value != kNone) items.CreateOptionFeature().SetValue(wanted, true, false);
  return S_OK;
}

HRESULT SettingsHelperAttributes::GetColourOutput(CXString& text) const {
  FeatureIdWithContext path = Path(kColourAdjustmentSet);
  if (!services_.IsFeatureSupported(path, true)) path = Path(kColourEffectsType);
  if (!services_.IsFeatureSupported(path, true)) return kUnsupportedFeature;
  LONG const value = services_.GetOptionFeature(path).GetValue().GetValueEnum();
  // Automatic is tested before mono and the rest is custom: 5970 reads as automatic, 6018 as mono.
  text = CXString(Among(value, kAutomaticValues) ? kAutomatic : Among(value, kMonoValues) ? kMono : kCustom);
  return S_OK;
}

HRESULT SettingsHelperAttributes::SetColourOutput(CXString const& text) {
  // The feature is chosen in the same order as in GetColourOutput, so a value set here is read
  // back from the same place.
  bool const adjustmentSet = services_.IsFeatureSupported(Path(kColourAdjustmentSet), true);
  FeatureIdWithContext const path = Path(adjustmentSet ? kColourAdjustmentSet : kColourEffectsType);
  if (!adjustmentSet && !services_.IsFeatureSupported(path, true)) return kUnsupportedFeature;
  LONG value = 0;
  // The same text needs a different value for each feature: "force-mono-output" becomes 6018 in
  // the adjustment set and 5971 in the effects type. The custom text can be read but not set, so
  // it has its own refusal.
  if (text.Compare(kMono) == 0) value = adjustmentSet ? 6018 : 5971;
  else if (text.Compare(kAutomatic) == 0) value = adjustmentSet ? 6019 : 5970;
  else if (text.Compare(kCustom) == 0) return kCustomColourOutput;
  else return kUnsupportedValue;
  OptionFeatureRef feature = services_.GetOptionFeature(path);
  ValueId const wanted(static_cast<DataModelIds::tagValueEnum>(value));
  if (!feature.GetOptionCapabilities()->ValueIsSupported(wanted)) return kUnsupportedValue;
  feature.SetValue(wanted, true, false);
  return S_OK;
}
