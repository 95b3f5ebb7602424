// SpecialPageFeatures: the features the special pages live in and the paths built from them,
// shared by the items, the lists and the covers.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "DataModelIds.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "ValueId.h"

namespace special_pages {

constexpr LONG kWildcard = 1;
constexpr LONG kMedia = 162;
constexpr LONG kMediaSize = 164;
constexpr LONG kXDimension = 172;
constexpr LONG kYDimension = 173;
constexpr LONG kCoverType = 186;
constexpr LONG kPages = 188;
constexpr LONG kCoverFront = 197;
constexpr LONG kCoverBack = 198;
constexpr LONG kPageOverrides = 199;
constexpr LONG kInsertSheet = 200;
constexpr LONG kMediaCol = 210;
constexpr LONG kCoverOptions = 272;
constexpr LONG kPageOverridesTemp = 804;
constexpr LONG kJob = 2;
constexpr LONG kFinishings = 144;
constexpr LONG kMediaSizeOption = 168;
constexpr LONG kInsertAfterPageNumber = 189;
constexpr LONG kInsertCount = 190;
constexpr LONG kBooklet = 216;
constexpr LONG kFitForceToPage = 219;
constexpr LONG kControllerFamily = 285;
constexpr LONG kOneOrMoreExceptions = 416;
constexpr LONG kOneOrMoreInserts = 417;
constexpr LONG kEffectiveCol = 477;
constexpr LONG kInsertSheetTemp = 805;
constexpr LONG kInsertPagesCol = 808;
constexpr LONG kInsertAfterIndex = 810;

// Values of the cover option and of the cover type.
constexpr LONG kUnspecifiedValue = 5001;
constexpr LONG kPrintNone = 5950;
constexpr LONG kCoverNone = 7760;
constexpr LONG kCoverFrontOnly = 7761;
constexpr LONG kCoverBackOnly = 7762;
constexpr LONG kCoverBothSame = 7763;
constexpr LONG kCoverBothDifferent = 7764;
// Values the print-instruction adjustments look for.
constexpr LONG kFinishingBookletA = 6277;  // "110"
constexpr LONG kFinishingBookletB = 6278;  // "111"
constexpr LONG kMixedSizes = 6732;
constexpr LONG kAutoScale = 7260;
constexpr LONG kCavrelFamily = 8431;

inline FeatureId Feature(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }
inline ValueId Value(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

/// The one-feature path of `feature`.
inline FeatureIdWithContext PathOf(LONG feature) { return FeatureIdWithContext(Feature(feature)); }

/// Item `index` of the list feature `list`.
inline FeatureIdWithContext ItemPath(LONG list, std::uint32_t index) {
  return FeatureIdWithContext(Feature(list), ListOfValuesItemId(index));
}

/// `path` followed by the features given, in order.
inline FeatureIdWithContext Below(FeatureIdWithContext const& path, std::initializer_list<LONG> features) {
  FeatureIdWithContext result(path);
  for (LONG feature : features) result.PushFeature(Feature(feature));
  return result;
}

}  // namespace special_pages
