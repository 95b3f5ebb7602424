// UserPreferenceVerticalFeature: the printing preferences that belong to the user rather than to a
// document (units, PostScript pass-through, the status refresh rate, the named-paper columns and
// list, the name preferences of one controller family) and the remembered job passcodes that it
// feeds into the data model's two passcode features.
#pragma once

#include <cstdint>
#include <memory>

#include "CXString.h"
#include "DataSource.h"
#include "IObserver.h"
#include "PasscodeManager.h"
#include "PasscodeSource.h"
#include "tlmwin/spooler.h"

class AttributeBytesIndexedList;
class DataSourceProvider;
class FeatureIdWithContext;
class User;
class WorkflowBase;

/// A data source of the population and an observer of the user interface's OK and Apply and of
/// some features of the current settings. Preferences are read from the user's registry when
/// made and written as soon as they change; failures to write are ignored.
class UserPreferenceVerticalFeature : public IObserver, public DataSource {
 public:
  /// Made for the printer's controller family; reads the user's preferences.
  explicit UserPreferenceVerticalFeature(int controllerFamily);
  /// Made for the data model with which job tickets are written: no registry, the preferences'
  /// defaults, `documentName` as the document-name placeholder, no user-interface events.
  UserPreferenceVerticalFeature(int controllerFamily, DataSourceProvider* devmodeReader, CXString const& documentName);
  ~UserPreferenceVerticalFeature() override;
  UserPreferenceVerticalFeature(UserPreferenceVerticalFeature const&) = delete;
  UserPreferenceVerticalFeature& operator=(UserPreferenceVerticalFeature const&) = delete;

  /// Whether the job may start; accepts every job.
  virtual bool DoJobStartCheck(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }
  int GetControllerFamily() const { return m_controllerFamily; }

  /// The user name read when the feature was made.
  CXString GetUserName() const { return m_userName; }
  /// The remembered secure-print passcode for the controller family (clear text, or empty).
  CXString GetSecurePrintPasscode(PasscodeSource const& source);
  /// The remembered saved-job passcode.
  CXString GetSavedJobPasscode(PasscodeSource const& source);
  /// When the secure-print passcode was last stored (a file time), 0 when never.
  std::uint64_t GetPasscodeTime(PasscodeSource const& source);
  /// Seals and remembers a secure-print passcode with its time; an empty text stores nothing.
  void SaveSecurePrintPasscode(CXString const& passcode, PasscodeSource const& source);
  /// Applies the remembered passcode (by the job type) and, for the Morvane family, the name
  /// preferences to a DEVMODE's attribute list, without a data model. The passcode goes in only
  /// sealed for this user, as saved state keeps secrets. True when a name's "as" feature was written.
  bool ApplyPreferencesToAttributeBytes(AttributeBytesIndexedList& list, WorkflowBase* workflow, HANDLE printer);
  /// The store; made from the feature services when known; null before UpdateCurrentSettings.
  PasscodeManager* GetPasscodeManager();
  /// The passcode feature mode of the last UpdateCurrentSettings (1 to 5; 0 before).
  int GetPasscodeMode() const { return m_passcodeMode; }

  // ---- Data source and observer ----
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  void Dump() const override {}
  using IObserver::Dump;

 private:
  /// One of the three names (job, sender, recipient) of the Morvane family.
  struct NamePreference {
    LONG nameFeature;
    LONG asFeature;
    LONG preferenceFeature;
    WCHAR const* flagValue;
    WCHAR const* nameValue;
    int mode = 0;
    CXString name;
    bool on = false;
  };

  void ReadPreferences();
  void ReadNamePreferences();
  void SaveOptionPreference(User& user, int& remembered, WCHAR const* valueName, FeatureIdWithContext const& path);
  void SaveRefreshRatePreference(User& user);
  void SaveNamedPaperPreferences(User& user);
  void ApplyNamedPaperPreferences();
  void SaveNamePreferences(User& user);
  void ApplyNamePreferences();
  void OnNameFeatureChanged(LONG feature);
  void DeterminePasscodeMode();
  void SetPasscodeFeature(FeatureIdWithContext const& path, CXString const& passcode);
  void StorePreference(User& user, WCHAR const* valueName, long value);
  void OnFeatureChanged(LONG feature);
  PasscodeManager& StoreFor(PasscodeSource const& source);

  int m_controllerFamily;
  int m_unit = 7490;
  int m_paperUnit = 7490;
  int m_psPassThrough = 8121;
  NamePreference m_names[3];
  CXString m_securePrintPasscode;
  CXString m_savedJobPasscode;
  int m_passcodeMode = 0;
  CXString m_userName;
  CXString m_documentNamePlaceholder;
  bool m_jobTicketMode = false;
  int m_refreshRate = 5;
  int m_namedPaperList = 8710;
  long m_namedPaperColumns = 2047;
  bool m_wantsUiEvents = true;
  FeatureServices* m_pServices = nullptr;
  std::unique_ptr<PasscodeManager> m_pPasscodes;
  bool m_securePrintPasscodeLoaded = false;
  bool m_savedJobPasscodeLoaded = false;
  bool m_namePreferencesEnabled;
  bool m_readsRegistry = true;
};
