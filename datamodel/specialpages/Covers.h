// Covers: the front and back covers of a settings tree kept in step with the cover option in
// both directions (the option marks the cover collections specified or not, a cover collection
// that changes sets the option), their removal, their paper size and their overview lines.
#pragma once

#include <vector>

#include "CoverItem.h"
#include "Dimension.h"
#include "IObserver.h"

class CoverSummaryItem;
class FeatureServices;
class Settings;
class SpecialPagesSummaryItemList;

class Covers : public IObserver {
 public:
  /// Reads which of the three features are supported and registers for their changes.
  Covers(FeatureServices& featureServices, Settings& settings);
  /// Registers anew.
  Covers(Covers const& other);
  ~Covers() override;
  /// Copies the support flags, the pending change and the items only.
  Covers& operator=(Covers const& other);
  bool operator==(Covers const& other) const {
    return m_frontCover == other.m_frontCover && m_backCover == other.m_backCover;
  }

  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  void Dump(bool) const override {}

  CoverItem& GetFrontCover() { return m_frontCover; }
  CoverItem& GetBackCover() { return m_backCover; }

  /// Whether the cover option asks for a front (back) cover; the support is read again unless
  /// `useCachedSupport`.
  bool IsAFrontCover(bool useCachedSupport);
  bool IsABackCover(bool useCachedSupport);

  /// Removes one cover and sets the option to the cover that remains, or to none.
  void DeleteItem(SpecialPageItem const& item);
  bool DeleteItems(std::vector<CoverSummaryItem const*> const& lines);
  /// Removes both covers; the option becomes `cover-none`.
  void DeleteAllItems();
  /// Resets the settings below `path` to their defaults and marks the collection unspecified.
  void RemoveCoverAndSetToDefaults(FeatureIdWithContext const& path);
  /// Gives each wanted cover (only the blank ones when asked) a paper size when it has none.
  void EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height, bool onlyBlankCovers);
  /// A line for each specified cover collection.
  void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list);

  void RegisterForChangeNotifications();
  void UnregisterForChangeNotifications();
  bool IsRegistered() const { return m_registered; }
  bool IsOptionsChangePending() const { return m_optionsChangePending; }

 private:
  void RegisterForFeatureSupportChangeNotifications();
  void ReadSupport();
  bool AllSupported() const { return m_coverOptionsSupported && m_frontCoverSupported && m_backCoverSupported; }
  /// Marks the cover collections as the option asks.
  void ApplyCoverOption();
  /// Sets the option as the cover collections stand.
  void ApplyCoverCollections(bool frontChanged, bool backChanged);
  void StoreCoverOption(LONG value);

  FeatureServices& m_featureServices;
  Settings& m_settings;
  bool m_registered = false;
  bool m_coverOptionsSupported = false;
  bool m_frontCoverSupported = false;
  bool m_backCoverSupported = false;
  bool m_optionsChangePending = false;
  CoverItem m_frontCover;
  CoverItem m_backCover;
  CoverItem m_initialFrontCover;
  CoverItem m_initialBackCover;
};
