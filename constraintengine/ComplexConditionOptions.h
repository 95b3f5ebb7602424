// ComplexConditionOptions: which parts of a complex condition the engine changes when it must
// rectify it. The one field is optional, held in a shared holder.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "SharedPtr.h"

class ComplexConditionOptions {
 public:
  enum ChangePreferenceEnum : LONG { CHANGE_LOWEST_PRIORITY = 0, CHANGE_ALL = 1 };

  ComplexConditionOptions() = default;
  ComplexConditionOptions(ChangePreferenceEnum preference);  // NOLINT: one-field options convert implicitly
  ComplexConditionOptions(ComplexConditionOptions const& other) = default;
  ComplexConditionOptions& operator=(ComplexConditionOptions const& other) = default;
  virtual ~ComplexConditionOptions();

  ChangePreferenceEnum GetChangePreferenceEnum() const {
    return m_preference.Get() ? *m_preference.Get() : CHANGE_LOWEST_PRIORITY;
  }
  /// The held value; null when unset.
  ChangePreferenceEnum const* GetChangePreferencePtr() const { return m_preference.Get(); }

  /// Both unset, or both set to the same value.
  bool operator==(ComplexConditionOptions const& other) const;
  /// Never orders.
  bool operator<(ComplexConditionOptions const&) const { return false; }
  /// Empty when unset and not asked for; else the preference, marked " (Implicit)" when unset.
  CXString GetDumpDisplayString(bool showUnset) const;
  void Dump(bool, std::uint64_t) const {}

 private:
  SharedPtr<ChangePreferenceEnum const> m_preference;
};
