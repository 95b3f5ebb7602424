// MediaHandler: the media capabilities completed as they change: every media collection's
// effective copy, the named-paper features, coating values, mirrored size capabilities, default
// sizes of required size options, the delayed observations of media attributes, and the supported
// media sizes picked by bounds or by page-size type.
#include "MediaHandler.h"

#include <algorithm>

#include "Attribute.h"
#include "AttributeValue.h"
#include "BooleanFeatureRef.h"
#include "DataModelFeatureServices.h"
#include "DimensionFeatureRef.h"
#include "FeatureChangeId.h"
#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesSettingsReference.h"
#include "Number.h"
#include "OperatingSystem.h"
#include "OptionFeatureRef.h"
#include "OptionValue.h"
#include "PageSizeDictionary.h"
#include "SettingsInstanceId.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValSet.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;
using handler_ids::Path;

// Feature numbers for building and testing paths. F turns one into a FeatureId, and Leaf hands
// back the same kind of number, so the two can be compared directly. The second group below holds
// value numbers, which go through V instead and must not be mixed with these.
constexpr LONG kAny = 1, kMedia = 162, kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaType = 175,
               kOrderCount = 176, kPrePrinted = 184, kRecycled = 185, kFrontCoating = 180, kBackCoating = 181,
               kMediaCol = 210, kSizeUnits = 238, kCustomWidth = 434, kCustomLength = 435, kSidesCoated = 443,
               kCoating = 444, kEffectiveCol = 477, kApplicationCol = 478, kByName = 572, kName = 573,
               kListOrigin = 579, kTrimDefault = 2275;
constexpr LONG kUnspecified = 5001, kMixedSizes = 6732, kLetter = 6430, kA4 = 6436, kUncoated = 6980,
               kOneSided = 6981, kTwoSided = 6982, kStationery2 = 6862, kOrderedStock = 6865, kPrePrintedType = 6834,
               kLetterheadType = 6821, kRecycledType = 6839, kPrePrintedValue = 6890, kLetterHead = 6892,
               kPrinterPapers = 8710, kUserPapers = 8711;
// Passed both when the delayed observers are registered and when they are withdrawn, so that the
// two calls describe the same observation.
constexpr unsigned int kDelayed = 26018;
constexpr double kThreshold = 0.499999;

FeatureId Named(char16_t const* name) { return FeatureId(CXString(name)); }
FeatureIdWithContext Below(FeatureIdWithContext const& parent, FeatureId const& feature) {
  return FeatureIdWithContext(parent, feature);
}
FeatureIdWithContext Below(FeatureIdWithContext const& parent, LONG feature) { return Below(parent, F(feature)); }
// Dereferences the context unchecked, so the path must not be at the job level. Callers test
// IsFeatJob first or go through Up.
FeatureIdWithContext Parent(FeatureIdWithContext const& path) { return *path.GetContext(); }
// The job level has no last feature and answers 0, which equals none of the feature constants
// above, so comparisons against them simply fail.
LONG Leaf(FeatureIdWithContext const& path) { return path.IsFeatJob() ? 0 : path.GetSetting().GetFeatureEnum(); }
bool Contains(FeatureIdWithContext const& path, LONG feature) { return path.Contains(F(feature)); }
// The path without its last `n` features.
FeatureIdWithContext Up(FeatureIdWithContext path, int n) {
  // Stops at the job level, so asking for more steps than the path has yields the job path instead
  // of following a context that is not there.
  for (int i = 0; i < n && !path.IsFeatJob(); ++i) path = Parent(path);
  return path;
}
Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

// The twelve media-attribute paths observed with delay while "media" is offered at the job level.
std::vector<FeatureIdWithContext> DelayedPaths() {
  // Prefixes kAny to the given features: the member "media-weight-metric", for example, becomes
  // kAny, kMediaCol, "media-weight-metric".
  auto any = [](std::initializer_list<FeatureId> features) {
    FeatureIdWithContext path(F(kAny));
    for (FeatureId const& f : features) path.PushFeature(f);
    return path;
  };
  std::vector<FeatureIdWithContext> paths{any({F(kName)}), any({F(kEffectiveCol), F(kMediaCol), F(kSizeOption)}),
                                          any({F(kEffectiveCol), F(kMediaCol), F(kMediaType)})};
  for (char16_t const* member : {u"media-order-count", u"media-color", u"media-hole-count", u"media-weight-metric",
                                 u"tlmd-media-sides-coated", u"tlmd-media-coating", u"media-grain", u"media-tooth",
                                 u"media-description"})
    paths.push_back(any({F(kMediaCol), Named(member)}));
  return paths;
}

// Whether `a` lies within [lo, hi]; a bound counts when both round to the same whole millimetre.
bool Within(Dimension const& a, Dimension const& lo, Dimension const& hi) {
  // Widens the bounds by rounding, so a side of 210.2 mm still meets an upper bound of 210 mm
  // although it is strictly greater.
  auto same = [](Dimension const& x, Dimension const& y) {
    return Dimension::IsEquivalent(x, y, Dimension::MMs, 0, kThreshold);
  };
  return (a > lo || same(a, lo)) && (a < hi || same(a, hi));
}

}  // namespace

void MediaHandler::ProcessCapabilitiesChange(FeatureIdWithContext const& path, FeatureChangeId const& change,
                                             Call& call) {
  // The job path has no last feature and no parent. This test lets the three methods called below
  // take Parent(path) without checking again.
  if (path.IsFeatJob()) return;
  ICapabilitiesIntegrator& capabilities = Capabilities(u"ProcessNotification");
  // Handled before the switch, so it applies whatever kind of change was reported. The test is on
  // the full path from finishings-col down, not on the path that changed, and the default trim
  // feature is added before its range of 0 to 10000 mm is set.
  if (path.GetFeatureId() == Named(u"booklet-trim-width")) {
    FeatureIdWithContext trim;
    for (char16_t const* name : {u"finishings-col", u"booklet-making", u"booklet-trim-width"}) trim.PushFeature(Named(name));
    if (!capabilities.IsFeatureSupported(trim, true, true)) return;
    capabilities.AddSupportedFeature(FeatureIdWithContext(), F(kTrimDefault), true);
    capabilities.SetDimensionRange(Path({kTrimDefault}), Mm(0), Mm(10000));
    return;
  }
  switch (change.GetFeatureChangeEnum()) {
    case FEAT_CHANGE_SUPPORTED_CHANGED: ProcessCapabilitiesSupportedChange(path); break;
    case FEAT_CHANGE_REQUIRED_CHANGED: ProcessCapabilitiesRequiredChange(path); break;
    case FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED: {
      // A context whose last feature is one of these four does not receive kName, even if kMedia
      // is user-definable in it.
      static constexpr LONG kSkipped[] = {kMediaSize, kMediaCol, kEffectiveCol, kApplicationCol};
      if (std::find(std::begin(kSkipped), std::end(kSkipped), Leaf(path)) != std::end(kSkipped)) break;
      // The second condition makes the step repeatable: once kName is user-definable in the
      // context, a further notification adds nothing.
      if (capabilities.IsFeatureUserDefinableInContext(path, F(kMedia)) &&
          !capabilities.IsFeatureUserDefinableInContext(path, F(kName)))
        capabilities.AddUserDefinableFeature(path, F(kName), true);
      break;
    }
    case FEAT_CHANGE_VALUE_CHANGED: ProcessCapabilitiesValueChange(path, call); break;
    default: break;
  }
}

// Works from three paths: C, the context that holds the media features; M, its media collection;
// and E, the effective copy of that collection. Coating summaries are completed on M first, then
// size capabilities are mirrored, then E and the named-paper features of C are filled in. Most
// additions test for presence first, so repeated notifications do not add the same features again.
void MediaHandler::ProcessCapabilitiesSupportedChange(FeatureIdWithContext const& path) {
  ICapabilitiesIntegrator& capabilities = Capabilities(u"ProcessNotification");
  LONG const leaf = Leaf(path);
  FeatureIdWithContext C = Parent(path);
  // kMedia and kMediaCol sit directly in the context, while a member of the collection sits one
  // level deeper. With a context X, both X, kMediaCol and X, kMediaCol, kMediaType therefore give
  // C = X; without X, C is the job level.
  if (leaf != kMedia && leaf != kMediaCol) C = Up(C, 1);
  FeatureIdWithContext const M = Below(C, kMediaCol);

  if (C.IsFeatJob()) {
    bool const s = capabilities.IsFeatureSupported(Path({kMedia}), true, true);
    // Acts on transitions alone. The flag starts as false, so the first appearance of job-level
    // media registers the observers, repeated reports leave them as they are, and they are
    // withdrawn only after having been registered.
    if (s != m_bMediaSupportedAtJobLevel) {
      m_bMediaSupportedAtJobLevel = s;
      SettingsInstanceId const current(SETTINGS_CURRENT);
      FeatureChangeId const valueChanged(FEAT_CHANGE_VALUE_CHANGED);
      for (FeatureIdWithContext const& delayed : DelayedPaths()) {
        if (s)
          m_oDataModelServices.RegisterObserver(*this, current, delayed, valueChanged, kDelayed);
        else
          m_oDataModelServices.UnregisterObserver(*this, current, delayed, valueChanged, kDelayed);
      }
    }
  }

  // True for paths inside an effective or application collection. Those skip the coating step here
  // and leave before the completion further down, but still take part in the mirroring of size
  // capabilities in between.
  bool const inCopy = Contains(path, kEffectiveCol) || Contains(path, kApplicationCol);
  auto has = [&](FeatureIdWithContext const& context, LONG feature) {
    return capabilities.IsFeatureSupportedInContext(context, F(feature), false, false);
  };
  auto addValues = [&](FeatureIdWithContext const& option, std::vector<ValueId> const& values) {
    // An empty list is not passed on, which can happen when the front coating reports no values to
    // take over.
    if (!values.empty()) capabilities.SetSupportedValues(option, values, true);
  };
  if (!inCopy && has(C, kMediaCol)) {
    bool const front = has(M, kFrontCoating), back = has(M, kBackCoating);
    // The front coating alone decides the coating kinds on offer: its supported values become
    // those of kCoating. A collection with just a back coating gets the side summary but no
    // kCoating.
    if (front) {
      capabilities.AddSupportedFeatures(M, {F(kSidesCoated), F(kCoating)}, true);
      addValues(Below(M, kSidesCoated), {V(kUncoated), V(kOneSided)});
      std::vector<ValueId> coatings;
      capabilities.GetSupportedValues(Below(M, kFrontCoating), coatings);
      addValues(Below(M, kCoating), coatings);
    }
    if (back) {
      // With a front coating present, kSidesCoated was already added in the block above, so it is
      // added here just for the back-only case.
      if (!front) capabilities.AddSupportedFeatures(M, {F(kSidesCoated)}, true);
      addValues(Below(M, kSidesCoated), {V(kTwoSided)});
    }
  }

  FeatureIdWithContext const mainOption = Path({kMediaCol, kSizeOption});
  // The main option is excluded because it is the source and would otherwise be linked to itself.
  // The set limits linking to one time per path, however often its support is reported.
  if (leaf == kSizeOption && capabilities.IsFeatureSupported(path, true, true) &&
      !path.Contains(Named(u"fax-out-col")) && !path.IsEqual(mainOption) &&
      m_mirroredMediaSizeContexts.count(path) == 0) {
    capabilities.LinkCapabilities(path, mainOption);
    // The dimensions are linked along with the option, so that the size names and the x and y
    // capabilities of a collection both follow the main collection.
    FeatureIdWithContext const size = Below(Parent(path), kMediaSize);
    capabilities.LinkCapabilities(Below(size, kX), Path({kMediaCol, kMediaSize, kX}));
    capabilities.LinkCapabilities(Below(size, kY), Path({kMediaCol, kMediaSize, kY}));
    m_mirroredMediaSizeContexts.insert(path);
  }

  // Without this return, a change inside an effective collection would have an effective copy of
  // its own built beneath it.
  if (inCopy) return;
  // Collects what is absent and adds it in a single call; when nothing is absent, the capabilities
  // are not touched.
  auto addMissing = [&](FeatureIdWithContext const& context, std::initializer_list<LONG> features) {
    std::vector<FeatureId> missing;
    for (LONG feature : features)
      if (!has(context, feature)) missing.push_back(F(feature));
    if (!missing.empty()) capabilities.AddSupportedFeatures(context, missing, true);
  };
  bool const mSize = has(M, kMediaSize), mType = has(M, kMediaType);
  FeatureIdWithContext const E = Below(Below(C, kEffectiveCol), kMediaCol);
  if (mSize || mType) {
    // Parents go before children: the effective collection, then the media collection inside it,
    // then that collection's members.
    addMissing(C, {kEffectiveCol});
    addMissing(Below(C, kEffectiveCol), {kMediaCol});
    if (mSize) addMissing(E, {kMediaSize, kSizeOption, kSizeUnits});
    if (mType) addMissing(E, {kMediaType});
    addMissing(Below(E, kMediaSize), {kX, kY});
  }
  if (capabilities.IsFeatureUserDefinableInContext(E, F(kMediaType))) {
    FeatureIdWithContext const type = Below(E, kMediaType);
    // Reads the type's present values, appends the extra ones and writes the whole list back, so
    // the existing types are kept in the list handed over.
    auto addReported = [&](std::initializer_list<LONG> extra) {
      std::vector<ValueId> values;
      capabilities.GetSupportedValues(type, values);
      for (LONG value : extra) values.push_back(V(value));
      addValues(type, values);
    };
    if (has(E, kOrderCount)) addReported({kOrderedStock});
    if (has(E, kPrePrinted)) {
      std::vector<ValueId> prePrinted;
      capabilities.GetSupportedValues(Below(E, kPrePrinted), prePrinted);
      auto offers = [&prePrinted](LONG v) {
        return std::any_of(prePrinted.begin(), prePrinted.end(), [v](ValueId const& p) { return p.GetValueEnum() == v; });
      };
      // Translates pre-printed values into media types, since the effective type expresses such
      // attributes as a type. If kPrePrintedValue and kLetterHead are both offered,
      // kPrePrintedType and kLetterheadType are both appended; if neither is, the list is written
      // back as it was read.
      std::vector<LONG> extra;
      if (offers(kPrePrintedValue)) extra.push_back(kPrePrintedType);
      if (offers(kLetterHead)) extra.push_back(kLetterheadType);
      std::vector<ValueId> values;
      capabilities.GetSupportedValues(type, values);
      for (LONG value : extra) values.push_back(V(value));
      addValues(type, values);
    }
    if (has(E, kRecycled)) addValues(type, {V(kRecycledType)});
  }
  if (has(C, kMedia)) {
    std::vector<FeatureId> missing;
    // Unlike kName and kListOrigin, the by-name switch depends on the context: it is added only
    // where IsSupportForUseMediaByNameRequired says so.
    if (!has(C, kByName) && IsSupportForUseMediaByNameRequired(C)) missing.push_back(F(kByName));
    if (!has(C, kName)) missing.push_back(F(kName));
    if (!has(C, kListOrigin)) missing.push_back(F(kListOrigin));
    if (!missing.empty()) capabilities.AddSupportedFeatures(C, missing, true);
    addValues(Below(C, kListOrigin), {V(kPrinterPapers), V(kUserPapers)});
    if (m_pIntegrator != nullptr) {
      std::unique_ptr<FeatureIdWithContext> forDefaults = m_oDataModelServices.GetAppropriateFeatureForDefaults(C);
      // Defaults may live under a different path than the capabilities; when the service names
      // none, C itself is used.
      FeatureIdWithContext const base = forDefaults ? *forDefaults : C;
      m_pIntegrator->GetSupplementalDefaultSettings().GetBooleanFeature(Below(base, kByName)).SetValue(false);
      if (Leaf(Parent(path)) == Named(u"cover-back-pad").GetFeatureEnum()) {
        ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
        defaults.GetListOfFeatures(Below(base, kMediaCol)).SetIsSpecified(true);
        FeatureIdWithContext const pad(Named(u"pad-printing"));
        defaults.GetListOfFeatures(Below(pad, Named(u"cover-back-pad"))).SetIsSpecified(false);
        defaults.GetListOfFeatures(pad).SetIsSpecified(false);
      }
    }
  } else if (!C.IsFeatJob() && C.GetFeatureId().IsContextParentFeature()) {
    // Reached when the context no longer supports kMedia: the companions added above are taken
    // back, provided they are present. The job level is exempt and keeps its own.
    for (LONG feature : {kName, kListOrigin, kByName})
      if (has(C, feature)) capabilities.RemoveSupportedFeature(Below(C, feature));
  }
}

// Carries a requirement from a media collection over to its effective copy, and gives a required
// size option a default size so that it does not start without a value.
void MediaHandler::ProcessCapabilitiesRequiredChange(FeatureIdWithContext const& path) {
  ICapabilitiesIntegrator& capabilities = Capabilities(u"ProcessNotification");
  LONG const leaf = Leaf(path);
  // The effective collection receives its requirements from here, so its own changes must not be
  // carried on to a further copy.
  if (Contains(path, kEffectiveCol)) return;
  FeatureIdWithContext const parent = Parent(path);
  if (parent.IsFeatJob() || parent.GetFeatureId() == Named(u"tlmd-job")) return;
  // Dropping the last two features removes the member and its collection: X, kMediaCol,
  // kSizeOption becomes X, kEffectiveCol, kMediaCol.
  FeatureIdWithContext const effective = Below(Below(Up(path, 2), kEffectiveCol), kMediaCol);
  if (leaf == kSizeOption && capabilities.IsFeatureRequired(path)) {
    // Without the application services there is no dictionary and no default size to install.
    if (m_pIntegrator != nullptr && m_pApplication != nullptr) {
      ValueId const size = V(OperatingSystem().UseEnglishPaperSizes() ? kLetter : kA4);
      PageSizeDictionaryEntry const& entry = m_pApplication->GetPageSizeDictionary().GetPageSizeEntryRef(size);
      ListOfFeaturesRef supplemental = m_pIntegrator->GetSupplementalDefaultSettings();
      auto forDefaults = [this](FeatureIdWithContext const& p) {
        std::unique_ptr<FeatureIdWithContext> mapped = m_oDataModelServices.GetAppropriateFeatureForDefaults(p);
        return mapped ? *mapped : p;
      };
      // Writes the option and its two dimensions together from one dictionary entry, width to kX
      // and length to kY, so the default name and the default measurements cannot disagree.
      auto writeSize = [&](FeatureIdWithContext const& option) {
        supplemental.GetOptionFeature(option).SetValue(size, true, false);
        FeatureIdWithContext const dims = Below(Parent(option), kMediaSize);
        supplemental.GetDimensionFeature(Below(dims, kX)).SetValue(entry.GetWidth());
        supplemental.GetDimensionFeature(Below(dims, kY)).SetValue(entry.GetLength());
      };
      writeSize(forDefaults(path));
      writeSize(Below(Below(Below(forDefaults(Up(path, 3)), kEffectiveCol), kMediaCol), kSizeOption));
    }
    // Outside the test for services on purpose of order: the effective copy becomes required even
    // when no default size could be installed.
    capabilities.SetRequiredFeatures(effective, {F(kSizeOption), F(kMediaSize)}, true);
  } else if (leaf == kMediaType && capabilities.IsFeatureRequired(path)) {
    capabilities.SetRequiredFeatures(effective, {F(kMediaType)}, true);
  }
}

void MediaHandler::ProcessCapabilitiesValueChange(FeatureIdWithContext const& path, Call& call) {
  ICapabilitiesIntegrator& capabilities = Capabilities(u"ProcessNotification");
  LONG const leaf = Leaf(path);
  if (leaf == kX || leaf == kY) {
    // A change of x and one of y handled with the same Call need the ranges set once. They are
    // fixed at 1 to 1000 inches and do not depend on the path that changed.
    if (call.customRangesSet) return;
    Dimension const low(Number(1), Dimension::Inches), high(Number(1000), Dimension::Inches);
    capabilities.SetDimensionRange(Path({kCustomWidth}), low, high);
    capabilities.SetDimensionRange(Path({kCustomLength}), low, high);
    call.customRangesSet = true;
    return;
  }
  if (leaf == kMediaType) {
    FeatureIdWithContext const parent = Parent(path);
    // The job-level tests come before the next Parent call in the chain, which relies on
    // short-circuit evaluation to avoid following an absent context.
    bool const inEffective = !parent.IsFeatJob() && Leaf(parent) == kMediaCol && !Parent(parent).IsFeatJob() &&
                             Leaf(Parent(parent)) == kEffectiveCol;
    if (inEffective) {
      capabilities.RemoveSupportedValues(path, {V(kStationery2)});
    } else {
      // The types of an ordinary collection are passed on to its effective counterpart. A change
      // reported for that counterpart takes the branch above, which removes kStationery2 and
      // copies nothing, so the two branches do not feed each other.
      capabilities.CopySupportedValues(Below(Below(Below(Up(path, 2), kEffectiveCol), kMediaCol), kMediaType), path);
    }
    return;
  }
  // The registered conditions hold value sets computed from this option's supported sizes, which
  // would be stale without this call.
  if (leaf == kSizeOption) RecomputeMediaSizeConditions(path);
}

void MediaHandler::GetSupportedMediaSizesInRange(FeatureIdWithContext const& option, ValSet& values,
                                                 Dimension const& minProcess, Dimension const& maxProcess,
                                                 Dimension const& minCrossProcess,
                                                 Dimension const& maxCrossProcess) const {
  // The caller's set is replaced, not extended; if no size fits, it ends up empty.
  values.Clear();
  for (ValueId const& value : SupportedSizes(option)) {
    PageSize const size = GetPageSize(value);
    Dimension const W = size.GetWidth(), L = size.GetLength();
    // Both sides must fit within one orientation. With process 200 to 220 mm and cross-process 280
    // to 320 mm, a 297 by 210 mm size fails the first line but passes turned. A 210 by 210 mm size
    // is rejected, because neither orientation has a side for the cross-process range.
    if ((Within(W, minProcess, maxProcess) && Within(L, minCrossProcess, maxCrossProcess)) ||
        (Within(W, minCrossProcess, maxCrossProcess) && Within(L, minProcess, maxProcess)))
      values.Add(value);
  }
}

void MediaHandler::GetSupportedMediaSizesOfTypes(FeatureIdWithContext const& option, ValSet& values,
                                                 std::vector<PageSizeTypeEnum> const& types) const {
  // Cleared first, so an empty list of types gives an empty set.
  values.Clear();
  for (ValueId const& value : SupportedSizes(option))
    if (std::find(types.begin(), types.end(), GetPageSize(value).GetType()) != types.end()) values.Add(value);
}

std::vector<ValueId> MediaHandler::SupportedSizes(FeatureIdWithContext const& option) const {
  std::vector<ValueId> sizes;
  // Kept in a named local because the list reference taken from it is used throughout the loop.
  ListOfValuesSettingsReference const supported =
      Capabilities(u"GetSupportedMediaSizes").GetSupportedValuesReference(option, nullptr);
  ListOfValues const& list = supported.GetListOfValuesRef();
  for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
    AttributeValue const* item = list.FindAttributeByIndex(i)->GetValue();
    // The type test must precede the static_cast below; entries without a value or of another kind
    // are passed over.
    if (item == nullptr || item->GetAttributeValueType() != AttributeValue::AVTE_OPTION) continue;
    ValueId const& value = static_cast<OptionValue const*>(item)->GetValueIdValue();
    // These two are options without a definite page size, so the callers, which look up a PageSize
    // for what is returned, must not receive them.
    if (value.GetValueEnum() == kMixedSizes || value.GetValueEnum() == kUnspecified) continue;
    sizes.push_back(value);
  }
  return sizes;
}
