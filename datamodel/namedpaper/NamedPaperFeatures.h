// NamedPaperFeatures: the features and values the named papers live in, and the paths of the two
// paper lists, the editor's scratch collection and their members.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "DataModelIds.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "ValueId.h"

namespace named_paper {

constexpr LONG kWildcard = 1;
constexpr LONG kJob = 2;
constexpr LONG kMedia = 162;
constexpr LONG kMediaKey = 163;
constexpr LONG kMediaSize = 164;
constexpr LONG kMediaSizeOption = 168;
constexpr LONG kXDimension = 172;
constexpr LONG kYDimension = 173;
constexpr LONG kMediaColor = 174;
constexpr LONG kMediaType = 175;
constexpr LONG kMediaOrderCount = 176;
constexpr LONG kMediaDescription = 177;
constexpr LONG kMediaHoleCount = 178;
constexpr LONG kMediaWeightMetric = 179;
constexpr LONG kMediaFrontCoating = 180;
constexpr LONG kMediaBackCoating = 181;
constexpr LONG kMediaTooth = 182;
constexpr LONG kMediaGrain = 183;
constexpr LONG kMediaPrePrinted = 184;
constexpr LONG kMediaRecycled = 185;
constexpr LONG kMediaCol = 210;
constexpr LONG kMediaSizeUnits = 238;
constexpr LONG kDeviceAddress = 257;
constexpr LONG kSidesCoated = 443;
constexpr LONG kCoating = 444;
constexpr LONG kEffectiveCol = 477;
constexpr LONG kWeightOption = 483;
constexpr LONG kMediaColDatabase = 567;
constexpr LONG kUserPaperCol = 569;
constexpr LONG kUseMediaByName = 572;
constexpr LONG kMediaOrMediaKeyName = 573;
constexpr LONG kActiveNamedPaperList = 575;
constexpr LONG kMediaInfo = 578;
constexpr LONG kListOrigin = 579;
constexpr LONG kNewEditCol = 597;
constexpr LONG kPclTrayTempCol = 816;
constexpr LONG kMediaInfoPriv = 842;

// Values.
constexpr LONG kUnspecifiedValue = 5001;
constexpr LONG kNamedPaperPrinter = 8710;
constexpr LONG kNamedPaperUser = 8711;
constexpr LONG kUncoated = 6980;
constexpr LONG kOneSided = 6981;
constexpr LONG kTwoSided = 6982;
constexpr LONG kRecycledStandard = 6910;
constexpr LONG kRecycledNone = 6911;
constexpr LONG kPreCutTabs = 6803;
constexpr LONG kOrderedStock = 6865;
constexpr LONG kPreCutTabsTextured = 6879;
constexpr LONG kOrderedTextured = 6881;

inline FeatureId Feature(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }
inline ValueId Value(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

/// The one-feature path of `feature`.
inline FeatureIdWithContext PathOf(LONG feature) { return FeatureIdWithContext(Feature(feature)); }

/// `path` followed by the features given, in order.
inline FeatureIdWithContext Below(FeatureIdWithContext const& path, std::initializer_list<LONG> features) {
  FeatureIdWithContext result(path);
  for (LONG feature : features) result.PushFeature(Feature(feature));
  return result;
}

/// The path of the printer papers (false) or of the user's papers (true), without an item.
inline FeatureIdWithContext ListPath(bool user) {
  return user ? Below(PathOf(kUserPaperCol), {kMediaColDatabase}) : PathOf(kMediaColDatabase);
}

/// Entry `index` of the printer or the user list.
inline FeatureIdWithContext EntryPath(bool user, std::uint32_t index) {
  FeatureIdWithContext path = user ? PathOf(kUserPaperCol) : FeatureIdWithContext();
  path.PushFeature(Feature(kMediaColDatabase), ListOfValuesItemId(index));
  return path;
}

/// The index of the list item a path ends in, else 0.
inline std::uint32_t ItemIndexOf(FeatureIdWithContext const& path) {
  if (path.IsFeatJob()) return 0;
  AttributeId const& leaf = path.GetLeafAttributeId();
  if (leaf.GetAttributeIdType() != AttributeId::AIE_LISTOFVALUESITEMID) return 0;
  return static_cast<ListOfValuesItemId const&>(leaf).GetItemIndex();
}

/// Whether `path` lies inside the user's list (its first feature is "tlmd-user-paper-col").
inline bool IsInsideUserList(FeatureIdWithContext const& path) { return path.StartsWith(PathOf(kUserPaperCol)); }

}  // namespace named_paper
