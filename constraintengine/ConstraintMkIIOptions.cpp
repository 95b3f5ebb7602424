// ConstraintMkIIOptions: defaults, merging, comparison and display of constraint options.
#include "ConstraintMkIIOptions.h"

#include <utility>

#include "IConstraintMsgRequest.h"
#include "TalmoUtilities.h"

namespace {

// Handles options whose fields may each be unset, and keeps "unset" apart from "set to the default
// value". Merging, comparing and dumping read the raw fields, while the getters fill in defaults.
// Merging goes through RightWins, the comparisons through OrderedFields plus the message request,
// and the dump methods look names up in the tables below. Copies and clones share the request
// object, so a change made to it is seen by each holder.
struct EnumName {
  LONG value;
  WCHAR const* name;
};

// The numbers in these tables repeat the enum values of the header and must be kept in step with
// them. A value without a row is displayed as empty text.
constexpr EnumName kTypeNames[] = {{10, u"CT_INTERATTRIBUTE_RESTRICTION"},
                                   {11, u"CT_INTERATTRIBUTE_PREFERENCE"},
                                   {12, u"CT_INTERATTRIBUTE_SYNCHRONIZATION"}};
constexpr EnumName kDisableNames[] = {{20, u"DBE_DISABLE_VALUES_ONLY"},
                                      {21, u"DBE_DISABLE_CONTROLS"},
                                      {22, u"DBE_DISABLE_CONTROLS_AND_HIDE"},
                                      {23, u"DBE_DISABLE_CONTROLS_AND_CLEAR"},
                                      {24, u"DBE_DISABLE_NOTHING"}};
constexpr EnumName kRemovalNames[] = {{30, u"CRE_ALLOW_CAPABILITY_REMOVAL"}, {31, u"CRE_PREVENT_CAPABILITY_REMOVAL"}};
constexpr EnumName kByPriorityNames[] = {{40, u"DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY"},
                                         {41, u"DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY"}};
constexpr EnumName kRollbackNames[] = {{50, u"RB_ALLOW_ROLLBACK"}, {51, u"RB_PREVENT_ROLLBACK"}};
constexpr EnumName kCbrNames[] = {{60, u"CBR_FALSE"}, {61, u"CBR_TRUE"}};
constexpr EnumName kDebugNames[] = {{70, u"CDBG_CONSTRAINT_DEBUG_NONE"},
                                    {71, u"CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE"},
                                    {72, u"CDBG_CONSTRAINT_DEBUG_TEST"}};
// 26010, the preference default, and the host's own priorities have no display name.
constexpr EnumName kPriorityNames[] = {{26001, u"OBSERVER_PRIORITY_LISTOFVALUES_FILTERING"},
                                       {26002, u"OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC"},
                                       {26003, u"OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC"},
                                       {26004, u"OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT"},
                                       {26006, u"OBSERVER_PRIORITY_FEATURE_SYNC_HIGH"},
                                       {26007, u"OBSERVER_PRIORITY_FEATURE_SYNC"},
                                       {26008, u"OBSERVER_PRIORITY_FEATURE_SYNC_LOW"},
                                       {26011, u"OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED"},
                                       {26012, u"OBSERVER_PRIORITY_CONSTRAINTS"},
                                       {26013, u"OBSERVER_PRIORITY_CONSTRAINTS_LOW"},
                                       {26014, u"OBSERVER_PRIORITY_CONSTRAINTS_DELAY_COLLECTIONS_ON_IMPORT"},
                                       {26016, u"OBSERVER_PRIORITY_PRIVILEGED"},
                                       {26018, u"OBSERVER_PRIORITY_DELAYED"},
                                       {26020, u"OBSERVER_PRIORITY_FEATURE_READ_ONLY"}};

// A linear search over a table whose size is deduced from the array. For the type names, 11 finds
// the preference name and 13 would give an empty string.
template <std::size_t N>
CXString NameOf(EnumName const (&names)[N], LONG value) {
  for (EnumName const& entry : names) {
    if (entry.value == value) return CXString(entry.name);
  }
  return CXString();
}

// The field's name when set; the fixed marked default when unset and asked for; else empty.
template <class E, std::size_t N>
CXString FieldText(std::optional<E> const& field, EnumName const (&names)[N], bool showDefault,
                   WCHAR const* markedDefault) {
  // A set field is shown without the asterisk even when it equals the default: type 10 gives the
  // plain restriction name, an unset type the one starting with "*".
  if (field) return NameOf(names, static_cast<LONG>(*field));
  return showDefault ? CXString(markedDefault) : CXString();
}

// Requests compare only when both exist: a missing one equals only a missing one and orders first.
bool RequestsEqual(SharedPtr<IConstraintMsgRequest> const& left, SharedPtr<IConstraintMsgRequest> const& right) {
  if (!left.Get() || !right.Get()) return !left.Get() && !right.Get();
  return left->IsEqual(*right.Get());
}

// The right side is tested first so that two missing requests give false; with the tests swapped,
// each would order before the other.
bool RequestLess(SharedPtr<IConstraintMsgRequest> const& left, SharedPtr<IConstraintMsgRequest> const& right) {
  if (!right.Get()) return false;
  if (!left.Get()) return true;
  return left->LessThan(*right.Get());
}

// An unset right operand keeps the left value, so a merge can set or replace a field but never
// return it to unset.
template <class T>
std::optional<T> RightWins(std::optional<T> const& left, std::optional<T> const& right) {
  return right ? right : left;
}

}  // namespace

// Both extra fields are stored as if set by hand, so they take part in merges. RB_ALLOW_ROLLBACK
// merged with a synchronisation on its right ends at 51, the reverse order at 50.
// SetConstraintType does not add them.
ConstraintMkIIOptions::ConstraintMkIIOptions(ConstraintType type) : m_type(type) {
  if (type == CT_INTERATTRIBUTE_SYNCHRONIZATION) {
    m_disableBehavior = DBE_DISABLE_NOTHING;
    m_rollback = RB_PREVENT_ROLLBACK;
  }
}

ConstraintMkIIOptions::~ConstraintMkIIOptions() = default;

// Unset fields are copied as well: a value held here is lost when the other side has none, unlike
// in operator|.
ConstraintMkIIOptions& ConstraintMkIIOptions::operator=(ConstraintMkIIOptions const& other) {
  if (this == &other) return *this;
  m_type = other.m_type;
  m_disableBehavior = other.m_disableBehavior;
  m_capabilityRemoval = other.m_capabilityRemoval;
  m_disableByPriority = other.m_disableByPriority;
  m_rollback = other.m_rollback;
  m_cbr = other.m_cbr;
  m_debug = other.m_debug;
  m_infoBtnMsgId = other.m_infoBtnMsgId;
  m_priority = other.m_priority;
  m_request = other.m_request;
  return *this;
}

// An explicit value wins whatever the type is. A preference given 21 through the setter returns 21
// here; only a merge turns it into 24.
ConstraintMkIIOptions::DisableBehaviorEnum ConstraintMkIIOptions::GetDisableBehaviorEnum() const {
  if (m_disableBehavior) return *m_disableBehavior;
  return (!m_type || *m_type == CT_INTERATTRIBUTE_RESTRICTION) ? DBE_DISABLE_VALUES_ONLY : DBE_DISABLE_NOTHING;
}

// An explicit priority wins. An unset type counts as a restriction and so reaches the default
// branch.
DataModelIds::ObserverPriorityEnum ConstraintMkIIOptions::GetPriority() const {
  if (m_priority) return *m_priority;
  switch (GetConstraintType()) {
    case CT_INTERATTRIBUTE_PREFERENCE:
      return DataModelIds::OBSERVER_PRIORITY_RESERVED_26010;
    case CT_INTERATTRIBUTE_SYNCHRONIZATION:
      return DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC;
    default:
      return DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS;
  }
}

// The result starts with all fields unset, and neither operand is changed.
ConstraintMkIIOptions ConstraintMkIIOptions::operator|(ConstraintMkIIOptions const& right) const {
  ConstraintMkIIOptions merged;
  // The type has to be merged before the disable behaviour is checked, since that check reads the
  // merged type and not that of one operand.
  merged.m_type = RightWins(m_type, right.m_type);
  merged.m_disableBehavior = RightWins(m_disableBehavior, right.m_disableBehavior);
  // Only a restriction keeps a disabling behaviour that was asked for.
  if (merged.m_disableBehavior && merged.m_type && *merged.m_type != CT_INTERATTRIBUTE_RESTRICTION &&
      *merged.m_disableBehavior != DBE_DISABLE_NOTHING) {
    // A preference merged with behaviour 21 ends at 24. While the merged type is unset, 21 is
    // kept, and a later merge that brings in type 11 changes it. An unset behaviour stays unset.
    merged.m_disableBehavior = DBE_DISABLE_NOTHING;
  }
  merged.m_capabilityRemoval = RightWins(m_capabilityRemoval, right.m_capabilityRemoval);
  merged.m_disableByPriority = RightWins(m_disableByPriority, right.m_disableByPriority);
  merged.m_rollback = RightWins(m_rollback, right.m_rollback);
  merged.m_cbr = RightWins(m_cbr, right.m_cbr);
  merged.m_debug = RightWins(m_debug, right.m_debug);
  merged.m_infoBtnMsgId = RightWins(m_infoBtnMsgId, right.m_infoBtnMsgId);
  merged.m_priority = RightWins(m_priority, right.m_priority);
  // The request is a pointer and not an optional, so null plays the part of unset.
  merged.m_request = right.m_request.Get() ? right.m_request : m_request;
  return merged;
}

// Unset stays nullopt and differs from a stored 0, which matters for the message id. The 64-bit
// type holds the enum values and the full unsigned range of the id without a change of sign.
std::array<std::optional<std::int64_t>, 8> ConstraintMkIIOptions::OrderedFields() const {
  auto number = [](auto const& field) -> std::optional<std::int64_t> {
    if (!field) return std::nullopt;
    return static_cast<std::int64_t>(*field);
  };
  return {number(m_type),      number(m_disableBehavior), number(m_capabilityRemoval), number(m_disableByPriority),
          number(m_rollback),  number(m_cbr),             number(m_debug),             number(m_infoBtnMsgId)};
}

// Compares what was set, not what the getters return: an unset type and an explicit 10 are unequal
// although both act as a restriction.
bool ConstraintMkIIOptions::operator==(ConstraintMkIIOptions const& other) const {
  if (this == &other) return true;
  if (OrderedFields() != other.OrderedFields()) return false;
  return RequestsEqual(m_request, other.m_request);
}

// Not a field-by-field dictionary order. Each field set on the left must be set and strictly
// greater on the right, otherwise the answer is false; equal fields therefore give false. When all
// pass, the requests decide.
bool ConstraintMkIIOptions::operator<(ConstraintMkIIOptions const& other) const {
  if (this == &other) return false;
  auto const left = OrderedFields();
  auto const right = other.OrderedFields();
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (!left[i]) continue;  // an unset left field is passed over
    if (!right[i] || !(*left[i] < *right[i])) return false;
  }
  return RequestLess(m_request, other.m_request);
}

// Copies the fields into a new object, so setters on the clone leave this one alone; the request
// object stays common to both. The method is not virtual and creates exactly this class.
SharedPtr<ConstraintMkIIOptions> ConstraintMkIIOptions::Clone() const {
  return SharedPtr<ConstraintMkIIOptions>(new ConstraintMkIIOptions(*this));
}

CXString ConstraintMkIIOptions::GetConstraintTypeDumpDisplayString(bool showDefault) const {
  return FieldText(m_type, kTypeNames, showDefault, u"*CT_INTERATTRIBUTE_RESTRICTION");
}
// The marked text does not depend on the type: an unset behaviour shows DBE_DISABLE_VALUES_ONLY
// here, while the getter returns 24 for a preference.
CXString ConstraintMkIIOptions::GetDisableBehaviorDumpDisplayString(bool showDefault) const {
  return FieldText(m_disableBehavior, kDisableNames, showDefault, u"*DBE_DISABLE_VALUES_ONLY");
}
CXString ConstraintMkIIOptions::GetAllowOrPreventCapabilityRemovalDumpDisplayString(bool showDefault) const {
  return FieldText(m_capabilityRemoval, kRemovalNames, showDefault, u"*CRE_ALLOW_CAPABILITY_REMOVAL");
}
CXString ConstraintMkIIOptions::GetDisableBasedOnFeaturePriorityDumpDisplayString(bool showDefault) const {
  return FieldText(m_disableByPriority, kByPriorityNames, showDefault, u"*DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY");
}
CXString ConstraintMkIIOptions::GetAllowOrPreventRollbackDumpDisplayString(bool showDefault) const {
  return FieldText(m_rollback, kRollbackNames, showDefault, u"*RB_ALLOW_ROLLBACK");
}
CXString ConstraintMkIIOptions::GetIsCbrConstraintDumpDisplayString(bool showDefault) const {
  return FieldText(m_cbr, kCbrNames, showDefault, u"*CBR_FALSE");
}
CXString ConstraintMkIIOptions::GetConstraintDebugDumpDisplayString(bool showDefault) const {
  return FieldText(m_debug, kDebugNames, showDefault, u"*CDBG_CONSTRAINT_DEBUG_NONE");
}
// An unset id shown as default reads "InfoBtnMsgResId: 0" without an asterisk, the same text as an
// id explicitly set to 0.
CXString ConstraintMkIIOptions::GetConstrInfoBtnMsgResIdDumpDisplayString(bool showDefault) const {
  if (!m_infoBtnMsgId && !showDefault) return CXString();
  return TalmoUtilities::SafeFormatString(u"InfoBtnMsgResId: %u", static_cast<unsigned>(m_infoBtnMsgId.value_or(0)));
}
// A set priority without a table row, such as 26010, gives the same empty text as an unset one
// with showDefault off.
CXString ConstraintMkIIOptions::GetPriorityDumpDisplayString(bool showDefault) const {
  return FieldText(m_priority, kPriorityNames, showDefault, u"*OBSERVER_PRIORITY_CONSTRAINTS");
}

// The argument is ignored, and the message request does not appear in the text. Type 11 with
// rollback 51 gives "CT_INTERATTRIBUTE_PREFERENCE, RB_PREVENT_ROLLBACK, " with the last separator
// left in place.
CXString ConstraintMkIIOptions::GetDumpDisplayString(bool) const {
  CXString text;
  // Whether the field is set is passed separately because its text can be empty: a priority of
  // 26010 still adds its ", ".
  auto add = [&text](bool set, CXString const& field) {
    if (!set) return;
    text += field;
    text += u", ";
  };
  add(m_type.has_value(), GetConstraintTypeDumpDisplayString(false));
  add(m_disableBehavior.has_value(), GetDisableBehaviorDumpDisplayString(false));
  add(m_capabilityRemoval.has_value(), GetAllowOrPreventCapabilityRemovalDumpDisplayString(false));
  add(m_disableByPriority.has_value(), GetDisableBasedOnFeaturePriorityDumpDisplayString(false));
  add(m_rollback.has_value(), GetAllowOrPreventRollbackDumpDisplayString(false));
  add(m_cbr.has_value(), GetIsCbrConstraintDumpDisplayString(false));
  add(m_debug.has_value(), GetConstraintDebugDumpDisplayString(false));
  add(m_infoBtnMsgId.has_value(), GetConstrInfoBtnMsgResIdDumpDisplayString(false));
  add(m_priority.has_value(), GetPriorityDumpDisplayString(false));
  return text;
}
