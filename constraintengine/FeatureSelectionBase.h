// FeatureSelectionBase: what a feature selection and a feature-selection relation share: the
// setting the statement is about, its comparison, its sentence and preferred alternate value, and
// the steps both take to find the setting in the context of a change.
#pragma once

#include <memory>

#include "AttributeValue.h"
#include "DriverStateResult.h"

class IConstraintEngineHost;

class FeatureSelectionBase : public DriverStateResult {
 public:
  FeatureSelectionBase(FeatureIdWithContext const& setting, OperatorComparisonEnum comparison,
                       CXString const& messageText, std::unique_ptr<AttributeValue> preferredAlternateValue,
                       ULONG messageTextId);
  FeatureSelectionBase(FeatureSelectionBase const& other);
  FeatureSelectionBase& operator=(FeatureSelectionBase const&) = delete;

  void AddDriverStateResult(std::unique_ptr<IDriverStateResult>&) override {}
  bool IsFeatureRelation() const override { return false; }
  void ReservedOperation() override {}
  void CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) override;
  LONG GetPriority(ConstraintEngine& engine, bool makeTrue, SettingIdWithContext const& changed) override;

  FeatureIdWithContext const& GetSetting() const { return m_setting; }
  OperatorComparisonEnum GetComparison() const { return m_eComparison; }
  AttributeValue const* GetPreferredAlternateValue() const { return m_preferredAlternateValue.get(); }
  ULONG GetMessageTextId() const { return m_ulMessageTextId; }
  /// The wording of a comparison in messages (" is set to " ...); empty for an unknown one.
  static CXString GetComparisonWording(LONG comparison);

 protected:
  /// The statement's setting expressed in the changed setting's context: a setting or none.
  struct Resolved {
    std::unique_ptr<FeatureIdWithContext> setting;
    bool skip = false;
  };
  static Resolved Resolve(ConstraintEngine& engine, SettingIdWithContext const& changed,
                          FeatureIdWithContext const& statement);
  /// A resolved setting outside the host's feature restrictions.
  static bool IsOutsideRestrictions(ConstraintEngine& engine, SettingIdWithContext const* setting);
  /// The host's value of the setting; the unspecified option value when there is none.
  static std::unique_ptr<AttributeValue> CurrentValue(ConstraintEngine& engine, SettingIdWithContext const* setting);
  /// The comparison to reach for the direction: this one, or its opposite.
  OperatorComparisonEnum ComparisonFor(bool makeTrue) const;
  /// Appends the element setting of a list of collections, built once into storage this result
  /// owns, so that a pointer appended earlier in the same call stays valid.
  static void AppendListElement(FeatureIdWithContext const& setting, std::unique_ptr<FeatureIdWithContext>& element,
                                std::vector<SettingIdWithContext const*>& settings);
  /// The sentence, filled on first use from the text id or else composed.
  CXString MessageText() const;
  virtual CXString ComposeMessageText() const = 0;

  FeatureIdWithContext m_setting;
  OperatorComparisonEnum m_eComparison;
  mutable CXString m_sMessageText;
  ULONG m_ulMessageTextId;
  std::unique_ptr<AttributeValue> m_preferredAlternateValue;
  std::unique_ptr<FeatureIdWithContext> m_listElementSetting;
};

/// The unspecified option value (5001).
std::unique_ptr<AttributeValue> MakeUnspecifiedOptionValue();
/// A setting's name in messages and dumps.
CXString GetSettingDisplayString(SettingIdWithContext const& setting);
/// A value's text in messages and dumps; a secret feature's value shows as "(hidden)".
CXString GetValueDisplayString(SettingIdWithContext const& setting, AttributeValue const& value);
