// CheckListBox: check states, clicks and the space key.
#include "CheckListBox.h"

namespace {
// Keeps the check, enabled and selection state of a list; it draws nothing. Clicks and the space
// key both end in Advance, and their true result means a check state changed. Indexes out of range
// are ignored or answered with a neutral value.
constexpr unsigned long kGrey = 0x808080;  // RGB(128,128,128)
}  // namespace

int CheckListBox::AddItem(CXString const& text) {
  m_oItems.push_back({text});
  return GetCount() - 1;
}

void CheckListBox::DeleteItem(int index) {
  if (!Valid(index)) return;
  m_oItems.erase(m_oItems.begin() + index);
  // Keeps the selection on an existing item; emptying the list takes it from 0 to -1.
  if (m_nSelected >= GetCount()) m_nSelected = GetCount() - 1;
}

int CheckListBox::GetCheck(int index) const { return Valid(index) ? m_oItems[static_cast<std::size_t>(index)].state : 0; }

void CheckListBox::SetCheck(int index, int state) {
  // A two-state list refuses Indeterminate. The enabled flags are not consulted, so code can set a
  // disabled item.
  if (!Valid(index) || state < Unchecked || state > (m_bThreeState ? Indeterminate : Checked)) return;
  m_oItems[static_cast<std::size_t>(index)].state = state;
}

void CheckListBox::Enable(int index, bool enabled) {
  if (Valid(index)) m_oItems[static_cast<std::size_t>(index)].enabled = enabled;
}

bool CheckListBox::IsEnabled(int index) const {
  return m_bEnabled && Valid(index) && m_oItems[static_cast<std::size_t>(index)].enabled;
}

bool CheckListBox::MoveItem(int from, int to) {
  if (!Valid(from) || !Valid(to) || from == to) return false;
  Item item = m_oItems[static_cast<std::size_t>(from)];
  m_oItems.erase(m_oItems.begin() + from);
  m_oItems.insert(m_oItems.begin() + to, item);
  if (m_nSelected == from) m_nSelected = to;
  return true;
}

bool CheckListBox::OnClick(int index, int x) {
  if (!Valid(index) || !m_bEnabled) return false;
  m_nSelected = index;
  // With the default width of 13, x from 0 to 14 advances the state and 15 only selects.
  if (x < 0 || x >= m_nImageWidth + 2) return false;
  return Advance(index);
}

bool CheckListBox::OnSpace() { return Valid(m_nSelected) && m_bEnabled && Advance(m_nSelected); }

bool CheckListBox::Advance(int index) {
  Item& item = m_oItems[static_cast<std::size_t>(index)];
  if (!item.enabled) return false;
  int states = m_bThreeState ? 3 : 2;
  // Three states run 0, 1, 2, 0; two run 0, 1, 0.
  item.state = (item.state + 1) % states;
  return true;
}

unsigned long CheckListBox::TextColour(int index) const { return IsEnabled(index) ? 0 : kGrey; }
