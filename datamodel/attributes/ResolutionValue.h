// ResolutionValue: a printing resolution (cross-feed, feed direction, units).
#pragma once

#include "AttributeValue.h"

/// Units 3 are dots per inch, 4 dots per centimetre; the units take no part in the order.
class ResolutionValue : public TypedAttributeValue<ResolutionValue, AttributeValue::AVTE_RESOLUTION> {
 public:
  static constexpr LONG kUnitsDpi = 3;
  static constexpr LONG kUnitsDpcm = 4;

  /// 0 by 0 dots per inch, unspecified.
  ResolutionValue() : TypedAttributeValue(false) {}
  ResolutionValue(LONG crossFeed, LONG feedDirection, LONG units)
      : TypedAttributeValue(true), m_lCrossFeed(crossFeed), m_lFeedDirection(feedDirection), m_lUnits(units) {}
  ResolutionValue(ResolutionValue const& other) = default;

  LONG GetCrossFeed() const { return m_lCrossFeed; }
  LONG GetFeedDirection() const { return m_lFeedDirection; }
  LONG GetUnits() const { return m_lUnits; }

  /// The texts of the "cross-feed", "feed-direction" and "units" elements.
  CXString GetCrossFeedAsCpssString() const;
  CXString GetFeedDirectionAsCpssString() const;
  CXString GetElementAsCpssString() const;
  CXString GetAsCpssString() const override;
  CXString GetDumpDisplayString(bool verbose) const override;

 private:
  friend class TypedAttributeValue<ResolutionValue, AttributeValue::AVTE_RESOLUTION>;
  bool ContentEquals(ResolutionValue const& other) const {
    return m_lCrossFeed == other.m_lCrossFeed && m_lFeedDirection == other.m_lFeedDirection &&
           m_lUnits == other.m_lUnits;
  }
  bool ContentLess(ResolutionValue const& other) const {
    return m_lCrossFeed != other.m_lCrossFeed ? m_lCrossFeed < other.m_lCrossFeed
                                              : m_lFeedDirection < other.m_lFeedDirection;
  }
  void CopyContent(ResolutionValue const& other) {
    m_lCrossFeed = other.m_lCrossFeed;
    m_lFeedDirection = other.m_lFeedDirection;
    m_lUnits = other.m_lUnits;
  }

  LONG m_lCrossFeed = 0;
  LONG m_lFeedDirection = 0;
  LONG m_lUnits = kUnitsDpi;
};
