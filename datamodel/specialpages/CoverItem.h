// CoverItem: the front or the back cover of a job, a collection feature of the settings.
#pragma once

#include <memory>

#include "SpecialPageItem.h"

class CoverItem : public SpecialPageItem {
 public:
  enum Which_Cover_Enum : int {
    WCE_FRONT_COVER = 0,
    WCE_BACK_COVER = 1,
  };

  CoverItem(Settings& settings, FeatureIdWithContext const& path, Which_Cover_Enum which);
  CoverItem(CoverItem const& other) = default;
  ~CoverItem() override;
  CoverItem& operator=(CoverItem const& other);

  Which_Cover_Enum GetWhichCover() const { return m_which; }
  /// True when the cover's `cover-type` is not specified or is `print-none`.
  bool IsCoverBlank() const;

  CXString GetDumpDisplayString(bool verbose) const override;
  FeatureIdWithContext const& GetRootFeatureIdWithContext() const override;
  FeatureId const& GetRootFeatureId() const override;
  FeatureId const* GetLocationFeatureIdPtr() const override { return nullptr; }
  FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContext() const override;
  void ReinitializeFromSettings() override {}

  std::unique_ptr<CoverItem> CloneItem() const { return std::make_unique<CoverItem>(*this); }
  bool IsEqual(SpecialPageItem const& item) const;
  bool LessThan(SpecialPageItem const& item) const;
  static bool IsAnInstanceOf(SpecialPageItem const& item) { return dynamic_cast<CoverItem const*>(&item) != nullptr; }

  bool operator==(CoverItem const& other) const {
    return GetFeatureIdWithContext().IsEqual(other.GetFeatureIdWithContext()) && m_which == other.m_which;
  }
  /// Front before back.
  bool operator<(CoverItem const& other) const { return m_which < other.m_which; }

  /// "Front Cover" or "Back Cover".
  static CXString GetDumpDisplayString(Which_Cover_Enum which);

 private:
  Which_Cover_Enum m_which;
};
