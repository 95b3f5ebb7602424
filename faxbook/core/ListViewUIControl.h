// ListViewUIControl: the row model of one report-style list of a dialog: rows of an item-data
// value, six texts and a selected flag; columns with percentage widths; selection helpers,
// sorting, copying rows to another list and the notifications turned into observer calls.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CXString.h"
#include "ObserverSubject.h"

class EditorPort;

/// One notification of the list as the front end hands it over (from its WM_NOTIFY).
struct ListNotification {
  enum Code { ItemChanged, DoubleClick, ColumnClick, Other };
  Code code = Other;
  int item = -1;
  unsigned changed = 0;   // the changed mask of an item change (LVIF_*)
  unsigned oldState = 0;  // LVIS_* before and after an item change
  unsigned newState = 0;
  int column = -1;        // the clicked column of a column click
};

class ListViewUIControl : public ObserverSubject {
 public:
  static constexpr int kColumns = 6;
  static constexpr std::uint32_t kNoData = 0xFFFF;

  struct Row {
    std::uint32_t data = 0;
    std::array<CXString, kColumns> texts;
    bool selected = false;
  };
  struct Column {
    CXString header;
    int percent = 0;  // of the base width; 0 sizes the column to its header
    bool leftToRight = false;  // values that read left to right in any layout (numbers, addresses)
  };

  /// A list of that control id; repainting goes through `port` when there is one.
  explicit ListViewUIControl(int controlId, EditorPort* port = nullptr);

  int GetControlId() const { return m_nControlId; }
  /// Takes the control: every row deleted, the base width the front end measured kept.
  void Attach(int baseWidth);
  bool IsAttached() const { return m_bAttached; }
  int GetBaseWidth() const { return m_nBaseWidth; }
  /// The base width when the control measured none: the front end's width of the first column
  /// sized to its header.
  void SetBaseWidth(int width) { m_nBaseWidth = width & 0xFFFF; }

  /// Clears the three event flags, sets the one the notification is and tells the observers;
  /// true for a selection change and a double click.
  bool HandleNotify(ListNotification const& notification);
  bool WasDoubleClicked() const { return m_bDoubleClicked; }
  bool WasSelectionChanged() const { return m_bSelectionChanged; }
  bool WasColumnClicked() const { return m_bColumnClicked; }
  int GetClickedColumn() const { return m_nClickedColumn; }

  /// Appends a row with empty texts; answers its index.
  int InsertItem(std::uint32_t data, bool update);
  void SetItemText(int row, int column, CXString const& text, bool update);
  /// The item data, kNoData when the row does not exist.
  std::uint32_t GetItemData(int row) const;
  /// At most maxCharacters characters of the text; empty when the row or column does not exist.
  CXString GetItemText(int row, int column, int maxCharacters) const;
  int GetItemCount() const { return static_cast<int>(m_oRows.size()); }
  Row const& GetRow(int row) const { return m_oRows[static_cast<std::size_t>(row)]; }

  /// The first selected row from `start` on, -1 when there is none.
  int GetNextSelected(int start) const;
  int GetSelectedCount() const;
  /// The row with that item data, -1 when there is none.
  int FindItemByData(std::uint32_t data) const;
  void SetSelected(int row, bool selected);
  void ClearSelection();

  /// Inserts a column at `index` (appended when past the end).
  void InsertColumn(int index, CXString const& header, int percent, bool leftToRight = false);
  void DeleteColumn(int index);
  /// The number of columns; -1 before the control is attached.
  int GetColumnCount() const;
  Column const& GetColumn(int index) const { return m_oColumns[static_cast<std::size_t>(index)]; }
  /// The width in pixels: percent of the base width, or -1 for a column sized to its header.
  int GetColumnWidth(int index) const;

  void DeleteAllItems();
  void DeleteItem(int row);
  /// Deletes the selected rows, from the last to the first.
  void DeleteSelectedItems();
  /// Inserts a copy of the row (column 0 up to 260 characters, the item data, columns 1..5) at
  /// the top of `target`; answers the new index, -1 when the row does not exist.
  int CopyItemTo(int row, ListViewUIControl& target) const;

  void SetRedraw(bool on);
  bool IsRedrawOn() const { return m_bRedraw; }
  void RepaintRow(int row);

  /// Sorts the rows by the column with CompareItems; rows that compare equal keep their order.
  void SortItems(int column, bool descending);
  /// Compares the rows of two item data by their texts in the column (at most 50 characters,
  /// every '[' and ']' removed, without case); negated when descending.
  int CompareItems(std::uint32_t data1, std::uint32_t data2, int column, bool descending) const;

 private:
  int m_nControlId;
  EditorPort* m_pPort;
  bool m_bAttached = false;
  int m_nBaseWidth = 0;
  bool m_bRedraw = true;
  bool m_bDoubleClicked = false;
  bool m_bSelectionChanged = false;
  bool m_bColumnClicked = false;
  int m_nClickedColumn = -1;
  std::vector<Row> m_oRows;
  std::vector<Column> m_oColumns;
};
