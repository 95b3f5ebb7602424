// FeatureChangeId: the wildcard comparisons and the names of the change kinds.
#include "FeatureChangeId.h"

#include "TalmoUtilities.h"

namespace {

using DataModelIds::FEAT_CHANGE_ANY;
using DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED;
using DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;

// Compares change kinds with wildcards and turns them into text. One comparison honours the
// wildcards of both sides, the other just those of the right side, and the dump string is either
// the name or the number. A name is found by subtracting FEAT_CHANGE_ANY from the value, so this
// table must follow the enum's order without gaps.
constexpr WCHAR const* kNames[] = {
    u"FEAT_CHANGE_ANY",
    u"FEAT_CHANGE_STATE_CHANGED",
    u"FEAT_CHANGE_VALUE_CHANGED",
    u"FEAT_CHANGE_OPTIONS_STATE_CHANGED",
    u"FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED",
    u"FEAT_CHANGE_FEATURE_IMPORTED",
    u"FEAT_CHANGE_SUPPORTED_CHANGED",
    u"FEAT_CHANGE_REQUIRED_CHANGED",
    u"FEAT_CHANGE_USER_DEFINABLE_CHANGED",
    u"FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED",
    u"FEAT_CHANGE_REQUIRED_FEATURES_CHANGED",
    u"FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED",
    u"FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED",
    u"FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED",
    u"FEAT_CHANGE_NO_MORE_FEAT_CHANGES",
};

}  // namespace

bool FeatureChangeId::IsEqualWithWildcards(FeatureChangeId const& other) const {
  if (m_eChange == other.m_eChange || m_eChange == FEAT_CHANGE_ANY || other.m_eChange == FEAT_CHANGE_ANY) return true;
  // The exclusion is tested once for each side: 22003 against 22013 matches in either order, 22014
  // against 22013 in neither.
  if (other.m_eChange == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED) {
    return m_eChange != FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;
  }
  if (m_eChange == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED) {
    return other.m_eChange != FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;
  }
  return false;
}

// Direction matters: 22001 on the left against 22003 on the right is false here but true in
// IsEqualWithWildcards.
bool FeatureChangeId::IsEqualWithWildcardsOnlyOnRight(FeatureChangeId const& other) const {
  if (m_eChange == other.m_eChange || other.m_eChange == FEAT_CHANGE_ANY) return true;
  return other.m_eChange == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED &&
         m_eChange != FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;
}

CXString FeatureChangeId::GetDebugDisplayString(DataModelIds::FeatureChangeEnum change) {
  // The end marker has its own table entry and is accepted. 22003 reads index 2, while 22016 is
  // turned away before the table is touched.
  if (change < FEAT_CHANGE_ANY || change > DataModelIds::FEAT_CHANGE_NO_MORE_FEAT_CHANGES) return CXString(u"UNKNOWN!");
  return CXString(kNames[change - FEAT_CHANGE_ANY]);
}

CXString FeatureChangeId::GetDumpDisplayString(bool verbose) const {
  if (verbose) return GetDebugDisplayString(m_eChange);
  return TalmoUtilities::SafeFormatString(u"FeatureChangeId=%ld", static_cast<long>(m_eChange));
}
