// CbrConstraintServices: the conditions of context-based restrictions, their conjunction, and the
// constraint definitions handed to the engine.
#include "CbrConstraintServices.h"

#include "ComplexConditionOptions.h"
#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ContextSet.h"
#include "FeatureIdWithContext.h"
#include "IConstraintsIntegratorMkII.h"
#include "ValSet.h"

using namespace DataModelIds;

namespace {

constexpr LONG kRootFeature = 1;
constexpr LONG kMediaType = 175;  // "media-type"
constexpr LONG kTransparency = 6801, kLabels = 6805, kEnvelope = 6806;

// The root of the restrictions: no context, or the root feature itself.
bool IsRoot(FeatureIdWithContext const& where) {
  // An empty path is settled first, so the feature id is asked for only when the path has at least
  // one attribute.
  if (!where.GetIterator().MoreAttributeIds()) return true;
  return where.GetFeatureId().GetFeatureEnum() == kRootFeature;
}

// Chooses how a condition finds its feature. At the root the feature is looked for in a whole set
// of contexts, elsewhere at one exact path: with `where` leading to a cover and `feature` the
// media, the result is the media of that cover.
ConstrainableFeature Constrainable(FeatureIdWithContext const& where, FeatureId const& feature) {
  if (IsRoot(where)) return ConstrainableFeature(feature, ContextSet::AnyJobOrSpecialPage(), SET_INCLUDE);
  // `where` belongs to the caller and is const, so the feature is pushed onto a copy.
  FeatureIdWithContext path(where);
  path.PushSetting(feature);
  return ConstrainableFeature(path);
}

}  // namespace

// Keeps just the address of the integrator, so the integrator must outlive this object and its
// copies.
CbrConstraintServices::CbrConstraintServices(IConstraintsIntegratorMkII& integrator,
                                             SharedPtr<IConstraintMsgGenerator>& generator)
    : m_pIntegrator(&integrator) {
  integrator.AddConstraintMsgGenerator(generator);
}

// Inverting twice leads back to the start for EQUAL_TO and NOT_EQUAL_TO alone, since any other
// comparison has already become EQUAL_TO after the first time.
tagComparisonEnum CbrConstraintServices::GetCbrComparisonEnum(tagComparisonEnum comparison, bool invert) {
  if (!invert) return comparison;
  return comparison == EQUAL_TO ? NOT_EQUAL_TO : EQUAL_TO;
}

CbrConstraintServices::SharedCondition CbrConstraintServices::BuildCondition(FeatureIdWithContext const& where,
                                                                             FeatureId const& feature,
                                                                             tagComparisonEnum comparison,
                                                                             std::vector<ValueId> const& values,
                                                                             ConditionOptions const& options) const {
  return SharedCondition(new Condition(Constrainable(where, feature), comparison, ValSet(values), options));
}

// A plain number passed as the value also lands in this overload, because it converts to bool by a
// standard conversion. Wrap a value id in ValueId to reach the overload below.
CbrConstraintServices::SharedCondition CbrConstraintServices::BuildCondition(FeatureIdWithContext const& where,
                                                                             FeatureId const& feature,
                                                                             tagComparisonEnum comparison, bool value,
                                                                             ConditionOptions const& options) const {
  return SharedCondition(new Condition(Constrainable(where, feature), comparison, value, options));
}

CbrConstraintServices::SharedCondition CbrConstraintServices::BuildCondition(FeatureIdWithContext const& where,
                                                                             FeatureId const& feature,
                                                                             tagComparisonEnum comparison,
                                                                             ValueId const& value,
                                                                             ConditionOptions const& options) const {
  return SharedCondition(new Condition(Constrainable(where, feature), comparison, value, options));
}

// Does not go through Constrainable, because it needs another context set than the one used there
// for the root: the job or an exception with its effective media collection.
CbrConstraintServices::SharedCondition CbrConstraintServices::BuildOneSidedMediaTypeCondition() const {
  const ConstrainableFeature mediaType(FeatureId(static_cast<tagFeatureEnum>(kMediaType)),
                                       ContextSet::AnyJobOrExceptionEffectiveMediaCol(), SET_INCLUDE);
  const ValSet values(static_cast<tagValueEnum>(kTransparency), static_cast<tagValueEnum>(kEnvelope),
                      static_cast<tagValueEnum>(kLabels));
  // NOT_EQUAL_TO against the set holds when the media type is none of the three values, so one
  // condition does the work of three.
  return SharedCondition(new Condition(mediaType, NOT_EQUAL_TO, values, ConditionOptions()));
}

// Lets a caller start with an empty pointer and add conditions one by one: A, then B, then C gives
// A, then (A, B), then ((A, B), C). `added` must hold a condition once `target` does, because both
// are then dereferenced.
void CbrConstraintServices::AddOrAssignCondition(SharedCondition& target, SharedCondition const& added) {
  if (!target.Get()) {
    target = added;
    return;
  }
  // The joined condition is complete before `target` lets go of its old one, so the reference to
  // the old one stays good while it is read. The assignment replaces the pointer and leaves the
  // old condition unchanged, which matters because it may be shared with an earlier `added`.
  target = SharedCondition(new Condition(*target.Get(), *added.Get(), ComplexConditionOptions()));
}

void CbrConstraintServices::AddConstraintToSystem(SharedPtr<IConstraintMsgRequest> const& request,
                                                  Condition const& trigger, Condition const& target) {
  // The message request and the flag are each wrapped as options and merged, so the definition
  // carries both.
  const ConstraintMkIIOptions options =
      ConstraintMkIIOptions(request) | ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
  m_pIntegrator->AddConstraintDefinition(
      SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options)));
}
