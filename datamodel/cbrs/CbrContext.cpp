// CbrContext: reading the context of a restriction item and the debug text.
#include "CbrContext.h"

#include <algorithm>

#include "CbrConstraintServices.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "JobCreationTimes.h"
#include "ListOfValuesSettingsReference.h"
#include "SettingIdWithContext.h"
#include "Settings.h"

namespace {

// Settings read from a restriction item: kContext lies directly under the item, the others under
// kContext.
constexpr LONG kContext = 610, kUserName = 611, kApplications = 612, kApplicationsAllBut = 613, kUserDomain = 916;
// The current application of a context that has not been populated yet.
constexpr LONG kUnknownApplication = 8835;
// Features the finished conditions test, as opposed to the settings above from which the context
// is read.
constexpr LONG kUserRestricted = 625, kTimeRestricted = 626, kCreatorNamePdl = 628;

FeatureId Feature(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }

// May give null; both readers below treat that like a setting that is not found.
std::unique_ptr<SettingIdWithContext> Child(Settings const& settings, SettingIdWithContext const& parent, LONG feature) {
  return settings.GetSettingIdWithContextForCapability(parent, Feature(feature), true, false);
}

// A string of the context: false when the setting is missing.
bool ReadString(Settings const& settings, SettingIdWithContext const& context, LONG feature, CXString& text,
                bool& specified) {
  std::unique_ptr<SettingIdWithContext> path = Child(settings, context, feature);
  // Three outcomes matter here. A missing setting returns false, a specified one returns true with
  // `specified` set, and one that exists without being specified returns true with `specified`
  // false, so it does not spoil the context.
  const int state = path ? settings.GetStringValue(*path, text) : Settings::SETTING_NOT_FOUND;
  specified = state == Settings::SETTING_SPECIFIED;
  return state != Settings::SETTING_NOT_FOUND;
}

// A list of applications: false when the setting is missing; `set` when it is specified and not empty.
bool ReadApplications(Settings const& settings, SettingIdWithContext const& context, LONG feature,
                      std::vector<ValueId>& values, bool& set) {
  std::unique_ptr<SettingIdWithContext> path = Child(settings, context, feature);
  int state = Settings::SETTING_NOT_FOUND;
  // Without a path `state` keeps SETTING_NOT_FOUND and `values` is left alone.
  if (path) settings.GetListOfValuesSettingsReference(*path, state).GetVectorOfValues(values);
  // A specified but empty list counts as no restriction. Otherwise an empty all-but list would
  // restrict every application.
  set = state == Settings::SETTING_SPECIFIED && !values.empty();
  return state != Settings::SETTING_NOT_FOUND;
}

bool Holds(std::vector<ValueId> const& values, ValueId const& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

// Gives null both when a needed setting is missing and when the item restricts nothing, so the
// caller must test the result. A context that merely does not apply at `now` is still returned.
std::unique_ptr<CbrContext> CbrContext::CreateFromSettings(SettingIdWithContext const& itemPath,
                                                          Settings const& settings, int const& timeDelta,
                                                          ValueId const& currentApplication, std::tm const& now) {
  // A fresh object matters: PopulateFromSettings can clear m_bAppliesNow but does not set it, so
  // it relies on the flag's starting value.
  auto context = std::make_unique<CbrContext>();
  if (!context->PopulateFromSettings(itemPath, settings, timeDelta, currentApplication, now)) return nullptr;
  return context;
}

// m_pRestrictionTimes gets an object from the start. Copying, comparing and the debug text
// dereference it without a test, so whatever replaces it must not be null.
CbrContext::CbrContext()
    : m_currentApplication(static_cast<DataModelIds::tagValueEnum>(kUnknownApplication)),
      m_pRestrictionTimes(std::make_unique<JobCreationTimes>()) {}

// Members are listed by hand because the restriction times sit in a unique_ptr and need a copy of
// their own. A new member has to be added here, in operator= and in operator==.
CbrContext::CbrContext(CbrContext const& other)
    : m_bAppliesNow(other.m_bAppliesNow),
      m_bUserRestricted(other.m_bUserRestricted),
      m_userName(other.m_userName),
      m_userDomain(other.m_userDomain),
      m_currentApplication(other.m_currentApplication),
      m_bCurrentApplicationRestricted(other.m_bCurrentApplicationRestricted),
      m_bHasRestrictedApplications(other.m_bHasRestrictedApplications),
      m_restrictedApplications(other.m_restrictedApplications),
      m_bHasUnrestrictedApplications(other.m_bHasUnrestrictedApplications),
      m_unrestrictedApplications(other.m_unrestrictedApplications),
      m_bContainsTimeRestriction(other.m_bContainsTimeRestriction),
      m_bTimeRestrictionApplies(other.m_bTimeRestrictionApplies),
      m_pRestrictionTimes(std::make_unique<JobCreationTimes>(*other.m_pRestrictionTimes)) {}

CbrContext& CbrContext::operator=(CbrContext const& other) {
  if (this == &other) return *this;
  m_bAppliesNow = other.m_bAppliesNow;
  m_bUserRestricted = other.m_bUserRestricted;
  m_userName = other.m_userName;
  m_userDomain = other.m_userDomain;
  m_currentApplication = other.m_currentApplication;
  m_bCurrentApplicationRestricted = other.m_bCurrentApplicationRestricted;
  m_bHasRestrictedApplications = other.m_bHasRestrictedApplications;
  m_restrictedApplications = other.m_restrictedApplications;
  m_bHasUnrestrictedApplications = other.m_bHasUnrestrictedApplications;
  m_unrestrictedApplications = other.m_unrestrictedApplications;
  m_bContainsTimeRestriction = other.m_bContainsTimeRestriction;
  m_bTimeRestrictionApplies = other.m_bTimeRestrictionApplies;
  // The new copy is made before the old times are released, and the two contexts share nothing
  // afterwards.
  m_pRestrictionTimes = std::make_unique<JobCreationTimes>(*other.m_pRestrictionTimes);
  return *this;
}

// unique_ptr needs the complete JobCreationTimes type to delete it, and this file includes its
// header.
CbrContext::~CbrContext() = default;

// Reads the user, the applications and the times in turn, and works out whether the restriction
// applies at `now`. The result says whether the context is usable, not whether it applies.
bool CbrContext::PopulateFromSettings(SettingIdWithContext const& itemPath, Settings const& settings, int timeDelta,
                                      ValueId const& currentApplication, std::tm const& now) {
  std::unique_ptr<SettingIdWithContext> context = Child(settings, itemPath, kContext);
  int state = Settings::SETTING_NOT_FOUND;
  // Without a context the function leaves before any member has changed. Only the presence of the
  // value counts; `state` is not looked at.
  if (!context || !settings.GetAttributeValueCopy(*context, state)) return false;
  // `valid` is gathered with &=, which unlike && does not skip the call on its right, so the
  // remaining settings are still read after one is missing.
  bool valid = true, domainSpecified = false;
  valid &= ReadString(settings, *context, kUserName, m_userName, m_bUserRestricted);
  // The domain must exist as a setting, but specifying it does not make a user restriction by
  // itself: `domainSpecified` goes no further, and m_bUserRestricted comes from the user name.
  valid &= ReadString(settings, *context, kUserDomain, m_userDomain, domainSpecified);
  m_currentApplication = currentApplication;
  valid &= ReadApplications(settings, *context, kApplications, m_restrictedApplications, m_bHasRestrictedApplications);
  valid &= ReadApplications(settings, *context, kApplicationsAllBut, m_unrestrictedApplications,
                            m_bHasUnrestrictedApplications);
  m_bCurrentApplicationRestricted = false;
  // With neither list set, applications play no part and m_bAppliesNow stays as it is.
  if (m_bHasRestrictedApplications || m_bHasUnrestrictedApplications) {
    // The all-but list is asked first. With all-but {A, B}, application C is restricted at once; A
    // passes this test and is restricted only if the other list holds it.
    if (m_bHasUnrestrictedApplications && !Holds(m_unrestrictedApplications, currentApplication))
      m_bCurrentApplicationRestricted = true;
    else if (m_bHasRestrictedApplications && Holds(m_restrictedApplications, currentApplication))
      m_bCurrentApplicationRestricted = true;
    // Applications and time can each clear the flag, so both must match where both are given. The
    // user name is not compared here and does not clear it.
    if (!m_bCurrentApplicationRestricted) m_bAppliesNow = false;
  }
  // The rules come shifted by the device clock's difference and are held against the computer's
  // wall clock of `now` as it stands: no second reading of the moment on another clock, so a
  // daylight change between the two clocks cannot move the answer.
  SharedPtr<JobCreationTimes> times = JobCreationTimes::CreateFromSettings(*context, settings, timeDelta);
  if (times.Get()) {
    // The context takes its own copy, independent of the shared object that was returned.
    m_pRestrictionTimes = std::make_unique<JobCreationTimes>(*times.Get());
    m_bContainsTimeRestriction = true;
    m_bTimeRestrictionApplies = m_pRestrictionTimes->IsDayAndTimeRestricted(now);
    if (!m_bTimeRestrictionApplies) m_bAppliesNow = false;
  } else {
    // Drops rules from an earlier call and keeps the pointer filled.
    m_pRestrictionTimes = std::make_unique<JobCreationTimes>();
    m_bContainsTimeRestriction = m_bTimeRestrictionApplies = false;
  }
  // At least one kind of restriction is required. If each setting exists but none is specified and
  // there are no times, `valid` is true and the result is still false.
  return valid && (m_bUserRestricted || m_bHasRestrictedApplications || m_bHasUnrestrictedApplications ||
                   m_bContainsTimeRestriction);
}

// Joins one condition per kind of restriction to whatever `trigger` already holds. The unnamed
// flag has no effect.
void CbrContext::PopulateConstraintCondition(CbrConstraintServices& services, SharedPtr<Condition>& trigger,
                                             bool) const {
  // A restriction that does not apply now leaves `trigger` untouched, so an empty one stays empty.
  if (!m_bAppliesNow) return;
  const FeatureIdWithContext root;
  // The condition tests a true/false feature; the user name and domain themselves do not enter it.
  if (m_bUserRestricted)
    CbrConstraintServices::AddOrAssignCondition(
        trigger, services.BuildCondition(root, Feature(kUserRestricted), DataModelIds::EQUAL_TO, true, ConditionOptions()));
  // Unlike user and time, the application lists go into the condition as values, so the comparison
  // is made again when the condition is evaluated.
  if (m_bHasRestrictedApplications)
    CbrConstraintServices::AddOrAssignCondition(
        trigger, services.BuildCondition(root, Feature(kCreatorNamePdl), DataModelIds::EQUAL_TO, m_restrictedApplications,
                                         ConditionOptions()));
  if (m_bHasUnrestrictedApplications)
    CbrConstraintServices::AddOrAssignCondition(
        trigger, services.BuildCondition(root, Feature(kCreatorNamePdl), DataModelIds::NOT_EQUAL_TO, m_unrestrictedApplications,
                                         ConditionOptions()));
  // The time rules are reduced to a flag as well, and the verdict is the one reached for `now` in
  // PopulateFromSettings.
  if (m_bTimeRestrictionApplies && m_bContainsTimeRestriction)
    CbrConstraintServices::AddOrAssignCondition(
        trigger, services.BuildCondition(root, Feature(kTimeRestricted), DataModelIds::EQUAL_TO, true, ConditionOptions()));
}

// Compares the times themselves and not the pointers, so a copy equals its source. Results tied to
// the moment count too: the same rules read at two times of day can give unequal contexts.
bool CbrContext::operator==(CbrContext const& other) const {
  return m_bAppliesNow == other.m_bAppliesNow && m_bUserRestricted == other.m_bUserRestricted &&
         m_userName == other.m_userName && m_userDomain == other.m_userDomain &&
         m_currentApplication == other.m_currentApplication &&
         m_bCurrentApplicationRestricted == other.m_bCurrentApplicationRestricted &&
         m_bHasRestrictedApplications == other.m_bHasRestrictedApplications &&
         m_restrictedApplications == other.m_restrictedApplications &&
         m_bHasUnrestrictedApplications == other.m_bHasUnrestrictedApplications &&
         m_unrestrictedApplications == other.m_unrestrictedApplications &&
         m_bContainsTimeRestriction == other.m_bContainsTimeRestriction &&
         m_bTimeRestrictionApplies == other.m_bTimeRestrictionApplies &&
         *m_pRestrictionTimes == *other.m_pRestrictionTimes;
}

CXString CbrContext::GetDumpDisplayString() const {
  CXString text;
  // Puts the separator before a piece only when there is text already, so the result neither
  // starts nor ends with one.
  auto part = [&text](CXString const& piece) {
    if (!text.IsEmpty()) text += u"; ";
    text += piece;
  };
  if (m_bUserRestricted) part(u"If User = " + m_userName + u" @ " + m_userDomain);
  if (m_bHasRestrictedApplications)
    part(u"If App is one of " + ValueId::GetCpssDisplayStringForValueList(m_restrictedApplications));
  if (m_bHasUnrestrictedApplications)
    part(u"If App is NOT one of " + ValueId::GetCpssDisplayStringForValueList(m_unrestrictedApplications));
  // The ending depends on the stored verdict. A user and a time rule outside its hours give "If
  // User = name @ domain; If Time matches ... [Current time does NOT]".
  if (m_bContainsTimeRestriction)
    part(u"If Time matches " + m_pRestrictionTimes->GetDumpDisplayString() + u" [Current time does" +
         (m_bTimeRestrictionApplies ? u"]" : u" NOT]"));
  // Empty when the context holds no restriction.
  return text;
}
