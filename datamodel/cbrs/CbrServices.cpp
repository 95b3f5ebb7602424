// CbrServices: the import of the device's restrictions document, the rounding of the device
// clock's difference, and the restriction texts of messages and reports.
#include "CbrServices.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <iterator>
#include <set>

#include "AttributeFilter.h"
#include "CbrConstraintServices.h"
#include "CbrContext.h"
#include "CbrDataSource.h"
#include "CbrInstance.h"
#include "CbrList.h"
#include "CbrRestrictionList.h"
#include "CbrTranslator.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "IAttributeFilterCreator.h"
#include "JobCreationTimes.h"
#include "ProductStringLoader.h"
#include "Settings.h"
#include "SettingsContext.h"
#include "XDateTime.h"

using namespace DataModelIds;

namespace {

constexpr LONG kWebLink = 915;  // "web-link-user-restrictions"
constexpr LONG kRootFeature = 1;
constexpr LONG kUnspecified = 5001, kPublic = 8785, kPrivate = 8786;
constexpr UINT kRestrictedValuesText = 41002, kRestrictedApplicationsText = 41004, kExemptApplicationsText = 41005,
               kPublicText = 10458, kPrivateText = 10457;
constexpr std::int64_t kHour = 3600;

CXString Joined(std::vector<CXString> const& names) {
  CXString text;
  for (CXString const& name : names) {
    if (!text.IsEmpty()) text += u", ";
    text += name;
  }
  return text;
}

// The ordered set removes repeated values and fixes the order of the names in the texts, ascending
// by enum value. GetApplicationContextDescription also relies on that order for its set
// difference.
std::set<LONG> WithoutUnspecified(std::vector<ValueId> const& values) {
  std::set<LONG> set;
  for (ValueId const& value : values)
    if (value.GetValueEnum() != kUnspecified) set.insert(value.GetValueEnum());
  return set;
}

CXString DisplayName(ProductStringLoader const& strings, FeatureId const& feature) {
  return strings.GetStringForFeature(feature.GetFeatureEnum());
}

}  // namespace

// Members are initialised in the order of their declaration, and the settings context takes the
// raw pointer of the observer manager, so m_featureChanges must stay declared before m_settings.
// m_now is read once here, and later imports reuse it.
CbrServices::CbrServices(CbrDataSource& source, IConstraintsIntegratorMkII& constraints, EventObserverManager& events,
                         IAttributeFilterCreator& filterCreator, FeaturePolicies const& policies,
                         DataModelObserverInterfaces& observers, TranslatorUpgradeServices& upgrades,
                         ProductStringLoader& strings)
    : IConstraintMsgGenerator(CMTE_CBR_MESSAGE),
      m_source(source),
      m_constraints(constraints),
      m_events(events),
      m_filterCreator(filterCreator),
      m_policies(policies),
      m_observers(observers),
      m_upgrades(upgrades),
      m_strings(strings),
      m_featureChanges(std::make_unique<FeatureChangeObserverManager>(CXString(u"CbrFeatureChangeObserverManager"))),
      m_now(XDateTime::GetTickCount()),
      m_settings(std::make_unique<Settings>(SettingsContext(SettingsInstanceId(SETTINGS_CBRS), m_featureChanges.get(),
                                                            &m_events, &m_filterCreator, nullptr, nullptr, &m_policies,
                                                            &m_upgrades, true, IOECONTEXT_EXCLUSIVE))),
      m_list(new CbrList()) {}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions. Reverse declaration order destroys the settings before the
// observer manager they point to.
CbrServices::~CbrServices() = default;

std::unique_ptr<CbrTranslator> CbrServices::CreateCbrTranslator(Settings& settings) {
  return std::make_unique<CbrTranslator>(
      m_filterCreator.CreateAttributeFilter(FPE_CBR_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE), m_filterCreator,
      m_policies, m_upgrades, settings);
}

// Built on the first call and then kept, so later imports add their constraints through the same
// object and the same message generator.
CbrConstraintServices& CbrServices::GetCbrConstraintServices() {
  if (!m_constraintServices) {
    // The engine keeps the generator; this object belongs to the data model, which outlives it.
    SharedPtr<IConstraintMsgGenerator> generator(this, false);
    m_constraintServices = std::make_unique<CbrConstraintServices>(m_constraints, generator);
  }
  return *m_constraintServices;
}

// The order matters: the settings must hold the new document before the link is read, the
// observers are told and the list is built from them.
void CbrServices::ImportCbrXmlData(ByteBuffer const& document, int deviceTimeDelta) {
  CreateCbrTranslator(*m_settings)
      ->ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                         AttributeTranslator::E_ACTION_REPLACE);
  CXString link;
  const int state =
      m_settings->GetStringValue(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kWebLink))), link);
  // The state goes along with the text, so the receiver can tell a link that the document
  // specifies from one that it does not.
  m_source.SetUserRestrictionsWebLink(link, state == Settings::SETTING_SPECIFIED);
  // Observers run while m_list is still the previous list; one that calls GetCbrList during this
  // notification sees the old restrictions next to the new settings.
  m_featureChanges->NotifyObservers();
  const int delta = GetRoundedDeviceTimeDelta(deviceTimeDelta);
  const ValueId application = m_source.GetCurrentApplication();
  m_list = CbrList::CreateFromSettings(FeatureIdWithContext(), *m_settings, delta, application, m_now);
  m_list->AddCbrConstraints(GetCbrConstraintServices(), m_observers, false);
}

// Works on the magnitude and puts the sign back, so both directions round alike: 3700 becomes
// 3600, 7100 becomes 7200 and -3500 becomes -3600, while 1800 stays.
int CbrServices::GetRoundedDeviceTimeDelta(int deltaSeconds) {
  // In 64 bits: the magnitude of the smallest 32-bit difference does not fit in 32.
  const std::int64_t d = deltaSeconds;
  const std::int64_t sign = d < 0 ? -1 : 1;
  const std::int64_t r = (d < 0 ? -d : d) % kHour;
  std::int64_t rounded = d;
  // Both limits are strict: a remainder of exactly 210 or 3390 is left alone. The two ranges do
  // not overlap, so at most one of these steps changes the value.
  if (r != 0 && r < 210) rounded = d - sign * r;
  if (r > 3390) rounded = d + sign * (kHour - r);
  return static_cast<int>(std::clamp<std::int64_t>(rounded, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// Equality is identity: two generators of the same type are still different unless they are the
// same object.
bool CbrServices::IsEqual(IConstraintMsgGenerator const& other) const {
  return GetConstraintMsgTypeEnum() == other.GetConstraintMsgTypeEnum() && &other == this;
}

bool CbrServices::LessThan(IConstraintMsgGenerator const& other) const {
  if (GetConstraintMsgTypeEnum() != other.GetConstraintMsgTypeEnum())
    return GetConstraintMsgTypeEnum() < other.GetConstraintMsgTypeEnum();
  // std::less gives a total order even for pointers to unrelated objects, which the built-in
  // operator does not promise. Within one type neither side is less only for the same object,
  // which agrees with IsEqual.
  return std::less<IConstraintMsgGenerator const*>()(this, &other);
}

// First gathers the restrictions behind the requests, then adds related ones from the current
// list, and finally describes them all together. Null requests and those of another message type
// add nothing to the text.
CXString CbrServices::GenerateMessage(std::vector<SharedPtr<IConstraintMsgRequest>> const& requests) {
  CbrList collected;
  FeatureId heading(static_cast<tagFeatureEnum>(kRootFeature));
  bool first = true;
  for (SharedPtr<IConstraintMsgRequest> const& request : requests) {
    if (!request.Get()) continue;
    auto const* instance = request->GetConstraintMsgTypeEnum() == CMTE_CBR_MESSAGE
                               ? dynamic_cast<CbrInstance const*>(request.Get())
                               : nullptr;
    if (first && instance) heading = instance->GetTargetFeature();
    first = false;
    if (instance) collected.AddCbrInstance(*instance);
  }
  // Restrictions of the same kind in other contexts explain the same setting: they join.
  const std::uint32_t requested = collected.GetNumberOfCbrInstances();
  for (std::uint32_t i = 0; i < requested; ++i) {
    CbrInstance const& asked = collected.GetCbrInstance(i);
    const CXString name = DisplayName(m_strings, asked.GetTargetFeature());
    for (std::uint32_t k = 0; k < m_list->GetNumberOfCbrInstances(); ++k) {
      CbrInstance const& candidate = m_list->GetCbrInstance(k);
      // Compared by displayed name rather than by id, so different features that the user sees
      // under one name are treated as one setting.
      if (DisplayName(m_strings, candidate.GetTargetFeature()) != name) continue;
      // The two flags may be met by different held instances. If R in context A is held, R in
      // context B joins, whereas R in A and S in B do not.
      bool sameRestrictions = false, sameContext = false;
      // This bound is read afresh on purpose: candidates that have just joined count as held, so a
      // second one with the same context is kept out.
      for (std::uint32_t j = 0; j < collected.GetNumberOfCbrInstances(); ++j) {
        CbrInstance const& held = collected.GetCbrInstance(j);
        sameRestrictions |= held.GetCbrRestrictionList() == candidate.GetCbrRestrictionList();
        sameContext |= held.GetCbrContext() == candidate.GetCbrContext();
      }
      if (sameRestrictions && !sameContext) collected.AddCbrInstance(candidate);
    }
  }
  return GetCbrDescriptionForSingleFeature(heading, collected, true);
}

// Unlike a message, the report describes the whole current list, whether or not a restriction is
// active at the moment.
void CbrServices::GetCbrReportForUi(std::vector<std::pair<CXString, CXString>>& report) const {
  report.clear();
  std::vector<std::pair<FeatureId, CbrList>> groups;
  m_list->GetCbrInstancesByTargetFeature(m_strings, groups);
  for (auto const& [target, group] : groups)
    report.emplace_back(DisplayName(m_strings, target), GetCbrDescriptionForSingleFeature(target, group, false));
}

// For a report both context lines are wanted from the start and the loop is skipped. For a message
// a line is wanted only if some active instance is restricted by time or by the current
// application. The texts themselves are built from the whole list, so a line that appears also
// covers inactive instances.
CXString CbrServices::GetCbrDescriptionForSingleFeature(FeatureId const&, CbrList const& list, bool forMessage) const {
  CXString text = GetRestrictedValuesDescription(list);
  const CXString times = GetDateTimeContextDescription(list);
  const CXString applications = GetApplicationContextDescription(list);
  bool timesCount = !forMessage, applicationsCount = !forMessage;
  for (std::uint32_t i = 0; forMessage && i < list.GetNumberOfCbrInstances(); ++i) {
    CbrInstance const& instance = list.GetCbrInstance(i);
    if (!instance.IsActive()) continue;
    timesCount |= instance.GetCbrContext().DoesTimeRestrictionApply();
    applicationsCount |= instance.GetCbrContext().IsCurrentApplicationRetricted();
  }
  if (timesCount && !times.IsEmpty()) text += u"\r\n" + times;
  // The longer line break is used only in a report whose applications follow a times line;
  // otherwise the plain one separates the parts.
  if (applicationsCount && !applications.IsEmpty())
    text += (forMessage || !timesCount || times.IsEmpty() ? u"\r\n" : u"\r\r\n") + applications;
  return text;
}

CXString CbrServices::GetRestrictedValuesDescription(CbrList const& list) const {
  std::vector<ValueId> values;
  list.GetAllRestrictedValues(values);
  std::vector<CXString> names;
  for (LONG value : WithoutUnspecified(values)) {
    const CXString name = value == kPublic    ? m_strings.LoadStringW(kPublicText)
                          : value == kPrivate ? m_strings.LoadStringW(kPrivateText)
                                              : m_strings.GetStringForValue(value);
    // The set has already removed equal values, but different values can share a display name, so
    // names are checked once more.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // The label is written even when no name is left, so this part of the description is not empty.
  return m_strings.LoadStringW(kRestrictedValuesText) + u" " + Joined(names);
}

CXString CbrServices::GetApplicationContextDescription(CbrList const& list) const {
  std::vector<ValueId> restrictedValues, exemptValues;
  list.GetAllApplicationRelatedValues(restrictedValues, exemptValues);
  const std::set<LONG> restricted = WithoutUnspecified(restrictedValues), exempt = WithoutUnspecified(exemptValues);
  std::set<LONG> chosen = restricted;
  UINT text = kRestrictedApplicationsText;
  // As soon as any application is exempt, the text lists exemptions instead of restrictions. With
  // exempt {10, 20} and restricted {20, 30} only 10 is named, because a restriction outweighs an
  // exemption. If nothing remains, the empty result makes the caller omit the line.
  if (!exempt.empty()) {
    chosen.clear();
    // std::set_difference needs both inputs sorted the same way, which the two sets guarantee.
    std::set_difference(exempt.begin(), exempt.end(), restricted.begin(), restricted.end(),
                        std::inserter(chosen, chosen.end()));
    text = kExemptApplicationsText;
  }
  if (chosen.empty()) return CXString();
  std::vector<CXString> names;
  for (LONG value : chosen) names.push_back(ValueId(static_cast<tagValueEnum>(value)).GetValueName());
  return m_strings.LoadStringW(text) + u" " + Joined(names);
}

CXString CbrServices::GetDateTimeContextDescription(CbrList const& list) const {
  JobCreationTimes times;
  // False leaves nothing to describe, and the empty text makes the caller leave out the times
  // line.
  if (!list.GetAllRestrictedDateTimes(times)) return CXString();
  return times.GetDescription(m_strings);
}
