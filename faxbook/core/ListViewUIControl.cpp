// ListViewUIControl: rows, columns, selection, sorting and notifications of a list's row model.
#include "ListViewUIControl.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "EditorPort.h"
#include "tlmwin/text.h"

namespace {

// The notification bits the list looks at (as the list view's LVIF_STATE, LVIS_SELECTED).
constexpr unsigned kChangedState = 0x0008u;
constexpr unsigned kStateSelected = 0x0002u;
// Characters of a row's text that take part in a comparison, and of column 0 in a copy.
constexpr int kCompareCharacters = 50;
constexpr int kCopyCharacters = 260;

// The comparison key of a text: its first 50 characters without brackets, lower-cased.
std::u16string SortKey(CXString const& text) {
  // Brackets are dropped so that a group shown as "[Sales]" gets the key "sales" and sorts among
  // the plain names. They still use up the 50 characters: the limit counts positions read, not
  // characters kept.
  std::u16string key;
  LPCWSTR p = text;
  for (int i = 0; i < kCompareCharacters && p[i]; ++i)
    if (p[i] != u'[' && p[i] != u']') key.push_back(p[i]);
  if (!key.empty()) CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

// Reduces a comparison to -1, 0 or 1, since compare promises only the sign of its result.
int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

ListViewUIControl::ListViewUIControl(int controlId, EditorPort* port) : m_nControlId(controlId), m_pPort(port) {}

// Drops the rows but keeps the columns. Only the low 16 bits of the width count, so 65636 becomes
// 100.
void ListViewUIControl::Attach(int baseWidth) {
  m_bAttached = true;
  m_oRows.clear();
  m_nBaseWidth = baseWidth & 0xFFFF;
}

// The flags describe the latest notification only: all are cleared first, and the matching one is
// set before the observers are called, so they can read it. A column click answers false although
// it is handled. The rows' own selected flags are not changed here.
bool ListViewUIControl::HandleNotify(ListNotification const& n) {
  m_bDoubleClicked = m_bSelectionChanged = m_bColumnClicked = false;
  switch (n.code) {
    case ListNotification::ItemChanged:
      // The state must be the only thing that changed, and its selected bit must differ: 0 to 2
      // passes, while 2 to 3 gives a difference of 1 and is ignored.
      if (n.changed != kChangedState || ((n.oldState ^ n.newState) & kStateSelected) == 0) return false;
      m_bSelectionChanged = true;
      NotifyObservers();
      return true;
    case ListNotification::DoubleClick:
      m_bDoubleClicked = true;
      NotifyObservers();
      return true;
    case ListNotification::ColumnClick:
      if (n.item != -1) return false;
      m_bColumnClicked = true;
      m_nClickedColumn = n.column;
      NotifyObservers();
      return false;
    default:
      return false;
  }
}

int ListViewUIControl::InsertItem(std::uint32_t data, bool update) {
  Row row;
  row.data = data;
  m_oRows.push_back(std::move(row));
  int index = GetItemCount() - 1;
  if (update) RepaintRow(index);
  return index;
}

void ListViewUIControl::SetItemText(int row, int column, CXString const& text, bool update) {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= kColumns) return;
  m_oRows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)] = text;
  if (update) RepaintRow(row);
}

std::uint32_t ListViewUIControl::GetItemData(int row) const {
  return row >= 0 && row < GetItemCount() ? m_oRows[static_cast<std::size_t>(row)].data : kNoData;
}

CXString ListViewUIControl::GetItemText(int row, int column, int maxCharacters) const {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= kColumns || maxCharacters <= 0) return CXString();
  CXString const& text = m_oRows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)];
  return text.GetLength() > maxCharacters ? text.Left(maxCharacters) : text;
}

// The search includes `start` itself, so a caller going through the selection passes the last
// answer plus one, until it gets -1.
int ListViewUIControl::GetNextSelected(int start) const {
  for (int i = std::max(start, 0); i < GetItemCount(); ++i)
    if (m_oRows[static_cast<std::size_t>(i)].selected) return i;
  return -1;
}

int ListViewUIControl::GetSelectedCount() const {
  return static_cast<int>(std::count_if(m_oRows.begin(), m_oRows.end(), [](Row const& r) { return r.selected; }));
}

// A linear search; with duplicate data the first row wins.
int ListViewUIControl::FindItemByData(std::uint32_t data) const {
  auto it = std::find_if(m_oRows.begin(), m_oRows.end(), [data](Row const& r) { return r.data == data; });
  return it == m_oRows.end() ? -1 : static_cast<int>(it - m_oRows.begin());
}

void ListViewUIControl::SetSelected(int row, bool selected) {
  if (row >= 0 && row < GetItemCount()) m_oRows[static_cast<std::size_t>(row)].selected = selected;
}

void ListViewUIControl::ClearSelection() {
  for (Row& row : m_oRows) row.selected = false;
}

// An index out of range is clamped, so 9 with two columns appends. Columns hold only header and
// layout: inserting or deleting one does not shift the texts of the rows.
void ListViewUIControl::InsertColumn(int index, CXString const& header, int percent, bool leftToRight) {
  index = std::clamp(index, 0, static_cast<int>(m_oColumns.size()));
  m_oColumns.insert(m_oColumns.begin() + index, Column{header, std::max(percent, 0), leftToRight});
}

void ListViewUIControl::DeleteColumn(int index) {
  if (index >= 0 && index < static_cast<int>(m_oColumns.size())) m_oColumns.erase(m_oColumns.begin() + index);
}

// -1 tells a list not yet attached from one that has no columns.
int ListViewUIControl::GetColumnCount() const { return m_bAttached ? static_cast<int>(m_oColumns.size()) : -1; }

// 0 means no such column and -1 a column of zero percent. Other widths round down: 30 percent of
// 333 is 99.
int ListViewUIControl::GetColumnWidth(int index) const {
  if (index < 0 || index >= static_cast<int>(m_oColumns.size())) return 0;
  int percent = m_oColumns[static_cast<std::size_t>(index)].percent;
  return percent == 0 ? -1 : percent * m_nBaseWidth / 100;
}

void ListViewUIControl::DeleteAllItems() { m_oRows.clear(); }

void ListViewUIControl::DeleteItem(int row) {
  if (row >= 0 && row < GetItemCount()) m_oRows.erase(m_oRows.begin() + row);
}

// Runs from the last row up, because each deletion moves the later rows down by one and a forward
// loop would skip the row after it.
void ListViewUIControl::DeleteSelectedItems() {
  for (int i = GetItemCount() - 1; i >= 0; --i)
    if (m_oRows[static_cast<std::size_t>(i)].selected) DeleteItem(i);
}

// The copy goes in at the front of the target, so copying rows first to last reverses them; going
// from last to first keeps their order. The selection is not carried over.
int ListViewUIControl::CopyItemTo(int row, ListViewUIControl& target) const {
  if (row < 0 || row >= GetItemCount()) return -1;
  Row copy;
  Row const& from = m_oRows[static_cast<std::size_t>(row)];
  copy.data = from.data;
  copy.texts = from.texts;
  copy.texts[0] = GetItemText(row, 0, kCopyCharacters);
  target.m_oRows.insert(target.m_oRows.begin(), std::move(copy));
  return 0;
}

void ListViewUIControl::SetRedraw(bool on) {
  m_bRedraw = on;
  if (m_pPort) m_pPort->SetRedraw(m_nControlId, on);
}

// Skipped while redraw is off; switching it on again repaints the whole list through the port.
void ListViewUIControl::RepaintRow(int row) {
  if (m_pPort && m_bRedraw) m_pPort->RepaintRow(m_nControlId, row);
}

// Data without a row yields -1 and thus an empty text, which sorts first when ascending.
int ListViewUIControl::CompareItems(std::uint32_t data1, std::uint32_t data2, int column, bool descending) const {
  int r1 = FindItemByData(data1);
  int r2 = FindItemByData(data2);
  int result = Sign(SortKey(GetItemText(r1, column, kCompareCharacters))
                        .compare(SortKey(GetItemText(r2, column, kCompareCharacters))));
  return descending ? -result : result;
}

void ListViewUIControl::SortItems(int column, bool descending) {
  if (column < 0 || column >= kColumns) return;
  // The keys once per row rather than once per comparison: a sort of a full book stays fast.
  std::vector<std::u16string> keys;
  keys.reserve(m_oRows.size());
  for (Row const& row : m_oRows) keys.push_back(SortKey(row.texts[static_cast<std::size_t>(column)]));
  // Row indices are sorted instead of rows, so that each key stays at its row's old index: keys c,
  // a, b give the order 1, 2, 0.
  std::vector<std::size_t> order(m_oRows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    int c = keys[a].compare(keys[b]);
    // Descending swaps the test rather than reversing the result, so rows with equal keys keep
    // their present order both ways.
    return descending ? c > 0 : c < 0;
  });
  std::vector<Row> sorted;
  sorted.reserve(m_oRows.size());
  // Data, texts and selection move with the row, so row indices taken before the sort no longer
  // hold.
  for (std::size_t i : order) sorted.push_back(std::move(m_oRows[i]));
  m_oRows = std::move(sorted);
}
