// CapabilitiesNode: the capability view of one feature in one context that a feature reference
// hands out: whether the feature is required, read-only, unknown or state-only, and what the
// constraints make of it. The typed views derive from it.
#pragma once

#include <memory>

#include "FeatureIdWithContext.h"
#include "InterpretedState.h"

class CapabilitiesManager;
class FeaturePolicies;
class IStateInfoManager;

/// The kind of a capability view.
enum CapabilityEnum : LONG {
  CAPABILITY_LIST_OF_FEATURES = 1,
  CAPABILITY_OPTION = 2,
  CAPABILITY_RANGE = 3,
  CAPABILITY_RANGE_OF_DIMENSION = 4,
  CAPABILITY_BOOLEAN = 5,
  CAPABILITY_RESOLUTION = 6,
  CAPABILITY_STRING = 7,
};

/// A snapshot taken at construction; it never changes afterwards.
class CapabilitiesNode {
 public:
  CapabilitiesNode(CapabilitiesNode const&) = delete;
  CapabilitiesNode& operator=(CapabilitiesNode const&) = delete;
  virtual ~CapabilitiesNode();

  virtual CapabilityEnum GetCapabilityType() const = 0;
  virtual void Dump() const {}

  bool IsRequired() const { return m_bRequired; }
  bool IsReadOnly() const { return m_bReadOnly; }
  bool IsUnknownFeature() const { return m_bUnknownFeature; }
  bool IsStateOnlyFeature() const { return m_bStateOnlyFeature; }
  InterpretedState const& GetInterpretedState() const { return m_interpretedState; }
  InterpretedState const& GetUnspecifiedInterpretedState() const { return m_unspecifiedInterpretedState; }

 protected:
  /// The policies answer for `feature` without its job-ticket context settings; the state-info
  /// manager, when given, gives the interpreted states. The manager is not kept.
  CapabilitiesNode(FeatureIdWithContext const& feature, FeaturePolicies const& policies,
                   CapabilitiesManager const& capabilities, IStateInfoManager const* stateInfo);

  FeatureIdWithContext const& GetFeatureIdWithContextRef() const { return *m_pFeature; }

 private:
  bool IsDisabled() const { return m_interpretedState.m_bDisabled; }

  std::unique_ptr<FeatureIdWithContext> m_pFeature;
  bool m_bRequired;
  bool m_bReadOnly;
  bool m_bUnknownFeature;
  bool m_bStateOnlyFeature;
  InterpretedState m_interpretedState;
  InterpretedState m_unspecifiedInterpretedState;
};
