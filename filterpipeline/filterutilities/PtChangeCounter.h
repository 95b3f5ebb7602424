// PtChangeCounter: how often a filter's print-ticket reader was given new tickets; -1 until the
// first time.
#pragma once

#include "tlmwin/types.h"

class PtChangeCounter {
 public:
  void Reset() { m_count = -1; }
  void Increment() { ++m_count; }
  LONG Get() const { return m_count; }
  void Set(LONG count) { m_count = count; }
  bool IsInitialized() const { return m_count != -1; }
  friend bool operator==(PtChangeCounter const& a, PtChangeCounter const& b) { return a.m_count == b.m_count; }

 private:
  LONG m_count = -1;
};
