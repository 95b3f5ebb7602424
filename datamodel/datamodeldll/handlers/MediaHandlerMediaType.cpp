// MediaHandler: the effective media type of a media collection kept in step with the collection's
// separate attributes: derived from them when they change, split back into them when it is chosen.
#include "MediaHandler.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;

// Translates between one effective media type and the type, weight, holes, coating and other
// attributes that together describe the same stock. A changed path first leads to the collection
// that owns both sides; then either the attributes are combined into an effective type, or a
// chosen effective type is written back as attributes. The two directions mirror each other
// through the same numeric values, so a weight or type changed in one usually needs its partner
// changed in the other. Paths dealt with are removed from the caller's change set, so one call
// settles a whole collection.
constexpr LONG kMediaType = 175, kOrderCount = 176, kHoleCount = 178, kWeight = 179, kFrontCoating = 180,
               kTooth = 182, kPrePrinted = 184, kRecycled = 185, kMediaCol = 210, kEffectiveCol = 477;
constexpr LONG kUnspecified = 5001, kFirstCreatedValue = 10210;
constexpr LONG kStationery = 6800, kStationery2 = 6862, kLabels = 6805, kGlossy = 6931, kThreeHoles = 6921,
               kCoarse = 7032, kPrePrintedValue = 6890, kLetterHead = 6892, kRecycledStandard = 6910,
               kOrderedStock = 6865, kPreCutTabs = 6803, kPreCutTabsTextured = 6879, kOrderedTextured = 6881;

FeatureIdWithContext Below(FeatureIdWithContext const& parent, LONG feature) {
  FeatureIdWithContext path(parent);
  path.PushFeature(F(feature));
  return path;
}

// The path without its leaf feature; the job's root when nothing is left.
FeatureIdWithContext Parent(FeatureIdWithContext const& path) {
  // The parent comes back as an owned base-class object, so the feature is copied out before it is
  // destroyed. A null parent, or one that is not a feature path, fails the cast and gives the
  // empty path.
  std::unique_ptr<SettingIdWithContext> parent = path.GetSettingParent();
  if (auto const* feature = dynamic_cast<FeatureIdWithContext const*>(parent.get())) return *feature;
  return FeatureIdWithContext();
}

// Values from 10210 upwards count as created at run time; the lower ones are the fixed types the
// tables below name.
bool Created(LONG value) { return value >= kFirstCreatedValue; }
bool In(int weight, int low, int high) { return low <= weight && weight <= high; }

}  // namespace

// The attribute references of one media collection, each only where the collection supports it.
struct MediaHandler::MediaAttributes {
  // An empty optional means the attribute is not supported, so test each one before use.
  std::optional<OptionFeatureRef> type, holes, prePrinted, recycled, coating, tooth;
  std::optional<IntegerFeatureRef> orderCount, weight;
};

// Takes one path from the change set and settles the collection it belongs to. The set is both
// input and output: it decides the direction of the translation, and the handled paths are erased
// from it.
void MediaHandler::ProcessEffectiveMediaType(FeatureIdWithContext const& changedPath, PathSet& changed) {
  FeatureServices& services = CurrentSettings(u"ProcessEffectiveMediaType");
  ICapabilitiesIntegrator& capabilities = Capabilities(u"ProcessEffectiveMediaType");
  LONG const leaf = changedPath.GetSetting().GetFeatureEnum();
  FeatureIdWithContext const parent = Parent(changedPath);
  FeatureIdWithContext owner = Parent(parent);
  // An attribute path ends in owner/210/leaf and an effective one in owner/477/210/leaf. Two steps
  // up from the leaf therefore reach either the owner itself or feature 477, which needs one more
  // step.
  bool const effectiveChanged = !owner.IsFeatJob() && owner.GetSetting().GetFeatureEnum() == kEffectiveCol;
  if (effectiveChanged) {
    // Of the effective collection only the media type is translated; a change to another member is
    // dropped from the set with no further effect.
    if (leaf != kMediaType) {
      changed.erase(changedPath);
      return;
    }
    owner = Parent(owner);
  }
  FeatureIdWithContext const attributes = Below(owner, kMediaCol);
  FeatureIdWithContext const effective = Below(Below(owner, kEffectiveCol), kMediaCol);
  FeatureIdWithContext const typePath = Below(effective, kMediaType);
  OptionFeatureRef target = services.GetOptionFeature(typePath);

  auto supported = [&](LONG feature) { return capabilities.IsFeatureSupportedInContext(parent, F(feature), false, false); };
  MediaAttributes a;
  auto option = [&](std::optional<OptionFeatureRef>& ref, LONG feature) {
    if (supported(feature)) ref.emplace(services.GetOptionFeature(Below(attributes, feature)));
  };
  auto integer = [&](std::optional<IntegerFeatureRef>& ref, LONG feature) {
    if (supported(feature)) ref.emplace(services.GetIntegerFeature(Below(attributes, feature)));
  };
  option(a.type, kMediaType);
  integer(a.orderCount, kOrderCount);
  option(a.holes, kHoleCount);
  integer(a.weight, kWeight);
  option(a.prePrinted, kPrePrinted);
  option(a.recycled, kRecycled);
  option(a.coating, kFrontCoating);
  option(a.tooth, kTooth);

  // When the effective type and an attribute changed together, the effective type wins. On the
  // first feature sync it is the other way round, and the attributes decide even if the effective
  // type is in the set.
  if (changed.count(typePath) == 0 || m_bFirstFeatureSync)
    DeriveEffectiveMediaType(a, target);
  else
    DecomposeEffectiveMediaType(a, target);

  // The type and all eight attributes are covered by this one pass. Left in the set, they could
  // start another translation of the same collection.
  changed.erase(typePath);
  for (LONG feature : {kMediaType, kOrderCount, kHoleCount, kWeight, kPrePrinted, kRecycled, kFrontCoating, kTooth})
    changed.erase(Below(attributes, feature));
}

// Combines the attributes into one type and writes it to the target. An attribute counts only if
// it is supported, has a value and, for those with a dependency flag, that flag is on.
void MediaHandler::DeriveEffectiveMediaType(MediaAttributes& a, OptionFeatureRef& target) {
  auto read = [](std::optional<OptionFeatureRef> const& ref, bool flag) {
    ValueId value = V(kUnspecified);
    if (!flag || !ref || !ref->GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return kUnspecified;
    return static_cast<LONG>(value.GetValueEnum());
  };
  LONG const type = read(a.type, true);
  int weight = 0;
  bool const weightKnown =
      m_bWeightDependsOnMediaType && a.weight && a.weight->GetValue(weight, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  LONG const holes = read(a.holes, m_bHoleCountDependsOnMediaType);
  LONG const prePrinted = read(a.prePrinted, m_bPrePrintedDependsOnMediaType);
  LONG const recycled = read(a.recycled, m_bRecycledDependsOnMediaType);
  bool const glossy = read(a.coating, m_bCoatingDependsOnMediaType) == kGlossy;
  LONG const tooth = read(a.tooth, m_bToothDependsOnMediaType);
  int orderCount = 0;
  bool const ordered = a.orderCount && a.orderCount->GetValue(orderCount, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
                       orderCount != 0;

  // With no type of its own, the stock can still be named by one attribute, pre-printed before
  // recycled. This undoes what the decomposition writes with kNoType: 6821 is stored as no type
  // plus 6892, and 6892 gives 6821 again here.
  if (type == kUnspecified) {
    LONG direct = 0;
    if (prePrinted == kPrePrintedValue)
      direct = 6834;
    else if (prePrinted == kLetterHead)
      direct = 6821;
    else if (recycled == kRecycledStandard)
      direct = 6839;
    if (direct != 0)
      target.SetValue(V(direct), true, false);
    else if (target.IsSpecified())
      target.SetIsSpecified(false);
    return;
  }

  LONG v = type;
  // The order of tests sets the priority: three holes beat a coarse tooth, and both beat weight
  // and coating. The bands are inclusive and adjacent, so 220 with gloss gives 6820 and 221 gives
  // 6860. A known weight outside 90 to 300 gives plain 6800 even when glossy.
  if (type == kStationery) {
    if (holes == kThreeHoles)
      v = 6833;
    else if (tooth == kCoarse)
      v = 6864;
    else if (weightKnown)
      v = In(weight, 90, 104)    ? 6807
          : In(weight, 105, 176) ? 6823
          : In(weight, 177, 220) ? (glossy ? 6820 : 6822)
          : In(weight, 221, 300) ? (glossy ? 6860 : 6878)
                                 : kStationery;
    else
      v = glossy ? 6856 : kStationery;
  } else if (type == kStationery2) {
    // This type has no band for 90 to 104, so a weight of 97 leaves it at 6862.
    if (weightKnown)
      v = In(weight, 105, 176)   ? 6863
          : In(weight, 177, 220) ? (glossy ? 6859 : 6851)
          : In(weight, 221, 300) ? (glossy ? 6861 : 6853)
                                 : kStationery2;
    else
      v = glossy ? 6857 : kStationery2;
  } else if (type == kLabels) {
    // Labels match exact weights, not bands: 219 gives 6854, while 220 stays 6805. These are the
    // same two weights the decomposition writes.
    v = weightKnown && weight == 219 ? 6854 : weightKnown && weight == 229 ? 6855 : kLabels;
  } else if (Created(type) && ordered) {
    v = kOrderedStock;
  }

  // An order count has meaning only for these four results, so it is cleared for others. The
  // dereference relies on ordered being true only when the reference exists.
  if (ordered && v != kPreCutTabs && v != kOrderedStock && v != kPreCutTabsTextured && v != kOrderedTextured)
    a.orderCount->SetIsSpecified(false);
  std::unique_ptr<OptionCapability const> capability = target.GetOptionCapabilities();
  // A required option must hold a supported value, so an unsupported result gives way to the
  // default. Without capabilities, or when not required, the result is written as it is.
  if (capability != nullptr && capability->IsRequired() && (v == kUnspecified || !capability->ValueIsSupported(V(v))))
    v = target.GetDefaultValue().GetValueEnum();
  // The type was specified on reaching this point, so only the default just taken can be
  // unspecified.
  if (v == kUnspecified)
    target.SetIsSpecified(false);
  else
    target.SetValue(V(v), true, false);
}

// Writes the chosen type back as attributes such that deriving from them leads to the same choice
// where the needed attributes exist, and clears those that would contradict it.
void MediaHandler::DecomposeEffectiveMediaType(MediaAttributes& a, OptionFeatureRef& target) {
  ValueId chosen = V(kUnspecified);
  target.GetValue(chosen, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  LONG const e = chosen.GetValueEnum();

  enum : unsigned { Type = 1, Weight = 2, Holes = 4, PrePrinted = 8, Recycled = 16, Coating = 32, Tooth = 64, Order = 128 };
  // Takes a mask of attributes to switch off. Type and order count go whenever supported; the
  // others also need their dependency flag, so an attribute independent of the media type keeps
  // the user's value.
  auto clear = [&](unsigned which) {
    auto off = [](auto& ref, bool flag) {
      if (ref && flag) ref->SetIsSpecified(false);
    };
    if (which & Type) off(a.type, true);
    if (which & Weight) off(a.weight, m_bWeightDependsOnMediaType);
    if (which & Holes) off(a.holes, m_bHoleCountDependsOnMediaType);
    if (which & PrePrinted) off(a.prePrinted, m_bPrePrintedDependsOnMediaType);
    if (which & Recycled) off(a.recycled, m_bRecycledDependsOnMediaType);
    if (which & Coating) off(a.coating, m_bCoatingDependsOnMediaType);
    if (which & Tooth) off(a.tooth, m_bToothDependsOnMediaType);
    if (which & Order) off(a.orderCount, true);
  };
  auto setType = [&](LONG value) {
    if (a.type) a.type->SetValue(V(value), true, false);
  };
  auto typeUnspecified = [&] {
    if (a.type) a.type->SetIsSpecified(false);
  };
  unsigned const allButType = Weight | Holes | PrePrinted | Recycled | Coating | Tooth | Order;
  // Returns 0 for a type not in the table, which callers can read as no weight.
  auto weightOf = [](LONG value, std::initializer_list<std::pair<LONG, int>> table) {
    for (auto const& [type, grams] : table)
      if (type == value) return grams;
    return 0;
  };
  auto is = [e](std::initializer_list<LONG> values) { return std::find(values.begin(), values.end(), e) != values.end(); };
  // A type the device names by one option attribute: with that attribute, the type becomes `typeAfter`
  // (kNoType: unspecified) and the attribute `value`; without it, the type stays as chosen. Every
  // other dependent attribute is cleared.
  constexpr LONG kNoType = 0;
  // For example, 6833 becomes type 6800 with hole count 6921 if holes are supported, and otherwise
  // stays 6833 as the type.
  auto intoOneAttribute = [&](auto& attribute, LONG typeAfter, LONG value, unsigned bit) {
    if (attribute) {
      if (typeAfter == kNoType)
        typeUnspecified();
      else
        setType(typeAfter);
      attribute->SetValue(V(value), true, false);
    } else {
      setType(e);
    }
    clear(allButType & ~bit);
  };

  if (e == kUnspecified) {
    // Unlike clear, this touches only references that are specified at the moment.
    auto offIfSpecified = [](auto& ref, bool flag) {
      if (ref && flag && ref->IsSpecified()) ref->SetIsSpecified(false);
    };
    offIfSpecified(a.type, true);
    offIfSpecified(a.weight, m_bWeightDependsOnMediaType);
    offIfSpecified(a.holes, m_bHoleCountDependsOnMediaType);
    offIfSpecified(a.prePrinted, m_bPrePrintedDependsOnMediaType);
    offIfSpecified(a.recycled, m_bRecycledDependsOnMediaType);
    offIfSpecified(a.coating, m_bCoatingDependsOnMediaType);
    offIfSpecified(a.tooth, m_bToothDependsOnMediaType);
    offIfSpecified(a.orderCount, true);
  } else if (is({kPreCutTabs, kPreCutTabsTextured})) {
    setType(e);
    // A count already set is kept; 3 is only the starting value.
    if (a.orderCount && !a.orderCount->IsSpecified()) a.orderCount->SetValue(3);
    clear(allButType & ~Order);
  } else if (is({6807, 6822, 6823, 6878}) || is({6851, 6853, 6863}) || is({6854, 6855})) {
    LONG const base = is({6807, 6822, 6823, 6878}) ? kStationery : is({6851, 6853, 6863}) ? kStationery2 : kLabels;
    if (a.weight) {
      setType(base);
      // Each weight lies inside the band that derives the same type: 97 falls in 90 to 104 and
      // gives 6807 again, and 141 falls in 105 to 176 and gives 6823.
      a.weight->SetValue(weightOf(e, {{6807, 97}, {6823, 141}, {6822, 219}, {6878, 229}, {6851, 219}, {6853, 229},
                                      {6863, 141}, {6854, 219}, {6855, 229}}));
    } else {
      setType(e);
    }
    clear(allButType & ~Weight);
  } else if (is({6820, 6856, 6860}) || is({6857, 6859, 6861})) {
    LONG const base = is({6820, 6856, 6860}) ? kStationery : kStationery2;
    // Both attributes are needed to express these types, so if either is missing the chosen type
    // is stored whole.
    if (a.weight && a.coating) {
      setType(base);
      a.coating->SetValue(V(kGlossy), true, false);
      int const grams = weightOf(e, {{6820, 219}, {6860, 229}, {6859, 219}, {6861, 229}});
      // 6856 and 6857 are glossy with no weight, and deriving finds them only while the weight is
      // unknown, so it must be unspecified. 6859 instead becomes 6862, glossy, 219.
      if (grams != 0)
        a.weight->SetValue(grams);
      else
        a.weight->SetIsSpecified(false);
    } else {
      setType(e);
    }
    clear(allButType & ~Weight & ~Coating);
  } else if (is({6821, 6834})) {
    intoOneAttribute(a.prePrinted, kNoType, e == 6821 ? kLetterHead : kPrePrintedValue, PrePrinted);
  } else if (e == 6833) {
    intoOneAttribute(a.holes, kStationery, kThreeHoles, Holes);
  } else if (e == 6839) {
    intoOneAttribute(a.recycled, kNoType, kRecycledStandard, Recycled);
  } else if (e == 6864) {
    intoOneAttribute(a.tooth, kStationery, kCoarse, Tooth);
  } else if (is({kOrderedStock, kOrderedTextured})) {
    if (a.orderCount && a.type) {
      ValueId current = V(kUnspecified);
      a.type->GetValue(current, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      // A created type with an order count derives to 6865, so the current created type is kept;
      // overwriting it would lose which one it was. Type 10215 with no count stays 10215 and gets
      // count 5.
      if (current.GetValueEnum() != kOrderedStock && !Created(current.GetValueEnum())) setType(e);
      if (!a.orderCount->IsSpecified()) a.orderCount->SetValue(5);
    } else {
      setType(e);
    }
    clear(allButType & ~Order);
  } else {
    // The plain types and every other value: the type alone; a created value keeps its order count.
    setType(e);
    // With a nonzero count kept, a created type later derives to 6865 instead of itself.
    clear(Created(e) ? allButType & ~Order : allButType);
  }
}
