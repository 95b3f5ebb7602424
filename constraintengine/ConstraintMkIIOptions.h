// ConstraintMkIIOptions: how one MkII constraint behaves (type, disable behaviour, capability
// removal, rollback, priority, messages). Every field is optional: unset is not default, the
// getters supply the defaults, and operator| merges field by field (the right operand wins).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "CXString.h"
#include "DataModelIds.h"
#include "IConstraintMsgRequest.h"
#include "SharedPtr.h"

class ConstraintMkIIOptions {
 public:
  enum ConstraintType : LONG {
    CT_INTERATTRIBUTE_RESTRICTION = 10,
    CT_INTERATTRIBUTE_PREFERENCE = 11,
    CT_INTERATTRIBUTE_SYNCHRONIZATION = 12,
  };
  enum DisableBehaviorEnum : LONG {
    DBE_DISABLE_VALUES_ONLY = 20,
    DBE_DISABLE_CONTROLS = 21,
    DBE_DISABLE_CONTROLS_AND_HIDE = 22,
    DBE_DISABLE_CONTROLS_AND_CLEAR = 23,
    DBE_DISABLE_NOTHING = 24,
  };
  enum AllowOrPreventCapabilityRemovalEnum : LONG {
    CRE_ALLOW_CAPABILITY_REMOVAL = 30,
    CRE_PREVENT_CAPABILITY_REMOVAL = 31,
  };
  enum DisableBasedOnFeaturePriorityEnum : LONG {
    DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY = 40,
    DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY = 41,
  };
  enum AllowOrPreventRollbackEnum : LONG { RB_ALLOW_ROLLBACK = 50, RB_PREVENT_ROLLBACK = 51 };
  enum IsCBRConstraintEnum : LONG { CBR_FALSE = 60, CBR_TRUE = 61 };
  enum ConstraintDebugEnum : LONG {
    CDBG_CONSTRAINT_DEBUG_NONE = 70,
    CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE = 71,
    CDBG_CONSTRAINT_DEBUG_TEST = 72,
  };

  ConstraintMkIIOptions() = default;
  /// Type 12 also sets disable behaviour 24 and rollback 51.
  ConstraintMkIIOptions(ConstraintType type);  // NOLINT: one-field options convert implicitly
  ConstraintMkIIOptions(DisableBehaviorEnum behavior) : m_disableBehavior(behavior) {}
  ConstraintMkIIOptions(AllowOrPreventCapabilityRemovalEnum removal) : m_capabilityRemoval(removal) {}
  ConstraintMkIIOptions(DisableBasedOnFeaturePriorityEnum byPriority) : m_disableByPriority(byPriority) {}
  ConstraintMkIIOptions(AllowOrPreventRollbackEnum rollback) : m_rollback(rollback) {}
  ConstraintMkIIOptions(IsCBRConstraintEnum cbr) : m_cbr(cbr) {}
  ConstraintMkIIOptions(ConstraintDebugEnum debug) : m_debug(debug) {}
  /// The info-button message's text resource id.
  ConstraintMkIIOptions(std::uint32_t infoBtnMsgId) : m_infoBtnMsgId(infoBtnMsgId) {}
  ConstraintMkIIOptions(SharedPtr<IConstraintMsgRequest> const& request) : m_request(request) {}
  ConstraintMkIIOptions(DataModelIds::ObserverPriorityEnum priority) : m_priority(priority) {}
  ConstraintMkIIOptions(ConstraintMkIIOptions const& other) = default;
  /// Every field takes the right-hand state; the request is shared.
  ConstraintMkIIOptions& operator=(ConstraintMkIIOptions const& other);
  virtual ~ConstraintMkIIOptions();

  ConstraintType GetConstraintType() const { return m_type.value_or(CT_INTERATTRIBUTE_RESTRICTION); }
  /// 20 while the type is unset or 10, else 24.
  DisableBehaviorEnum GetDisableBehaviorEnum() const;
  AllowOrPreventCapabilityRemovalEnum GetAllowOrPreventCapabilityRemovalEnum() const {
    return m_capabilityRemoval.value_or(CRE_ALLOW_CAPABILITY_REMOVAL);
  }
  DisableBasedOnFeaturePriorityEnum GetDisableBasedOnFeaturePriorityEnum() const {
    return m_disableByPriority.value_or(DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY);
  }
  AllowOrPreventRollbackEnum GetAllowOrPreventRollbackEnum() const { return m_rollback.value_or(RB_ALLOW_ROLLBACK); }
  bool IsCbr() const { return m_cbr == CBR_TRUE; }
  ConstraintDebugEnum GetConstraintDebugEnum() const { return m_debug.value_or(CDBG_CONSTRAINT_DEBUG_NONE); }
  std::uint32_t GetInfoBtnMsgId() const { return m_infoBtnMsgId.value_or(0); }
  /// 26010 for a preference, 26007 for a synchronisation, 26012 otherwise.
  DataModelIds::ObserverPriorityEnum GetPriority() const;
  /// A further share of the request; empty when there is none.
  SharedPtr<IConstraintMsgRequest> GetConstraintMsgRequest() const { return m_request; }

  void SetConstraintType(ConstraintType type) { m_type = type; }
  void SetDisableBehaviorEnum(DisableBehaviorEnum behavior) { m_disableBehavior = behavior; }
  void SetAllowOrPreventCapabilityRemovalEnum(AllowOrPreventCapabilityRemovalEnum removal) {
    m_capabilityRemoval = removal;
  }
  void SetDisableBasedOnFeaturePriorityEnum(DisableBasedOnFeaturePriorityEnum byPriority) {
    m_disableByPriority = byPriority;
  }
  void SetAllowOrPreventRollbackEnum(AllowOrPreventRollbackEnum rollback) { m_rollback = rollback; }
  void SetIsCbr(bool cbr) { m_cbr = cbr ? CBR_TRUE : CBR_FALSE; }
  void SetConstraintDebugEnum(ConstraintDebugEnum debug) { m_debug = debug; }
  void SetInfoBtnMsgId(std::uint32_t id) { m_infoBtnMsgId = id; }
  void SetPriority(DataModelIds::ObserverPriorityEnum priority) { m_priority = priority; }
  void SetConstraintMsgRequest(SharedPtr<IConstraintMsgRequest>& request) { m_request = request; }

  /// Field by field, the right operand wins; a preference or synchronisation never disables.
  ConstraintMkIIOptions operator|(ConstraintMkIIOptions const& right) const;
  /// Fields 1 to 8 agree pairwise and the requests are equal; the priority takes no part.
  bool operator==(ConstraintMkIIOptions const& other) const;
  bool operator<(ConstraintMkIIOptions const& other) const;
  SharedPtr<ConstraintMkIIOptions> Clone() const;
  void Dump(bool, std::uint64_t) const {}

  CXString GetConstraintTypeDumpDisplayString(bool showDefault) const;
  CXString GetDisableBehaviorDumpDisplayString(bool showDefault) const;
  CXString GetAllowOrPreventCapabilityRemovalDumpDisplayString(bool showDefault) const;
  CXString GetDisableBasedOnFeaturePriorityDumpDisplayString(bool showDefault) const;
  CXString GetAllowOrPreventRollbackDumpDisplayString(bool showDefault) const;
  CXString GetIsCbrConstraintDumpDisplayString(bool showDefault) const;
  CXString GetConstraintDebugDumpDisplayString(bool showDefault) const;
  CXString GetConstrInfoBtnMsgResIdDumpDisplayString(bool showDefault) const;
  CXString GetPriorityDumpDisplayString(bool showDefault) const;
  /// The set fields' texts, each followed by ", ".
  CXString GetDumpDisplayString(bool) const;

 private:
  /// Fields 1 to 8 as numbers, for the comparisons.
  std::array<std::optional<std::int64_t>, 8> OrderedFields() const;

  std::optional<ConstraintType> m_type;
  std::optional<DisableBehaviorEnum> m_disableBehavior;
  std::optional<AllowOrPreventCapabilityRemovalEnum> m_capabilityRemoval;
  std::optional<DisableBasedOnFeaturePriorityEnum> m_disableByPriority;
  std::optional<AllowOrPreventRollbackEnum> m_rollback;
  std::optional<IsCBRConstraintEnum> m_cbr;
  std::optional<ConstraintDebugEnum> m_debug;
  std::optional<std::uint32_t> m_infoBtnMsgId;
  SharedPtr<IConstraintMsgRequest> m_request;
  std::optional<DataModelIds::ObserverPriorityEnum> m_priority;
};
