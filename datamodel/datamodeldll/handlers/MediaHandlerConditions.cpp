// MediaHandler: the registries of media-size conditions, and their value sets computed when a
// condition registers and anew when the supported sizes of its option change.
#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "MediaHandler.h"
#include "MediaSizeConditionRegistry.h"
#include "MediaSizeRangeCondition.h"
#include "MediaSizeTypeCondition.h"

namespace {

using namespace DataModelIds;
using handler_ids::V;

// Builds the set of supported sizes that match each media-size condition and keeps it current.
// Registration puts one shared set into both the registry entry and the condition, so a later
// recompute writes into that same set and needs no new hand-over. Range and type conditions run
// through the same templates and differ in the Fill overload that asks the handler for the
// matching sizes.
constexpr LONG kUnspecified = 5001, kMixedSizes = 6732;

// "unspecified" and "Mixed_Sizes" join a set whose comparison lets an unspecified size through.
void AddUnspecifiedByTreatment(MultiValueCondition const& condition, ValSet& values) {
  auto const treatment = condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified();
  // Only these two pairings add the two values. EQUAL_TO with AND_VALUE_IS_NOT_UNSPECIFIED, for
  // example, leaves the set as the handler filled it.
  if ((condition.GetComparison() == EQUAL_TO && treatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED) ||
      (condition.GetComparison() == NOT_EQUAL_TO && treatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED)) {
    values.Add(V(kUnspecified));
    values.Add(V(kMixedSizes));
  }
}

void Fill(MediaHandler const& handler, MediaSizeRangeCondition const& condition, ValSet& values) {
  // The condition must name its size option before it registers, because the pointer is
  // dereferenced here.
  handler.GetSupportedMediaSizesInRange(*condition.GetMediaSizeOptionFeature().Get(), values,
                                        condition.GetMinProcessDimension(), condition.GetMaxProcessDimension(),
                                        condition.GetMinCrossProcessDimension(),
                                        condition.GetMaxCrossProcessDimension());
  AddUnspecifiedByTreatment(condition, values);
}

void Fill(MediaHandler const& handler, MediaSizeTypeCondition const& condition, ValSet& values) {
  handler.GetSupportedMediaSizesOfTypes(*condition.GetMediaSizeOptionFeature().Get(), values,
                                        condition.GetPageSizeTypes());
  AddUnspecifiedByTreatment(condition, values);
}

// Registers a condition: the entry first, then its set filled, then shared with the condition.
template <class Condition>
void Register(MediaHandler const& handler, MediaSizeConditionRegistry<Condition>& registry, Condition& condition) {
  SharedPtr<ValSet> const values(new ValSet());
  registry.Add(condition, values);
  Fill(handler, condition, *values.Get());
  condition.SetValSet(values);
}

template <class Condition>
void Recompute(MediaHandler const& handler, MediaSizeConditionRegistry<Condition> const& registry,
               FeatureIdWithContext const& option) {
  for (auto const& entry : registry.Entries())
    if (entry.condition.Get()->GetMediaSizeOptionFeature().Get()->IsEqual(option))
      Fill(handler, *entry.condition.Get(), *entry.values.Get());
}

}  // namespace

void MediaHandler::RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& condition) {
  Register(*this, *m_pRangeConditions, condition);
}

void MediaHandler::RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& condition) {
  Register(*this, *m_pTypeConditions, condition);
}

void MediaHandler::RecomputeMediaSizeConditions(FeatureIdWithContext const& option) {
  // Both registries are walked, since a range condition and a type condition can name the same
  // option.
  Recompute(*this, *m_pRangeConditions, option);
  Recompute(*this, *m_pTypeConditions, option);
}
