// SpecialPageItemList: the observer that mirrors one list-of-collections feature of the settings
// (the page exceptions or the inserts) as items, rebuilds itself when the list changes, and merges
// the duplicate items of an imported list.
#pragma once

#include <cstdint>
#include <vector>

#include "Dimension.h"
#include "FeatureIdWithContext.h"
#include "IObserver.h"
#include "Settings.h"
#include "SettingsInstanceId.h"

class FeatureServices;

class SpecialPageItemList : public IObserver {
 public:
  using FeaturesToIgnore = std::vector<Settings::SharedAttributeId>;

  ~SpecialPageItemList() override;

  /// Rebuilds the list on a value change of its list feature in its own settings.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  virtual std::size_t GetSize() const = 0;
  /// The list feature: `page-overrides` or `insert-sheet`.
  virtual FeatureIdWithContext const& GetRootFeatureIdWithContext() const = 0;
  /// The features in which two items may differ and still count as duplicates.
  virtual FeaturesToIgnore const& GetFeaturesToIgnoreWhenComparing() const = 0;
  virtual void EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height) = 0;
  virtual FeatureId const& GetRootFeatureId() const = 0;
  virtual FeatureId const* GetLocationFeatureIdPtr() const = 0;
  virtual FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContext() const = 0;
  virtual std::vector<FeatureIdWithContext> GetFeaturesToObserve() const = 0;

  /// Registers for value changes of the list feature in the list's settings instance.
  void RegisterForChangeNotifications();
  /// Withdraws exactly that registration.
  void UnregisterForChangeNotifications();
  bool IsRegistered() const { return m_registered; }

  /// Empties the list, then builds an item for each settings item, in order.
  void ReinitializeFromSettings();
  /// Deletes the settings items the list refuses to import (pages no job has), then merges equal
  /// items of the settings list into the first of each group (the later ones give it their
  /// location features and are deleted from the settings); the list is left empty.
  void UpgradeListDataInSettings();

 protected:
  SpecialPageItemList(FeatureServices& featureServices, Settings& settings);
  SpecialPageItemList(SpecialPageItemList const&) = delete;
  SpecialPageItemList& operator=(SpecialPageItemList const&) = delete;

  virtual void CreateAndAddSpecialPageItemFromSettings(std::uint32_t index) = 0;
  virtual void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(std::uint32_t settingsIndex,
                                                                       std::uint32_t listIndex) = 0;
  virtual void RemoveAllListItems() = 0;
  /// Whether settings item `index`, as imported, names pages a job can have; all by default.
  virtual bool IsImportableItemInSettings(std::uint32_t) const { return true; }
  /// Called at the end of every rebuild from the settings; nothing to do by default.
  virtual void FinishRebuild() {}

  /// result[i] is -1 for the first item of every group of equal items, else that item's index.
  void IdentifyDuplicateItems(std::vector<std::int32_t>& result) const;

  FeatureServices& GetFeatureServices() const { return m_featureServices; }
  Settings& GetSettings() const { return m_settings; }

 private:
  FeatureServices& m_featureServices;
  Settings& m_settings;
  SettingsInstanceId const* m_settingsInstanceId;
  bool m_registered = false;
};
