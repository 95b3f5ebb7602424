// CForms: enumerating the spooler's forms into a sorted copy, the lookups and the form changes.
#include "CForms.h"

#include <algorithm>
#include <cstring>

#include "tlmwin/errors.h"

namespace {

constexpr int kNameCapacity = 64;

// Ordinal order of the UTF-16 code units, as the name lookups compare.
int CompareNames(WCHAR const* a, WCHAR const* b) {
  for (;; ++a, ++b) {
    if (*a != *b || *a == 0) return static_cast<int>(*a) - static_cast<int>(*b);
  }
}

// The form of the sorted array for which `order` is zero (negative: the form sorts before the one
// sought), by binary search; null when there is none.
template <typename Form, typename Order>
Form* FindSorted(Form* forms, int count, Order order) {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int result = order(forms[middle]);
    if (result == 0) return &forms[middle];
    if (result < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return nullptr;
}

}  // namespace

CForms::CForms()
    : m_pForms(nullptr), m_formCount(0), m_sortedByName(false), m_sortedByIndex(false), m_lastError(0) {}

CForms::CForms(HANDLE printer, bool enumerateNow)
    : m_pForms(nullptr),
      m_printer(printer),
      m_formCount(0),
      m_sortedByName(false),
      m_sortedByIndex(false),
      m_lastError(0) {
  if (enumerateNow) EnumPrinterForms(printer);
}

CForms::CForms(CXString const& printerName, bool enumerateNow)
    : m_pForms(nullptr), m_formCount(0), m_sortedByName(false), m_sortedByIndex(false), m_lastError(0) {
  if (m_printer.TryToCreateHandle(printerName, nullptr) == INVALID_HANDLE_VALUE) return;
  if (enumerateNow) EnumPrinterForms();
}

CForms::~CForms() = default;

HANDLE CForms::PrinterHandle() { return m_printer.GetPrinterHandle(false); }

void CForms::CleanUp() {
  m_pForms = nullptr;
  m_storage.clear();
  m_formCount = 0;
  m_sortedByName = false;
  m_sortedByIndex = false;
}

WORD CForms::EnumPrinterForms(HANDLE printer) {
  CleanUp();
  if (!Printer::IsValidHandle(printer)) return 0;

  std::vector<BYTE> buffer;
  DWORD needed = 0;
  DWORD returned = 0;
  BOOL ok = ::EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
  if (needed > 0) {
    buffer.assign(needed, 0);
    ok = ::EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned);
  }
  if (!ok || returned == 0 || buffer.size() < static_cast<size_t>(returned) * sizeof(FORM_INFO_1W)) {
    CleanUp();
    return 0;
  }

  // The count is kept in 16 bits; a larger database is cut to what it can count.
  m_formCount = static_cast<WORD>(std::min<DWORD>(returned, 0xFFFFu));
  m_storage.assign(static_cast<size_t>(m_formCount) * sizeof(_TLM_FORM_INFO), 0);
  m_pForms = reinterpret_cast<_TLM_FORM_INFO*>(m_storage.data());
  auto const* forms = reinterpret_cast<FORM_INFO_1W const*>(buffer.data());
  for (WORD i = 0; i < m_formCount; ++i) {
    _TLM_FORM_INFO& entry = m_pForms[i];
    entry.index = static_cast<WORD>(i + 1);
    entry.flags = forms[i].Flags;
    if (forms[i].pName) {
      int length = 0;
      while (length < kNameCapacity - 1 && forms[i].pName[length]) ++length;
      std::memcpy(entry.name, forms[i].pName, static_cast<size_t>(length) * sizeof(WCHAR));
    }
    entry.size = forms[i].Size;
    entry.imageableArea = forms[i].ImageableArea;
  }
  m_sortedByIndex = true;
  m_sortedByName = false;
  return m_formCount;
}

WORD CForms::EnumPrinterForms() { return EnumPrinterForms(PrinterHandle()); }

WORD CForms::GetNumForms() const { return m_formCount; }

DWORD CForms::GetPrinterFormsDBSize() const { return static_cast<DWORD>(m_storage.size()); }

void CForms::SortByName() {
  if (m_sortedByName) return;
  std::sort(m_pForms, m_pForms + m_formCount, [](_TLM_FORM_INFO const& a, _TLM_FORM_INFO const& b) {
    return CompareNames(a.name, b.name) < 0;
  });
  m_sortedByName = true;
  m_sortedByIndex = false;
}

void CForms::SortByIndex() {
  if (m_sortedByIndex) return;
  std::sort(m_pForms, m_pForms + m_formCount,
            [](_TLM_FORM_INFO const& a, _TLM_FORM_INFO const& b) { return a.index < b.index; });
  m_sortedByIndex = true;
  m_sortedByName = false;
}

CForms::_TLM_FORM_INFO const* CForms::GetFormW(CXString const& formName) {
  if (m_formCount == 0) return nullptr;
  SortByName();
  return FindSorted(m_pForms, m_formCount,
                    [&](_TLM_FORM_INFO const& form) { return CompareNames(form.name, formName); });
}

CForms::_TLM_FORM_INFO const* CForms::GetFormW(WORD index) {
  if (m_formCount == 0) return nullptr;
  SortByIndex();
  return FindSorted(m_pForms, m_formCount,
                    [&](_TLM_FORM_INFO const& form) { return static_cast<int>(form.index) - static_cast<int>(index); });
}

bool CForms::DoesFormExist(HANDLE printer, CXString const& formName) {
  if (m_formCount == 0) EnumPrinterForms(printer);
  return GetFormW(formName) != nullptr;
}

bool CForms::DoesFormExist(CXString const& formName) { return DoesFormExist(PrinterHandle(), formName); }

bool CForms::AddFormW(HANDLE printer, FORM_INFO_1W* form) {
  if (::AddFormW(printer, 1, reinterpret_cast<LPBYTE>(form))) return true;
  m_lastError = ::GetLastError();
  return false;
}

bool CForms::AddFormW(FORM_INFO_1W* form) { return AddFormW(PrinterHandle(), form); }

bool CForms::SetFormW(HANDLE printer, CXString const& formName, FORM_INFO_1W* form) {
  if (::SetFormW(printer, const_cast<LPWSTR>(static_cast<LPCWSTR>(formName)), 1, reinterpret_cast<LPBYTE>(form)))
    return true;
  m_lastError = ::GetLastError();
  return false;
}

bool CForms::SetFormW(HANDLE printer, FORM_INFO_1W* form) {
  if (!form) {
    m_lastError = ERROR_INVALID_PARAMETER;
    return false;
  }
  return SetFormW(printer, CXString(form->pName), form);
}

bool CForms::SetFormW(FORM_INFO_1W* form) { return SetFormW(PrinterHandle(), form); }
