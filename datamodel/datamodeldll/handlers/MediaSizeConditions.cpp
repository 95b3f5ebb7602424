// MediaSizeRangeCondition and MediaSizeTypeCondition: construction, copies, equality and the
// registration with the media handler that their specialization makes.
#include "FeatureInfo.h"
#include "MediaHandler.h"
#include "MediaSizeRangeCondition.h"
#include "MediaSizeTypeCondition.h"

namespace {

using namespace DataModelIds;

constexpr LONG kAnyCustomKind = 25009;

// The option path of a specialized condition's record.
SharedPtr<FeatureIdWithContext> OptionPathOf(SharedPtr<FeatureInfo> const& record) {
  return SharedPtr<FeatureIdWithContext>(new FeatureIdWithContext(record.Get()->GetFeatureIdWithContext()));
}

// The option paths of two specialized conditions compare; both unspecialized count as one path.
bool SamePath(SharedPtr<FeatureInfo> const& a, SharedPtr<FeatureInfo> const& b) {
  if (a.Get() == nullptr || b.Get() == nullptr) return a.Get() == b.Get();
  return a.Get()->GetFeatureIdWithContext().IsEqual(b.Get()->GetFeatureIdWithContext());
}

bool PathNotLess(SharedPtr<FeatureInfo> const& a, SharedPtr<FeatureInfo> const& b) {
  if (a.Get() == nullptr || b.Get() == nullptr) return true;
  return !a.Get()->GetFeatureIdWithContext().LessThan(b.Get()->GetFeatureIdWithContext());
}

}  // namespace

// ---- MediaSizeRangeCondition ---------------------------------------------------------------------

MediaSizeRangeCondition::MediaSizeRangeCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                                 Dimension const& minProcess, Dimension const& maxProcess,
                                                 Dimension const& minCrossProcess, Dimension const& maxCrossProcess,
                                                 MediaHandler& handler, ConditionOptions const& options,
                                                 DerivedClassEnum kind)
    : MultiValueCondition(feature, comparison, ValSet(), options, kind),
      m_minProcess(minProcess),
      m_maxProcess(maxProcess),
      m_minCrossProcess(minCrossProcess),
      m_maxCrossProcess(maxCrossProcess),
      m_pHandler(&handler) {}

MediaSizeRangeCondition::MediaSizeRangeCondition(MediaSizeRangeCondition const& other) = default;
MediaSizeRangeCondition::~MediaSizeRangeCondition() = default;

SharedPtr<FeatureIdWithContext> MediaSizeRangeCondition::GetMediaSizeOptionFeature() const {
  return OptionPathOf(GetFeatureInfo());
}

void MediaSizeRangeCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                         unsigned int& index, bool flag) {
  MultiValueCondition::Specialize(constraint, records, index, flag);
  m_pHandler->RegisterMediaSizeRangeCondition(*this);
}

SharedPtr<IConditionMkII> MediaSizeRangeCondition::Clone() const {
  return SharedPtr<IConditionMkII>(new MediaSizeRangeCondition(*this));
}

SharedPtr<IConditionMkII> MediaSizeRangeCondition::CloneToPreSpecializeState() const {
  return SharedPtr<IConditionMkII>(new MediaSizeRangeCondition(GetConstrainableFeature(), GetComparison(), m_minProcess,
                                                               m_maxProcess, m_minCrossProcess, m_maxCrossProcess,
                                                               *m_pHandler, GetConditionOptions(),
                                                               static_cast<DerivedClassEnum>(15)));
}

bool MediaSizeRangeCondition::IsEqual(IConditionMkII const& other) const {
  if (&other == this) return true;
  auto const* range = dynamic_cast<MediaSizeRangeCondition const*>(&other);
  return range != nullptr && other.GetDerivedClassEnum() == GetDerivedClassEnum() &&
         MultiValueCondition::IsEqual(other) && m_minProcess == range->m_minProcess &&
         m_maxProcess == range->m_maxProcess && m_minCrossProcess == range->m_minCrossProcess &&
         m_maxCrossProcess == range->m_maxCrossProcess;
}

bool MediaSizeRangeCondition::operator==(MediaSizeRangeCondition const& other) const {
  if (&other == this) return true;
  return SamePath(GetFeatureInfo(), other.GetFeatureInfo()) &&
         GetConditionOptions().GetInterpretedTreatmentOfUnspecified() ==
             other.GetConditionOptions().GetInterpretedTreatmentOfUnspecified() &&
         m_minProcess == other.m_minProcess && m_maxProcess == other.m_maxProcess &&
         m_minCrossProcess == other.m_minCrossProcess && m_maxCrossProcess == other.m_maxCrossProcess;
}

bool MediaSizeRangeCondition::operator<(MediaSizeRangeCondition const& other) const {
  return &other != this && PathNotLess(GetFeatureInfo(), other.GetFeatureInfo());
}

// ---- MediaSizeTypeCondition -----------------------------------------------------------------------

MediaSizeTypeCondition::MediaSizeTypeCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                               PageSizeTypeEnum type, MediaHandler& handler,
                                               ConditionOptions const& options, DerivedClassEnum kind)
    : MultiValueCondition(feature, comparison, ValSet(), options, kind), m_pHandler(&handler) {
  if (type == static_cast<PageSizeTypeEnum>(kAnyCustomKind))
    m_types = {PSTE_USER_CUSTOM, PSTE_STANDARD_TURNED_CUSTOM};
  else
    m_types = {type};
}

MediaSizeTypeCondition::MediaSizeTypeCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                               std::vector<PageSizeTypeEnum> const& types, MediaHandler& handler,
                                               ConditionOptions const& options, DerivedClassEnum kind)
    : MultiValueCondition(feature, comparison, ValSet(), options, kind), m_types(types), m_pHandler(&handler) {}

MediaSizeTypeCondition::MediaSizeTypeCondition(MediaSizeTypeCondition const& other) = default;
MediaSizeTypeCondition::~MediaSizeTypeCondition() = default;

SharedPtr<FeatureIdWithContext> MediaSizeTypeCondition::GetMediaSizeOptionFeature() const {
  return OptionPathOf(GetFeatureInfo());
}

void MediaSizeTypeCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                        unsigned int& index, bool flag) {
  MultiValueCondition::Specialize(constraint, records, index, flag);
  m_pHandler->RegisterMediaSizeTypeCondition(*this);
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::Clone() const {
  return SharedPtr<IConditionMkII>(new MediaSizeTypeCondition(*this));
}

SharedPtr<IConditionMkII> MediaSizeTypeCondition::CloneToPreSpecializeState() const {
  return SharedPtr<IConditionMkII>(new MediaSizeTypeCondition(GetConstrainableFeature(), GetComparison(), m_types,
                                                              *m_pHandler, GetConditionOptions(),
                                                              static_cast<DerivedClassEnum>(16)));
}

bool MediaSizeTypeCondition::IsEqual(IConditionMkII const& other) const {
  if (&other == this) return true;
  auto const* typed = dynamic_cast<MediaSizeTypeCondition const*>(&other);
  return typed != nullptr && other.GetDerivedClassEnum() == GetDerivedClassEnum() &&
         MultiValueCondition::IsEqual(other) && m_types == typed->m_types;
}

bool MediaSizeTypeCondition::operator==(MediaSizeTypeCondition const& other) const {
  if (&other == this) return true;
  return SamePath(GetFeatureInfo(), other.GetFeatureInfo()) &&
         GetConditionOptions().GetInterpretedTreatmentOfUnspecified() ==
             other.GetConditionOptions().GetInterpretedTreatmentOfUnspecified() &&
         m_types == other.m_types;
}

bool MediaSizeTypeCondition::operator<(MediaSizeTypeCondition const& other) const {
  return &other != this && PathNotLess(GetFeatureInfo(), other.GetFeatureInfo());
}
