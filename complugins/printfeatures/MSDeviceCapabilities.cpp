// The device capabilities' preparation and answers: every index keeps the base driver's answer.
#include "MSDeviceCapabilities.h"

void MSDeviceCapabilities::PrepareForPrinter(HANDLE printer, IPrintOemDriverUI*, bool, bool, int,
                                             int workflowType, ProductData* product, bool) {
  if (printer != m_printer) DropStoredAnswers();
  m_printer = printer;
  m_product = product;
  m_workflowType = workflowType;
  m_prepared = true;
}

void MSDeviceCapabilities::DropStoredAnswers() {
  m_prepared = false;
  m_published = false;
}

bool MSDeviceCapabilities::GetDeviceCapability(WORD, PVOID, DWORD&) { return false; }
