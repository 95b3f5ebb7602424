// OptionWithState: one option value of a capability view with what the constraints make of it.
#pragma once

#include "CXString.h"
#include "InterpretedState.h"
#include "ValueId.h"

class OptionWithState {
 public:
  OptionWithState(ValueId const& value, InterpretedState const& state) : m_value(value), m_state(state) {}
  OptionWithState(OptionWithState const& other) = default;
  OptionWithState& operator=(OptionWithState const& other) = default;
  virtual ~OptionWithState() = default;

  ValueId const& GetValueId() const { return m_value; }
  InterpretedState const& GetInterpretedState() const { return m_state; }
  /// The display string of the value's dictionary entry.
  CXString const& GetOptionDisplayString() const;
  virtual void Dump() const {}

 private:
  ValueId m_value;
  InterpretedState m_state;
};
