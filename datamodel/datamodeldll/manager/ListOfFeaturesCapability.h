// ListOfFeaturesCapability: the capability view of a collection: which member features it may
// hold, and which of them the job ticket loads, saves and prints.
#pragma once

#include "CapabilitiesNode.h"
#include "SharedFeatureIdIndexedSets.h"
#include "SharedFeatureIdSet.h"

class ListOfFeaturesCapability : public CapabilitiesNode {
 public:
  /// The member sets are a deep copy of what the capabilities list for the path; the job-ticket
  /// sets stay empty unless the printer supports job tickets ("tlmd-print-jotf").
  ListOfFeaturesCapability(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                           CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo);
  ~ListOfFeaturesCapability() override;

  CapabilityEnum GetCapabilityType() const override { return CAPABILITY_LIST_OF_FEATURES; }

  /// The feature is in any member set.
  bool IsSupported(FeatureId const& feature) const;
  unsigned int GetNumberOfFeatures() const;
  /// The members counted through the sets in index order; ExceptionIndexOutOfBounds past the end.
  FeatureId const& GetFeatureId(unsigned int index) const;
  bool IsLoadedFromJotf(FeatureId const& feature) const { return m_loadedFromJotf.IsFeatureIdInSet(feature); }
  bool IsSavedInJotf(FeatureId const& feature) const { return m_savedInJotf.IsFeatureIdInSet(feature); }
  bool IsPrintedInJotf(FeatureId const& feature) const { return m_printedInJotf.IsFeatureIdInSet(feature); }

 private:
  /// Sorts every member into the job-ticket sets its policies allow.
  void CollectJotfParticipation(FeaturePolicies const& capabilityPolicies);

  SharedFeatureIdIndexedSets m_members;
  SharedFeatureIdSet m_loadedFromJotf;
  SharedFeatureIdSet m_savedInJotf;
  SharedFeatureIdSet m_printedInJotf;
};
