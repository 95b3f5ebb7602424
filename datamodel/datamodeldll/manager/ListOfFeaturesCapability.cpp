// ListOfFeaturesCapability: the members of a collection and their job-ticket participation,
// taken once from the capabilities manager.
#include "ListOfFeaturesCapability.h"

#include "CapabilitiesManager.h"
#include "CapabilityIndexCheck.h"
#include "FeaturePolicies.h"

namespace {

// Takes a snapshot of the features a collection may hold and answers membership, count and
// position queries from it. The constructor copies the member sets from the capabilities manager
// and, when job tickets are supported, tests each member's policies to fill three further sets.
// Those sets share the feature ids of the copied members. Nothing is refreshed later, so a change
// in the capabilities shows only in a newly built object.
constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\listoffeaturescapability";
// An index past the last member names this fixed source line.
constexpr int kGetFeatureIdLine = 147;

/// The path of a member: below a context feature the member follows it, in any other
/// collection the member takes the collection's place.
FeatureIdWithContext MemberPath(FeatureIdWithContext const& collection, FeatureId const& member) {
  FeatureIdWithContext path(collection);
  if (collection.GetFeatureId().IsContextParentFeature()) {
    path.PushFeature(member);
  } else {
    path.SetFeatureId(member);
  }
  return path;
}

}  // namespace

// The base class is built before m_members, so the path it holds is ready when the supported sets
// are looked up.
ListOfFeaturesCapability::ListOfFeaturesCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                                                   CapabilitiesManager const& capabilities,
                                                   IStateInfoManager const* stateInfo)
    : CapabilitiesNode(feature, policies, capabilities, stateInfo),
      m_members(SharedFeatureIdIndexedSets::CreateDeepCopy(capabilities.GetSupportedFeatureSets(GetFeatureIdWithContextRef()))) {
  FeatureIdWithContext const printJotf{FeatureId(DataModelIds::FE_TLMD_PRINT_JOTF)};
  if (capabilities.IsFeatureSupported(printJotf, true, true)) CollectJotfParticipation(capabilities);
}

ListOfFeaturesCapability::~ListOfFeaturesCapability() = default;

void ListOfFeaturesCapability::CollectJotfParticipation(FeaturePolicies const& capabilityPolicies) {
  for (unsigned int set = 0; set < m_members.GetNumSharedFeatureIdSets(); ++set) {
    for (SharedFeatureIdSet::SharedFeatureId const& member : m_members.GetSharedFeatureIdSetRef(set).GetSetRef()) {
      // Policies are asked for a member in its context, not for the bare feature, so the full path
      // has to be formed first.
      FeatureIdWithContext const path = MemberPath(GetFeatureIdWithContextRef(), *member.Get());
      // The three tests are independent: a member can land in several of the sets or in none.
      if (capabilityPolicies.IsImportableFromJotf(path)) m_loadedFromJotf.GetSetRef().insert(member);
      if (capabilityPolicies.IsExportableToJotf(path)) m_savedInJotf.GetSetRef().insert(member);
      if (capabilityPolicies.IsPrintedToJotf(path)) m_printedInJotf.GetSetRef().insert(member);
    }
  }
}

bool ListOfFeaturesCapability::IsSupported(FeatureId const& feature) const {
  return m_members.IsFeatureIdInAnySet(feature);
}

unsigned int ListOfFeaturesCapability::GetNumberOfFeatures() const {
  return static_cast<unsigned int>(m_members.GetTotalSize());
}

FeatureId const& ListOfFeaturesCapability::GetFeatureId(unsigned int index) const {
  // The loop below has no end test of its own; this check is what keeps it from running past the
  // last set.
  CapabilityIndexCheck::Check(index, GetNumberOfFeatures(), kSourceFile, kGetFeatureIdLine,
                              u"ListOfFeaturesCapability::GetFeatureId");
  unsigned int remaining = index;
  for (unsigned int set = 0;; ++set) {
    SharedFeatureIdSet::FeatureIdSet const& members = m_members.GetSharedFeatureIdSetRef(set).GetSetRef();
    // With sets of 3 and 2 members, index 4 skips the first set, leaves 1 and gives the second
    // member of the second set. The reference points into m_members, so it must not outlive this
    // object.
    if (remaining < members.size()) return *std::next(members.begin(), remaining)->Get();
    remaining -= static_cast<unsigned int>(members.size());
  }
}
