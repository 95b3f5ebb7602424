// CbrContext: to whom and when a context-based restriction applies: the user, the restricted and
// the exempt applications and the day and time rules, read at one moment for one application.
#pragma once

#include <ctime>
#include <memory>
#include <vector>

#include "CXString.h"
#include "SharedPtr.h"
#include "ValueId.h"

class CbrConstraintServices;
class Condition;
class JobCreationTimes;
class SettingIdWithContext;
class Settings;

class CbrContext {
 public:
  /// The context of the item at `itemPath` for `currentApplication` at the computer's local time
  /// `now`, its time rules shifted by the device clock's difference `timeDelta`; null when the
  /// item has no valid context.
  static std::unique_ptr<CbrContext> CreateFromSettings(SettingIdWithContext const& itemPath, Settings const& settings,
                                                        int const& timeDelta, ValueId const& currentApplication,
                                                        std::tm const& now);

  CbrContext();
  CbrContext(CbrContext const& other);
  CbrContext& operator=(CbrContext const& other);
  ~CbrContext();

  bool DoesContextApplyRightNow() const { return m_bAppliesNow; }
  bool IsUserRestricted() const { return m_bUserRestricted; }
  CXString const& GetUserName() const { return m_userName; }
  CXString const& GetUserDomain() const { return m_userDomain; }
  ValueId const& GetCurrentApplication() const { return m_currentApplication; }
  bool IsCurrentApplicationRetricted() const { return m_bCurrentApplicationRestricted; }
  bool AreThereRestrictedApplications() const { return m_bHasRestrictedApplications; }
  std::vector<ValueId> const& GetRestrictedApplications() const { return m_restrictedApplications; }
  bool AreThereUnrestrictedApplications() const { return m_bHasUnrestrictedApplications; }
  std::vector<ValueId> const& GetUnrestrictedApplications() const { return m_unrestrictedApplications; }
  bool ContainsTimeRestriction() const { return m_bContainsTimeRestriction; }
  bool DoesTimeRestrictionApply() const { return m_bTimeRestrictionApplies; }
  JobCreationTimes const& GetRestrictionTimes() const { return *m_pRestrictionTimes; }

  /// Joins the conditions of whom and when this context concerns to `trigger`; nothing when the
  /// context does not apply now.
  void PopulateConstraintCondition(CbrConstraintServices& services, SharedPtr<Condition>& trigger, bool testOnly) const;

  bool operator==(CbrContext const& other) const;
  CXString GetDumpDisplayString() const;

 private:
  bool PopulateFromSettings(SettingIdWithContext const& itemPath, Settings const& settings, int timeDelta,
                            ValueId const& currentApplication, std::tm const& now);

  bool m_bAppliesNow = true;
  bool m_bUserRestricted = false;
  CXString m_userName;
  CXString m_userDomain;
  ValueId m_currentApplication;
  bool m_bCurrentApplicationRestricted = false;
  bool m_bHasRestrictedApplications = false;
  std::vector<ValueId> m_restrictedApplications;
  bool m_bHasUnrestrictedApplications = false;
  std::vector<ValueId> m_unrestrictedApplications;
  bool m_bContainsTimeRestriction = false;
  bool m_bTimeRestrictionApplies = false;
  std::unique_ptr<JobCreationTimes> m_pRestrictionTimes;
};
