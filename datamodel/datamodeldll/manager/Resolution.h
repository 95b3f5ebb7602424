// Resolution: a printing resolution as settings, capabilities and translators carry it.
#pragma once

#include "CXString.h"

/// Cross-feed and feed values with their units: 3 dots per inch, 4 dots per centimetre.
class Resolution {
 public:
  static constexpr int kUnitsDpi = 3;
  static constexpr int kUnitsDpcm = 4;

  /// 0 by 0 dots per inch.
  Resolution() = default;
  Resolution(int crossFeed, int feed, int units) : m_iCrossFeed(crossFeed), m_iFeed(feed), m_iUnits(units) {}
  Resolution(Resolution const& other) = default;
  Resolution& operator=(Resolution const& other) = default;

  int GetCrossFeedValue() const { return m_iCrossFeed; }
  int GetFeedValue() const { return m_iFeed; }
  int GetUnits() const { return m_iUnits; }

  /// All three equal.
  bool operator==(Resolution const& other) const;
  /// By cross-feed value, then feed value, then units.
  bool operator<(Resolution const& other) const;

  /// "Resolution Values: Cross Feed=.., Feed Direction=.., units=UNITS_DPI|UNITS_DPCM|".
  CXString GetDumpDisplayString(bool verbose) const;
  void Dump(bool) const {}

 private:
  int m_iCrossFeed = 0;
  int m_iFeed = 0;
  int m_iUnits = kUnitsDpi;
};
