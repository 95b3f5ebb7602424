// PageSize: the handle's getters read its entry; its setters change the entry through the
// dictionary.
#include "PageSize.h"

#include "PageSizeDictionary.h"
#include "PageSizeDictionaryEntry.h"
#include "TalmoUtilities.h"

// Reads and changes one paper size through a pair of pointers, the dictionary and its entry.
// Getters forward to the entry and need a valid handle, because they follow the pointer unchecked.
// Setters never write to the entry themselves: they hand it to the dictionary and keep the entry
// it answers. Comparison and the dump text also accept an empty handle.
ValueId PageSize::GetValueId() const { return m_pEntry->GetValueId(); }
Dimension const& PageSize::GetWidth() const { return m_pEntry->GetWidth(); }
Dimension const& PageSize::GetLength() const { return m_pEntry->GetLength(); }
ValueId PageSize::GetDisplayUnits() const { return m_pEntry->GetDisplayUnits(); }
LONG PageSize::GetMsId() const { return m_pEntry->GetMsId(); }
CXString const& PageSize::GetMsFormName() const { return m_pEntry->GetMsFormName(); }
CXString const& PageSize::GetMsPageMediaSizeOptionName() const { return m_pEntry->GetMsPageMediaSizeOptionName(); }
bool PageSize::IsPredefinedMsOptionName() const { return m_pEntry->IsPredefinedMsOptionName(); }
DataModelIds::PageSizeTypeEnum PageSize::GetType() const { return m_pEntry->GetType(); }
CXString const& PageSize::GetDefaultDisplayString() const { return m_pEntry->GetDefaultDisplayString(); }
CXString const& PageSize::GetAdobeNameString() const { return m_pEntry->GetAdobeNameString(); }

// The first non-empty text wins. A dictionary built with a string loader stores the loader's name
// as the override text, so for such a size a Windows form name shows only where that text is
// empty.
CXString const& PageSize::GetDisplayString() const {
  if (!m_pEntry->GetOverrideDisplayString().IsEmpty()) return m_pEntry->GetOverrideDisplayString();
  if (!m_pEntry->GetMsFormName().IsEmpty()) return m_pEntry->GetMsFormName();
  return m_pEntry->GetDefaultDisplayString();
}

void PageSize::GetMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const {
  Dimension margins[4];
  m_pEntry->GetMargins(margins[0], margins[1], margins[2], margins[3]);
  Dimension defaults[4];
  m_pDictionary->GetDefaultMargins(defaults[0], defaults[1], defaults[2], defaults[3]);
  Dimension const& initial = m_pDictionary->GetInitialMarginValue();
  // Each side is replaced on its own. With an initial value of 1, margins 1, 4000, 1, 4000 and
  // defaults of 5000 read as 5000, 4000, 5000, 4000.
  for (int i = 0; i < 4; ++i)
    if (margins[i] == initial) margins[i] = defaults[i];
  margin1 = margins[0];
  margin2 = margins[1];
  margin3 = margins[2];
  margin4 = margins[3];
}

void PageSize::SetDimensions(Dimension const& width, Dimension const& length) {
  m_pEntry = &m_pDictionary->SetDimensions(*m_pEntry, width, length);
}
void PageSize::SetDisplayUnits(ValueId const& units) { m_pEntry = &m_pDictionary->SetDisplayUnits(*m_pEntry, units); }
void PageSize::SetOverrideDisplayString(CXString const& text) {
  m_pEntry = &m_pDictionary->SetOverrideDisplayString(*m_pEntry, text);
}
void PageSize::SetMsId(LONG msId) { m_pEntry = &m_pDictionary->SetMsId(*m_pEntry, msId); }
void PageSize::SetMsFormName(CXString const& name) { m_pEntry = &m_pDictionary->SetMsFormName(*m_pEntry, name); }
// Passing the dictionary's initial margin value for a side makes GetMargins read the default there
// again.
void PageSize::SetMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                          Dimension const& margin4) {
  m_pEntry = &m_pDictionary->SetMargins(*m_pEntry, margin1, margin2, margin3, margin4);
}
void PageSize::SetType(DataModelIds::PageSizeTypeEnum type) {
  m_pEntry = &m_pDictionary->SetPageSizeType(*m_pEntry, type);
}

bool PageSize::operator==(PageSize const& other) const {
  if (m_pEntry == other.m_pEntry) return true;
  if (!m_pEntry || !other.m_pEntry) return false;
  // Handles of two different dictionaries are equal when their entries have the same value.
  return m_pEntry->GetValueEnum() == other.m_pEntry->GetValueEnum();
}

bool PageSize::operator<(PageSize const& other) const {
  // Tested first so that two empty handles give false both ways, as a strict ordering needs.
  if (!other.m_pEntry) return false;
  if (!m_pEntry) return true;
  return m_pEntry->GetValueEnum() < other.m_pEntry->GetValueEnum();
}

CXString PageSize::GetDumpDisplayString(bool verbose) const {
  CXString value = m_pEntry ? m_pEntry->GetValueId().GetDumpDisplayString(verbose) : CXString(u"(none)");
  return TalmoUtilities::SafeFormatString(u"PageSize: %s", static_cast<LPCWSTR>(value));
}
