// AttributeTransformer: the base of everything that changes a settings tree in bulk. It
// finishes an import: gives imported date-times their time-zone offset, keeps the
// list-of-features bookkeeping and reports the affected settings to the tree's observers.
#pragma once

#include <map>

#include "DataModelIds.h"
#include "SetOfSettingIds.h"
#include "SharedPtr.h"

class ImportState;
class ListOfAttributes;
class ListValue;
class Settings;
class SettingIdWithContext;
class SingleSettingsImportState;

class AttributeTransformer {
 public:
  using SharedSettingIds = SharedPtr<SetOfSettingIds>;
  using ChangeMap = std::map<DataModelIds::FeatureChangeEnum, SharedSettingIds>;

  AttributeTransformer() = default;
  AttributeTransformer(AttributeTransformer const&) = delete;
  AttributeTransformer& operator=(AttributeTransformer const&) = delete;
  virtual ~AttributeTransformer();

  /// Ends an import: time zones, list-of-features changes, then every change set to the
  /// observers. Nothing for a state that is not a single-settings import state.
  virtual void ReportImportChanges(ImportState& state);

  /// Whether a change of `setting` is collected for reporting: the tree has observers, and its
  /// notifications are not held, or they let list changes through and the setting is a list
  /// of collections.
  static bool PassesReportingTest(Settings const& settings, SettingIdWithContext const& setting);
  /// Whether the tree's supported-feature notification manager does the reporting of parent
  /// lists instead of the translators.
  static bool HasSupportedFeatureNotificationManager(Settings const& settings);

 protected:
  static ListOfAttributes& GetListOfAttributesFromSettings(Settings& settings);
  static ListOfAttributes const& GetListOfAttributesFromSettings(Settings const& settings);

  /// Starts the bookkeeping of a list-of-features setting before it is imported; false for any
  /// other list, or for settings without a list-of-features notifier.
  bool PrepareToImportListOfFeatures(Settings& settings, SingleSettingsImportState& state,
                                     SettingIdWithContext const& id, ListValue const& list) const;
  /// Stores the features collected while one list of features was imported.
  void DoPostProcessingForImportOfListOfFeatures(SingleSettingsImportState& state, SettingIdWithContext const& id);
  /// Applies the imported "time-zone-offset" to the date-times of the same import.
  void AssignTimeZoneOffsetToImportedDateTimeAttributes(SingleSettingsImportState& state);

  void ReportAllSettingsAffectedByImportOperation(Settings& settings, ChangeMap& changes);
  /// Value changes first, then parents specified or created.
  void ReportSettingsAffectedByOperation(Settings& settings, SetOfSettingIds& valueChanged,
                                         SetOfSettingIds& parentSpecifiedOrCreated);
  void ReportSpecificChangeType(Settings& settings, DataModelIds::FeatureChangeEnum kind, ChangeMap& changes);
  /// Withdraws the pending notifications of every kind for the deleted settings.
  void RevokeNotificationsForDeletedSettings(Settings& settings, SetOfSettingIds& ids);
};
