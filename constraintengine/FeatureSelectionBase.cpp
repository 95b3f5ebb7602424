// FeatureSelectionBase: construction, the shared steps of resolving and testing a statement's
// setting, the base collection of settings and the base priority.
#include "FeatureSelectionBase.h"

#include "ConstraintEngine.h"
#include "FeatureId.h"
#include "IConstraintEngineHost.h"
#include "ListOfValuesItemId.h"
#include "OptionValue.h"
#include "SavedStateSecrets.h"
#include "TextResourceLoader.h"
#include "ValueId.h"

namespace {
// Supplies the steps that statements about a setting have in common: finding the setting in the
// context of a change, reading its value, choosing the comparison and listing the affected
// settings. Lookups go through the engine or its host. The message text and the list element
// setting are built on first need and then kept in the object, so pointers and text can be reused
// between calls.
constexpr LONG kUnspecifiedValue = 5001;
}  // namespace

std::unique_ptr<AttributeValue> MakeUnspecifiedOptionValue() {
  return std::make_unique<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedValue)));
}

CXString GetSettingDisplayString(SettingIdWithContext const& setting) {
  return setting.GetSetting().GetDumpDisplayString(true);
}

// The setting's feature decides, not the value, so even an unspecified value of a secret feature
// is shown as hidden.
CXString GetValueDisplayString(SettingIdWithContext const& setting, AttributeValue const& value) {
  // A passcode or another secret is never put into a sentence or a dump in the clear.
  if (SavedStateSecrets::IsSecretFeature(setting.GetSetting().GetValueForChecksum())) return CXString(u"(hidden)");
  return value.GetDumpDisplayString(true);
}

FeatureSelectionBase::FeatureSelectionBase(FeatureIdWithContext const& setting, OperatorComparisonEnum comparison,
                                           CXString const& messageText,
                                           std::unique_ptr<AttributeValue> preferredAlternateValue,
                                           ULONG messageTextId)
    : m_setting(setting),
      m_eComparison(comparison),
      m_sMessageText(messageText),
      m_ulMessageTextId(messageTextId),
      m_preferredAlternateValue(std::move(preferredAlternateValue)) {}

// The list element setting is left out on purpose of ownership: a copy starts without one and
// builds its own when settings are collected, so its pointers refer to its own storage.
FeatureSelectionBase::FeatureSelectionBase(FeatureSelectionBase const& other)
    : DriverStateResult(other),
      m_setting(other.m_setting),
      m_eComparison(other.m_eComparison),
      m_sMessageText(other.m_sMessageText),
      m_ulMessageTextId(other.m_ulMessageTextId),
      m_preferredAlternateValue(other.m_preferredAlternateValue ? other.m_preferredAlternateValue->Clone() : nullptr) {}

// The wordings carry their own spaces, so name, wording and value can be joined directly: "X", "
// is set to " and "Y" give "X is set to Y".
CXString FeatureSelectionBase::GetComparisonWording(LONG comparison) {
  switch (comparison) {
    case OPERATOR_EQUAL: return CXString(u" is set to ");
    case OPERATOR_NOT_EQUAL: return CXString(u" is not set to ");
    case OPERATOR_LESS_OR_EQUAL: return CXString(u" is smaller or equal to ");
    case OPERATOR_LESS: return CXString(u" is smaller than ");
    case OPERATOR_GREATER_OR_EQUAL: return CXString(u" is greater or equal to ");
    case OPERATOR_GREATER: return CXString(u" is greater than ");
    default: return CXString();
  }
}

// The host fills in skip during the lookup; the setting stays null when none is found, which
// callers must check.
FeatureSelectionBase::Resolved FeatureSelectionBase::Resolve(ConstraintEngine& engine,
                                                             SettingIdWithContext const& changed,
                                                             FeatureIdWithContext const& statement) {
  Resolved resolved;
  resolved.setting =
      engine.GetConstraintEngineHost()->FindFeatureInEnclosingContext(changed, statement, resolved.skip, false);
  return resolved;
}

// A missing setting does not count as outside, so callers go on to handle null themselves.
bool FeatureSelectionBase::IsOutsideRestrictions(ConstraintEngine& engine, SettingIdWithContext const* setting) {
  if (setting == nullptr) return false;
  IConstraintEngineHost& host = *engine.GetConstraintEngineHost();
  return host.AreFeatureRestrictionsActive() && !host.IsFeatureWithinRestrictions(*setting);
}

// Never returns null: a missing setting and a host without a value both give the unspecified
// value, which lets callers compare without a check.
std::unique_ptr<AttributeValue> FeatureSelectionBase::CurrentValue(ConstraintEngine& engine,
                                                                   SettingIdWithContext const* setting) {
  std::unique_ptr<AttributeValue> value;
  if (setting != nullptr) value = engine.GetConstraintEngineHost()->GetCurrentValue(*setting);
  return value ? std::move(value) : MakeUnspecifiedOptionValue();
}

IDriverStateResult::OperatorComparisonEnum FeatureSelectionBase::ComparisonFor(bool makeTrue) const {
  return makeTrue ? m_eComparison : ConstraintEngine::NegateComparison(m_eComparison);
}

void FeatureSelectionBase::AppendListElement(FeatureIdWithContext const& setting,
                                             std::unique_ptr<FeatureIdWithContext>& element,
                                             std::vector<SettingIdWithContext const*>& settings) {
  // The wildcard feature pushed onto the setting makes the result stand for the list's elements
  // rather than the list itself.
  FeatureIdWithContext wanted(setting);
  wanted.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kWildcardFeature)));
  // Rebuilding frees the previous object and would invalidate pointers already handed out, so an
  // equal element is kept.
  if (!element || !element->IsEqual(wanted)) element = std::make_unique<FeatureIdWithContext>(wanted);
  // Compares addresses, not contents; an equal setting stored elsewhere does not prevent the
  // append.
  for (SettingIdWithContext const* appended : settings) {
    if (appended == element.get()) return;  // appended already in this call
  }
  settings.push_back(element.get());
}

void FeatureSelectionBase::CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) {
  // The list receives pointers into this object, so it must not be used after the object is gone.
  settings.push_back(&m_setting);
  if (m_setting.GetFeatureId().GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
    AppendListElement(m_setting, m_listElementSetting, settings);
  }
}

// The direction is ignored: making the statement true or false has the same priority.
LONG FeatureSelectionBase::GetPriority(ConstraintEngine& engine, bool, SettingIdWithContext const& changed) {
  return engine.GetTranslatedSettingRank(m_setting, changed);
}

CXString FeatureSelectionBase::MessageText() const {
  // Empty text means "not filled yet". Text given at construction wins, then a nonzero text id,
  // then the composed sentence. If the chosen source gives an empty string, the next call tries
  // again.
  if (m_sMessageText.IsEmpty()) {
    m_sMessageText = m_ulMessageTextId != 0 ? TextResourceLoader::LoadStringW(m_ulMessageTextId) : ComposeMessageText();
  }
  return m_sMessageText;
}
