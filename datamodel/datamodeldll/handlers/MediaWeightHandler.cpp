// MediaWeightHandler: the product change that shapes the weight capabilities, and the pair of
// weight features kept in step in every media collection.
#include "MediaWeightHandler.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "CheckedFormatString.h"
#include "FeatureChangeNotification.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "MassSetScope.h"
#include "NotificationBundle.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "ProductStringLoader.h"
#include "RangeOfInteger.h"
#include "RegistrationSuspension.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;

// The features and values the handler works with.
constexpr LONG kWildcardFeature = 1;
constexpr LONG kMediaWeightMetric = 179;
constexpr LONG kMediaCol = 210;
constexpr LONG kOutputDeliveryUnit = 263;
constexpr LONG kMediaWeightOption = 483;
constexpr LONG kProductivityPack = 494;
constexpr LONG kWeightDepiction = 539;
constexpr LONG kWeightGroups = 540;
constexpr LONG kProductUid = 543;
constexpr LONG kInstalledOptions = 926;
constexpr LONG kUnspecified = 5001;
constexpr LONG kNotInstalled = 8680;
constexpr LONG kLargeOutputUnits[] = {7823, 7824, 7942};
constexpr LONG kWeightClasses[] = {8510, 8511, 8512};  // light, medium, heavy

// Weight-groups mode, in grams per square metre: the classes' ranges and their representatives.
const RangeOfInteger kClassRanges[] = {{56, 84}, {85, 105}, {106, 200}};
const RangeOfInteger kRepresentativeWeights[] = {{75, 75}, {100, 100}, {199, 199}};
// Single-weight mode: the range a large-capacity output unit accepts.
const RangeOfInteger kWidenedRange(52, 220);
constexpr int kFallbackWeight = 75;
constexpr WCHAR const* kWeightGroupsProducts[] = {u"QAC", u"QAD", u"QKBQ"};
// The single-weight display format, taking the weight's number text.
constexpr UINT kWeightDisplayText = 40789;

constexpr unsigned int kPrioritySupportedSync = 26002;
constexpr unsigned int kPriorityFeatureSync = 26007;
constexpr double kRoundingThreshold = 0.499999;


// feature, at the job level.
FeatureIdWithContext JobPath(LONG feature) { return FeatureIdWithContext(F(feature)); }
// media-col/feature, the job's media collection.
FeatureIdWithContext MediaColPath(LONG feature) {
  return FeatureIdWithContext(FeatureIdWithContext(F(kMediaCol)), F(feature));
}
// */media-col/feature: the same in every context.
FeatureIdWithContext AnyMediaColPath(LONG feature) {
  FeatureIdWithContext path(F(kWildcardFeature));
  path.PushFeature(F(kMediaCol));
  path.PushFeature(F(feature));
  return path;
}
// installable-options-actual-col/feature.
FeatureIdWithContext InstalledOptionPath(LONG feature) {
  return FeatureIdWithContext(FeatureIdWithContext(F(kInstalledOptions)), F(feature));
}

std::vector<RangeOfInteger> Ranges(ICapabilitiesIntegrator const& capabilities, FeatureIdWithContext const& path) {
  std::vector<RangeOfInteger> ranges;
  capabilities.GetListOfRanges(path, ranges);
  return ranges;
}

std::vector<ValueId> Values(ICapabilitiesIntegrator const& capabilities, FeatureIdWithContext const& path) {
  std::vector<ValueId> values;
  capabilities.GetSupportedValues(path, values);
  return values;
}

// The feature's default value, or unspecified when it has none.
void ResetToDefault(IntegerFeatureRef& feature) {
  int value = 0;
  if (feature.GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
    feature.SetToDefaultValue();
  else
    feature.SetIsSpecified(false);
}

void ResetToDefault(OptionFeatureRef& feature) {
  ValueId value;
  if (feature.GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED) && value.GetValueEnum() != kUnspecified)
    feature.SetToDefaultValue();
  else
    feature.SetIsSpecified(false);
}

}  // namespace

MediaWeightHandler::MediaWeightHandler(ProductStringLoader& strings) : m_oStrings(strings) {}

MediaWeightHandler::~MediaWeightHandler() = default;

void MediaWeightHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  m_pIntegratorInterfaces = &integrator;
  m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
  m_pCapabilities->LinkCapabilities(AnyMediaColPath(kMediaWeightMetric), MediaColPath(kMediaWeightMetric));
}

void MediaWeightHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  interfaces.RegisterObserver(*this, SETTINGS_CURRENT, JobPath(kProductUid), kPrioritySupportedSync);
}

void MediaWeightHandler::UpdateCurrentSettings(FeatureServices& services) { m_pServices = &services; }

void MediaWeightHandler::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (!bundle || !m_pCapabilities) return;
  PathSet changed;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (!change) continue;
    FeatureIdWithContext path;
    path.PushSettingIdWithContext(change->GetSettingIdWithContext());
    SettingsEnum settings = change->GetSettingsInstanceId().GetSettingsEnum();
    if (settings == SETTINGS_CURRENT) {
      changed.insert(path);
      continue;
    }
    if (settings != SETTINGS_CAPABILITIES ||
        change->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_SUPPORTED_CHANGED)
      continue;
    // media-weight-metric became supported somewhere: the option follows it there.
    std::unique_ptr<FeatureIdWithContext> context = path.GetContext();
    if (!context || !m_pCapabilities->IsFeatureSupported(path, true, true) ||
        m_pCapabilities->IsFeatureSupportedInContext(*context, F(kMediaWeightOption), true, true))
      continue;
    m_pCapabilities->AddSupportedFeature(*context, F(kMediaWeightOption), true);
    bool classesOnly = m_pServices && IsWeightGroupsProduct() &&
                       ReadInstalledOption(kProductivityPack).GetValueEnum() != kNotInstalled;
    if (!classesOnly) m_pCapabilities->AddUserDefinableFeature(*context, F(kMediaWeightOption), true);
    if (m_pServices) changed.insert(FeatureIdWithContext(*context, F(kMediaWeightMetric)));
  }
  while (!changed.empty()) {
    FeatureIdWithContext path = *changed.begin();
    LONG feature = path.GetFeatureId().GetFeatureEnum();
    if (feature == kMediaWeightMetric || feature == kMediaWeightOption) {
      ProcessWeightChange(path, changed);
      continue;
    }
    changed.erase(changed.begin());
    if (feature == kProductUid) ProcessProductChange();
  }
}

void MediaWeightHandler::ProcessProductChange() {
  m_pWeightGroupsMode = std::make_unique<bool>(false);
  ICapabilitiesIntegrator& capabilities = *m_pCapabilities;
  if (IsWeightGroupsProduct()) {
    if (ReadInstalledOption(kProductivityPack).GetValueEnum() == kNotInstalled) {
      *m_pWeightGroupsMode = true;
      capabilities.AddSupportedFeatures(FeatureIdWithContext(), {F(kWeightDepiction), F(kWeightGroups)}, true);
      capabilities.SetListOfRanges(MediaColPath(kMediaWeightMetric),
                                   std::vector<RangeOfInteger>(std::begin(kRepresentativeWeights),
                                                               std::end(kRepresentativeWeights)),
                                   false);
      capabilities.SetSupportedValues(JobPath(kWeightDepiction),
                                      {V(kWeightClasses[0]), V(kWeightClasses[1]), V(kWeightClasses[2])}, false);
      capabilities.SetListOfRanges(JobPath(kWeightGroups),
                                   std::vector<RangeOfInteger>(std::begin(kClassRanges), std::end(kClassRanges)), false);
    } else {
      LONG unit = ReadInstalledOption(kOutputDeliveryUnit).GetValueEnum();
      if (std::find(std::begin(kLargeOutputUnits), std::end(kLargeOutputUnits), unit) != std::end(kLargeOutputUnits)) {
        std::vector<RangeOfInteger> ranges = Ranges(capabilities, MediaColPath(kMediaWeightMetric));
        for (RangeOfInteger& range : ranges) {
          if (range.GetLowerBound() == range.GetUpperBound()) continue;
          range = kWidenedRange;
          break;
        }
        capabilities.SetListOfRanges(MediaColPath(kMediaWeightMetric), ranges, false);
      }
    }
  }

  std::vector<FeatureIdWithContext> contexts;
  capabilities.GetAllSupportedContextsForFeature(F(kMediaWeightMetric), contexts);
  if (contexts.empty()) return;
  std::vector<ValueId> options;
  if (*m_pWeightGroupsMode) {
    FormatWeightClassTexts();
    options = Values(capabilities, JobPath(kWeightDepiction));
  } else {
    bool anyTrueRange = false;
    for (RangeOfInteger const& range : Ranges(capabilities, MediaColPath(kMediaWeightMetric))) {
      if (range.GetLowerBound() == range.GetUpperBound())
        options.push_back(CreateMorvaneMediaWeightValueId(range.GetLowerBound()));
      else
        anyTrueRange = true;
    }
    if (anyTrueRange)
      for (FeatureIdWithContext const& context : contexts)
        capabilities.AddUserDefinableFeature(context, F(kMediaWeightOption), true);
  }
  for (FeatureIdWithContext const& context : contexts)
    capabilities.AddSupportedFeature(context, F(kMediaWeightOption), true);
  capabilities.SetSupportedValues(MediaColPath(kMediaWeightOption), options, false);
  capabilities.LinkCapabilities(AnyMediaColPath(kMediaWeightOption), MediaColPath(kMediaWeightOption));
  ObserveWeightChanges();
}

void MediaWeightHandler::FormatWeightClassTexts() {
  std::vector<ValueId> classes = Values(*m_pCapabilities, JobPath(kWeightDepiction));
  std::vector<RangeOfInteger> ranges = Ranges(*m_pCapabilities, JobPath(kWeightGroups));
  for (std::size_t k = 0; k < classes.size() && k < ranges.size(); ++k) {
    LONG value = classes[k].GetValueEnum();
    auto original = m_oOriginalClassTexts.find(value);
    if (original == m_oOriginalClassTexts.end())
      original = m_oOriginalClassTexts.emplace(value, m_oStrings.GetStringForValue(value)).first;
    // A text whose conversions do not take the two bounds is not used as a format.
    CXString text;
    if (TalmoUtilities::CheckedFormatString(text, original->second,
                                            {ranges[k].GetLowerBound(), ranges[k].GetUpperBound()}))
      m_oStrings.SetStringForValue(value, text);
  }
}

// Re-specifies every specified weight so that its pair is brought in line in every collection,
// then follows the weight's supported changes.
void MediaWeightHandler::ObserveWeightChanges() {
  if (!m_pServices) return;
  {
    MassSetScope mass(*m_pServices);
    RegisterForWeightValueChanges(true);
    m_bObservingWeightValues = true;
    std::vector<FeatureIdWithContext> contexts;
    m_pServices->GetAllContextsForFeature(F(kMediaWeightMetric), contexts);
    for (FeatureIdWithContext const& context : contexts) {
      IntegerFeatureRef weight = m_pServices->GetIntegerFeature(FeatureIdWithContext(context, F(kMediaWeightMetric)));
      if (!weight.IsSpecified()) continue;
      weight.SetIsSpecified(false);
      weight.SetIsSpecified(true);
    }
  }
  FeatureIdWithContext anyWeight(F(kWildcardFeature));
  anyWeight.PushFeature(F(kMediaWeightMetric));
  m_pServices->RegisterObserver(*this, SETTINGS_CAPABILITIES, anyWeight, FEAT_CHANGE_SUPPORTED_CHANGED,
                                kPrioritySupportedSync);
}

void MediaWeightHandler::RegisterForWeightValueChanges(bool registering) {
  for (LONG feature : {kMediaWeightMetric, kMediaWeightOption}) {
    if (registering)
      m_pServices->RegisterObserver(*this, SETTINGS_CURRENT, AnyMediaColPath(feature), FEAT_CHANGE_VALUE_CHANGED,
                                    kPriorityFeatureSync);
    else
      m_pServices->UnregisterObserver(*this, SETTINGS_CURRENT, AnyMediaColPath(feature), FEAT_CHANGE_VALUE_CHANGED,
                                      kPriorityFeatureSync);
  }
}

void MediaWeightHandler::ProcessWeightChange(FeatureIdWithContext const& path, PathSet& changed) {
  std::unique_ptr<FeatureIdWithContext> context = path.GetContext();
  FeatureIdWithContext weightPath(context ? *context : FeatureIdWithContext(), F(kMediaWeightMetric));
  FeatureIdWithContext optionPath(context ? *context : FeatureIdWithContext(), F(kMediaWeightOption));
  bool weightChanged = changed.count(weightPath) != 0;
  changed.erase(weightPath);
  changed.erase(optionPath);
  if (!m_pServices) return;
  bool groups = WeightGroupsMode();
  IntegerFeatureRef weight = m_pServices->GetIntegerFeature(weightPath);
  OptionFeatureRef option = m_pServices->GetOptionFeature(optionPath);
  bool collectionSpecified = context && IsSpecified(*context);
  // The handler's own writes must not come back to it as changes.
  RegistrationSuspension suspended(m_bObservingWeightValues,
                                   [this](bool registering) { RegisterForWeightValueChanges(registering); });

  int grams = 0;
  if (weightChanged && weight.GetValue(grams, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) {
    if (!groups) {
      option.SetValue(CreateMorvaneMediaWeightValueId(grams), true, false);
      return;
    }
    std::vector<RangeOfInteger> classes = Ranges(*m_pCapabilities, JobPath(kWeightGroups));
    std::vector<RangeOfInteger> own = Ranges(*m_pCapabilities, weightPath);
    if (own.empty()) own = Ranges(*m_pCapabilities, MediaColPath(kMediaWeightMetric));
    std::vector<ValueId> depictions = Values(*m_pCapabilities, JobPath(kWeightDepiction));
    if (classes.empty() || own.empty() || depictions.empty()) return;  // a capability is missing
    for (std::size_t k = 0; k < classes.size(); ++k) {
      if (!classes[k].IsInRange(grams)) continue;
      if (k >= own.size() || k >= depictions.size()) return;
      weight.SetValue(own[k].GetLowerBound());
      option.SetValue(depictions[k], true, false);
      return;
    }
    ResetToDefault(weight);
    ResetToDefault(option);
    return;
  }
  if (weightChanged) {
    if (collectionSpecified && option.IsSpecified()) option.SetIsSpecified(false);
    return;
  }
  ValueId chosen;
  if (!option.GetValue(chosen, FeatureRef::UFAE_IGNORE_UNSUPPORTED) || chosen.GetValueEnum() == kUnspecified) {
    if (collectionSpecified) weight.SetIsSpecified(false);
    return;
  }
  weight.SetValue(static_cast<int>(CreateMorvaneMediaWeightNumeric(chosen)));
}

CXString MediaWeightHandler::ReadProduct() const {
  if (!m_pServices) return CXString();
  try {
    CXString product;
    if (m_pServices->GetStringFeature(JobPath(kProductUid)).GetValue(product, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
      return product;
  } catch (...) {
    // An identity that cannot be read is none of the weight-groups products.
  }
  return CXString();
}

bool MediaWeightHandler::IsWeightGroupsProduct() const {
  CXString product = ReadProduct();
  for (WCHAR const* candidate : kWeightGroupsProducts)
    if (product.Compare(candidate) == 0) return true;
  return false;
}

ValueId MediaWeightHandler::ReadInstalledOption(LONG feature) const {
  ValueId value;
  if (m_pServices)
    m_pServices->GetOptionFeature(InstalledOptionPath(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return value;
}

ValueId MediaWeightHandler::CreateMorvaneMediaWeightValueId(long weight) {
  CXString number = Number(weight).GetStringValue(0, kRoundingThreshold, false, false, true);
  CXString display;
  if (!TalmoUtilities::CheckedFormatString(display, m_oStrings.LoadStringW(kWeightDisplayText), {number}) ||
      display.IsEmpty())
    display = number;
  return m_pCapabilities->GetValueIdForStringValue(F(kMediaWeightOption), number, display);
}

long MediaWeightHandler::CreateMorvaneMediaWeightNumeric(ValueId const& value) {
  if (!WeightGroupsMode()) return Number(value.GetValueName()).GetIntValue(kRoundingThreshold);
  std::vector<ValueId> options = Values(*m_pCapabilities, MediaColPath(kMediaWeightOption));
  std::vector<RangeOfInteger> ranges = Ranges(*m_pCapabilities, MediaColPath(kMediaWeightMetric));
  auto found = std::find(options.begin(), options.end(), value);
  auto position = static_cast<std::size_t>(found - options.begin());
  if (found != options.end() && position < ranges.size()) return ranges[position].GetLowerBound();
  if (!m_pServices) return kFallbackWeight;
  int fallback = 0;
  m_pServices->GetIntegerFeature(MediaColPath(kMediaWeightMetric))
      .GetDefaultValue(fallback, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return fallback < 1 ? kFallbackWeight : fallback;
}

bool MediaWeightHandler::IsSpecified(FeatureIdWithContext const& path) const {
  std::unique_ptr<FeatureRef> feature = m_pServices->GetFeature(path);
  return feature && feature->IsSpecified();
}

bool MediaWeightHandler::WeightGroupsMode() {
  if (!m_pWeightGroupsMode) m_pWeightGroupsMode = std::make_unique<bool>(false);
  return *m_pWeightGroupsMode;
}
