// Transactor: the change bracket and its nesting depth.
#include "Transactor.h"

Transactor::~Transactor() = default;

void Transactor::BeginChange() { ++m_uiChangeDepth; }

void Transactor::EndChange() {
  if (m_uiChangeDepth > 0) --m_uiChangeDepth;
}
