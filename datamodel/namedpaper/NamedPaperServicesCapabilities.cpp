// NamedPaperServices: the capabilities of the named-paper features (declared once "media" is
// supported), the check of the user papers against the current device and the marks of the
// papers the current settings use.
#include <memory>
#include <vector>

#include "CapabilitiesManager.h"
#include "DataModelFeatureServices.h"
#include "IntegerFeatureRef.h"
#include "NamedPaperFeatures.h"
#include "NamedPaperItemList.h"
#include "NamedPaperServices.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "OptionWithState.h"
#include "RangeCapability.h"
#include "RangeOfInteger.h"
#include "Settings.h"

using namespace named_paper;

namespace {

std::vector<FeatureId> Features(std::initializer_list<LONG> features) {
  std::vector<FeatureId> ids;
  for (LONG feature : features) ids.push_back(Feature(feature));
  return ids;
}

std::vector<ValueId> Values(std::initializer_list<LONG> values) {
  std::vector<ValueId> ids;
  for (LONG value : values) ids.push_back(Value(value));
  return ids;
}

/// The paper members of the three "media-col" collections (step e).
constexpr std::initializer_list<LONG> kPaperMembers = {
    kMediaKey,      kMediaSizeOption,   kMediaSize,      kMediaSizeUnits,   kMediaColor,    kMediaType,
    kMediaPrePrinted, kMediaRecycled,   kMediaOrderCount, kMediaHoleCount,  kMediaWeightMetric, kWeightOption,
    kSidesCoated,   kCoating,           kMediaFrontCoating, kMediaBackCoating, kMediaTooth, kMediaGrain,
    kMediaInfo,     kMediaDescription};
/// The members of the effective "media-col" collections (step i).
constexpr std::initializer_list<LONG> kEffectiveMembers = {kMediaPrePrinted, kMediaSize,      kMediaType,
                                                            kMediaSizeOption, kMediaSizeUnits, kMediaRecycled};
/// The user's effective media types (step q).
constexpr std::initializer_list<LONG> kUserEffectiveTypes = {6800, 6801, 6803, 6804, 6805, 6806, 6834, 6839,
                                                              6865, 6821, 6879, 6880, 6881, 6882, 6883};

/// The device's option capability of the job's "media-col" / `member`, or none.
std::unique_ptr<OptionCapability const> DeviceOptionCapability(FeatureServices& services, LONG member) {
  FeatureIdWithContext const path = Below(PathOf(kMediaCol), {member});
  if (!services.IsFeatureSupported(path, true)) return nullptr;
  return services.GetOptionFeature(path).GetOptionCapabilities();
}

ValueId ReadOption(Settings const& settings, FeatureIdWithContext const& path) {
  ValueId value = Value(kUnspecifiedValue);
  if (settings.GetOptionValue(path, value) != Settings::SETTING_SPECIFIED) return Value(kUnspecifiedValue);
  return value;
}

bool IsOrderedStock(LONG type) {
  return type == kPreCutTabs || type == kOrderedStock || type == kPreCutTabsTextured || type == kOrderedTextured;
}

/// Whether the paper's entry matches the collection `context` that uses it by name.
bool PaperMatches(FeatureServices& services, Settings const& settings, FeatureIdWithContext const& context,
                  FeatureIdWithContext const& entry) {
  auto option = [&settings](FeatureIdWithContext const& root, std::initializer_list<LONG> members) {
    return ReadOption(settings, Below(root, members));
  };
  auto sameOption = [&](std::initializer_list<LONG> members) { return option(context, members) == option(entry, members); };
  auto sameInteger = [&](LONG member) {
    int a = 0, b = 0;
    bool const hasA = settings.GetIntegerValue(Below(context, {kMediaCol, member}), a) == Settings::SETTING_SPECIFIED;
    bool const hasB = settings.GetIntegerValue(Below(entry, {kMediaCol, member}), b) == Settings::SETTING_SPECIFIED;
    return hasA == hasB && (!hasA || a == b);
  };
  bool const jobRoot = context.IsFeatJob() || context.GetFeatureId().GetFeatureEnum() == kJob;
  ValueId const contextSize = option(context, {kEffectiveCol, kMediaCol, kMediaSizeOption});
  ValueId const paperSize = option(entry, {kEffectiveCol, kMediaCol, kMediaSizeOption});
  if (contextSize != paperSize && paperSize.GetValueEnum() == kUnspecifiedValue && !jobRoot) return false;
  if (!sameOption({kEffectiveCol, kMediaCol, kMediaType})) return false;
  if (!sameOption({kMediaCol, kMediaType})) return false;
  if (IsOrderedStock(option(context, {kEffectiveCol, kMediaCol, kMediaType}).GetValueEnum()) &&
      !sameInteger(kMediaOrderCount))
    return false;
  if (!sameOption({kMediaCol, kMediaColor})) return false;
  if (!sameInteger(kMediaWeightMetric)) return false;
  if (!sameOption({kMediaCol, kMediaHoleCount})) return false;
  if (!sameOption({kMediaCol, kSidesCoated})) return false;
  LONG const sides = option(context, {kMediaCol, kSidesCoated}).GetValueEnum();
  if ((sides == kOneSided || sides == kTwoSided) && !sameOption({kMediaCol, kCoating})) return false;
  if (services.IsFeatureSupported(Below(context, {kMediaCol, kMediaTooth}), true) &&
      !sameOption({kMediaCol, kMediaTooth}))
    return false;
  if (services.IsFeatureSupported(Below(context, {kMediaCol, kMediaGrain}), true) &&
      !sameOption({kMediaCol, kMediaGrain}))
    return false;
  return true;
}

}  // namespace

void NamedPaperServices::UpdateNamedPaperCapabilities() {
  bool const supported = m_components.GetCapabilitiesManager().IsFeatureSupported(PathOf(kMedia), true, true);
  if (supported == m_mediaSupported) return;
  m_mediaSupported = supported;
  if (!supported) return;
  ICapabilitiesIntegrator& caps = m_components.GetDataModelFeatureServices().GetCapabilitiesRef();
  FeatureIdWithContext const lists[] = {ListPath(false), ListPath(true), PathOf(kNewEditCol)};
  FeatureIdWithContext const& user = lists[1];
  FeatureIdWithContext const& scratch = lists[2];
  // a, b: the features that hold the lists.
  caps.AddSupportedFeatures(FeatureIdWithContext(),
                            Features({kMediaColDatabase, kUserPaperCol, kActiveNamedPaperList, kNewEditCol}), true);
  caps.AddSupportedFeatures(PathOf(kUserPaperCol), Features({kMediaColDatabase}), true);
  // c to f: the paper collections and their members.
  for (FeatureIdWithContext const& list : lists) caps.AddSupportedFeatures(list, Features({kMediaCol, kEffectiveCol}), true);
  caps.AddSupportedFeatures(scratch, Features({kMediaInfoPriv}), true);
  for (FeatureIdWithContext const& list : lists) {
    std::vector<FeatureId> members;
    for (LONG member : kPaperMembers) members.push_back(Feature(member));
    caps.AddSupportedFeatures(Below(list, {kMediaCol}), members, true);
  }
  for (FeatureIdWithContext const& list : lists)
    caps.AddSupportedFeatures(Below(list, {kMediaCol, kMediaSize}), Features({kXDimension, kYDimension}), true);
  // g: the scratch collection's own use by name.
  caps.AddSupportedFeatures(scratch, Features({kMedia, kUseMediaByName}), true);
  // h to k: the effective collections.
  for (FeatureIdWithContext const& list : lists) {
    FeatureIdWithContext const effective = Below(list, {kEffectiveCol});
    caps.AddSupportedFeatures(effective, Features({kMediaCol}), true);
    std::vector<FeatureId> members;
    for (LONG member : kEffectiveMembers) members.push_back(Feature(member));
    caps.AddSupportedFeatures(Below(effective, {kMediaCol}), members, true);
    caps.AddSupportedFeatures(Below(effective, {kMediaCol, kMediaSize}), Features({kXDimension, kYDimension}), true);
  }
  for (FeatureIdWithContext const& list : lists)
    caps.SetUserDefinableFeatures(Below(list, {kEffectiveCol}), Features({kMediaType, kMediaSizeOption}), true);
  // l, m: what a user may name.
  auto const nameable = {kMediaType, kMediaSizeOption, kMedia, kMediaDescription, kMediaKey, kMediaColor};
  caps.SetUserDefinableFeatures(lists[0], Features(nameable), true);
  caps.SetUserDefinableFeatures(user, Features(nameable), true);
  std::vector<FeatureId> scratchNameable = Features(nameable);
  for (LONG extra : {kMedia, kMediaOrMediaKeyName}) scratchNameable.push_back(Feature(extra));
  caps.SetUserDefinableFeatures(scratch, scratchNameable, true);
  // n to q: values and ranges.
  caps.SetSupportedValues(PathOf(kActiveNamedPaperList), Values({kNamedPaperPrinter, kNamedPaperUser}), true);
  caps.SetSupportedValues(Below(lists[0], {kMediaCol, kMediaRecycled}), Values({kRecycledStandard, kRecycledNone}), true);
  for (FeatureIdWithContext const& list : {user, scratch})
    caps.SetListOfRanges(Below(list, {kMediaCol, kMediaOrderCount}), {RangeOfInteger(1, 254)}, true);
  caps.SetSupportedValues(Below(user, {kEffectiveCol, kMediaCol, kMediaType}), Values(kUserEffectiveTypes), true);
}

void NamedPaperServices::ValidateUserPaperOptionFeature(NamedPaperItem& paper, FeatureIdWithContext const& path,
                                                        OptionCapability const* capability) {
  ValueId const value = ReadOption(GetSettings(), path);
  if (value.GetValueEnum() == kUnspecifiedValue) return;
  FeatureId const& feature = path.GetFeatureId();
  if (capability == nullptr) {
    paper.IdentifyFeatureAsUnsupported(feature);
    return;
  }
  bool accepted = false;
  if (value.IsDynamicallyGeneratedAttributeId()) {
    accepted = capability->SupportsUserDefinedValues();
  } else {
    for (int i = 0; i < capability->GetNumberOfValues() && !accepted; ++i)
      accepted = capability->GetOptionWithState(static_cast<unsigned int>(i)).GetValueId() == value;
  }
  if (!accepted) paper.IdentifyFeatureAsHavingAnUnsupportedValue(feature);
}

void NamedPaperServices::ValidateUserPapersAgainstCurrentDevice() {
  if (!m_userList || m_userList->IsEmpty()) return;
  FeatureServices& services = Services();
  std::unique_ptr<RangeCapability const> weights;
  FeatureIdWithContext const weightPath = Below(PathOf(kMediaCol), {kMediaWeightMetric});
  if (services.IsFeatureSupported(weightPath, true)) weights = services.GetIntegerFeature(weightPath).GetRangeCapabilities();
  std::unique_ptr<OptionCapability const> type = DeviceOptionCapability(services, kMediaType);
  std::unique_ptr<OptionCapability const> color = DeviceOptionCapability(services, kMediaColor);
  std::unique_ptr<OptionCapability const> holes = DeviceOptionCapability(services, kMediaHoleCount);
  std::unique_ptr<OptionCapability const> sides = DeviceOptionCapability(services, kSidesCoated);
  std::unique_ptr<OptionCapability const> coating = DeviceOptionCapability(services, kCoating);
  std::unique_ptr<OptionCapability const> tooth = DeviceOptionCapability(services, kMediaTooth);
  std::unique_ptr<OptionCapability const> grain = DeviceOptionCapability(services, kMediaGrain);
  Settings const& settings = GetSettings();
  for (std::size_t i = 0; i < m_userList->GetSize(); ++i) {
    NamedPaperItem& paper = m_userList->GetItem(i);
    paper.ValidateAgainstCurrentDevice(services);
    FeatureIdWithContext const& entry = paper.GetFeatureIdWithContext();
    FeatureIdWithContext const col = Below(entry, {kMediaCol});
    ValidateUserPaperOptionFeature(paper, Below(entry, {kEffectiveCol, kMediaCol, kMediaType}), type.get());
    ValidateUserPaperOptionFeature(paper, Below(col, {kMediaColor}), color.get());
    ValidateUserPaperOptionFeature(paper, Below(col, {kMediaHoleCount}), holes.get());
    ValidateUserPaperOptionFeature(paper, Below(col, {kSidesCoated}), sides.get());
    if (ReadOption(settings, Below(col, {kSidesCoated})).GetValueEnum() != kUnspecifiedValue)
      ValidateUserPaperOptionFeature(paper, Below(col, {kCoating}), coating.get());
    ValidateUserPaperOptionFeature(paper, Below(col, {kMediaTooth}), tooth.get());
    ValidateUserPaperOptionFeature(paper, Below(col, {kMediaGrain}), grain.get());
    int weight = 0;
    if (settings.GetIntegerValue(Below(col, {kMediaWeightMetric}), weight) != Settings::SETTING_SPECIFIED) continue;
    if (!weights) {
      paper.IdentifyFeatureAsUnsupported(Feature(kMediaWeightMetric));
      continue;
    }
    bool inside = false;
    for (unsigned int r = 0; r < weights->GetNumberOfValues() && !inside; ++r) {
      RangeOfInteger const range = weights->GetRangeValueByIndex(r);
      inside = weight >= range.GetLowerBound() && weight <= range.GetUpperBound();
    }
    if (!inside) paper.IdentifyFeatureAsHavingAnUnsupportedValue(Feature(kMediaWeightMetric));
  }
}

void NamedPaperServices::UpdateFlagForNamedPapersCurrentlyUsedInJob() {
  bool const printerHas = m_printerList && !m_printerList->IsEmpty();
  bool const userHas = m_userList && !m_userList->IsEmpty();
  if (!printerHas && !userHas) return;
  for (NamedPaperItemList* list : {m_printerList.get(), m_userList.get()})
    if (list != nullptr)
      for (std::size_t i = 0; i < list->GetSize(); ++i) list->GetItem(i).SetIsUsedInJob(false);
  FeatureServices& services = Services();
  Settings const& settings = GetSettings();
  std::vector<FeatureIdWithContext> contexts;
  services.GetAllContextsForFeature(Feature(kMediaOrMediaKeyName), contexts);
  for (FeatureIdWithContext const& context : contexts) {
    ValueId const name = ReadOption(settings, Below(context, {kMediaOrMediaKeyName}));
    if (name.GetValueEnum() == kUnspecifiedValue) continue;
    LONG const origin = ReadOption(settings, Below(context, {kListOrigin})).GetValueEnum();
    NamedPaperItemList* list = origin == kNamedPaperPrinter ? m_printerList.get()
                               : origin == kNamedPaperUser  ? m_userList.get()
                                                            : nullptr;
    if (list == nullptr || list->IsEmpty()) continue;
    for (std::size_t i = 0; i < list->GetSize(); ++i) {
      NamedPaperItem& paper = list->GetItem(i);
      if (paper.GetName() != name) continue;
      if (PaperMatches(services, settings, context, paper.GetFeatureIdWithContext())) paper.SetIsUsedInJob(true);
    }
  }
}
