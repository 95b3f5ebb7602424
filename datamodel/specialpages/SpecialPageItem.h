// SpecialPageItem: the in-memory stand for one special page of a settings tree (a cover, a page
// exception or an insert): where it lives in the settings and how far a list operation has got
// with it.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "Dimension.h"
#include "FeatureIdWithContext.h"

class Settings;

class SpecialPageItem {
 public:
  /// Where a list operation has got with the item; every rebuild from the settings gives 1.
  enum ProcessingStatus : int {
    PS_UNCHANGED = 1,
    PS_NEW = 2,
    PS_MODIFIED = 3,
    PS_TO_BE_DELETED = 4,
  };

  virtual ~SpecialPageItem();

  /// "Settings Index: N, <path>" and the status suffix.
  virtual CXString GetDumpDisplayString(bool verbose) const;
  virtual void Dump(bool) const {}
  /// The feature that holds the item: the cover collection, or the list feature.
  virtual FeatureIdWithContext const& GetRootFeatureIdWithContext() const = 0;
  virtual FeatureId const& GetRootFeatureId() const = 0;
  /// The feature that says where in the job the page lies; null for a cover.
  virtual FeatureId const* GetLocationFeatureIdPtr() const = 0;
  /// That feature's path below the item; empty for a cover.
  virtual FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContext() const = 0;
  /// Reloads the item's own state from the settings.
  virtual void ReinitializeFromSettings() = 0;

  FeatureIdWithContext const& GetFeatureIdWithContext() const { return m_path; }
  std::uint32_t GetIndexInSettings() const { return m_indexInSettings; }
  Settings& GetSettings() const { return m_settings; }
  ProcessingStatus GetProcessingStatus() const { return m_status; }
  void SetProcessingStatus(ProcessingStatus status) { m_status = status; }

  /// Replaces the path; the index follows from it.
  void SetFeatureIdWithContext(FeatureIdWithContext const& path);
  /// The value of the path's last id when it is a list item id, else 0.
  static std::uint32_t DeriveIndexInSettingsFromFeatureIdWithContext(FeatureIdWithContext const& path);
  std::uint32_t DeriveIndexInSettingsFromFeatureIdWithContext() const {
    return DeriveIndexInSettingsFromFeatureIdWithContext(m_path);
  }

  /// True when the page already has a paper (its media, or both dimensions of its size); else
  /// stores width and height as its size and answers false.
  bool EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height);

  /// Copies path, index and status; the settings stay this item's own.
  SpecialPageItem& operator=(SpecialPageItem const& other);
  /// Items are equal when their paths are.
  bool operator==(SpecialPageItem const& other) const { return m_path.IsEqual(other.m_path); }

 protected:
  SpecialPageItem(Settings& settings, FeatureIdWithContext const& path);
  SpecialPageItem(Settings& settings, FeatureIdWithContext const& path, std::uint32_t index);
  SpecialPageItem(SpecialPageItem const& other) = default;

 private:
  Settings& m_settings;
  FeatureIdWithContext m_path;
  std::uint32_t m_indexInSettings = 0;
  ProcessingStatus m_status = PS_UNCHANGED;
};
