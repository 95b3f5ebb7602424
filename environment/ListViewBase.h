// ListViewBase: a report-style list-view control in a dialog and the list-view messages the
// driver's dialogs need (rows with item values, columns, cell texts, selection, sorting).
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"
#include "tlmwin/ui.h"

/// One list-view control created in a dialog; the dialog forwards its WM_NOTIFY messages to
/// processWindowsMessage. The destructor destroys the control.
class ListViewBase {
 public:
  /// Creates the control at a rectangle in the parent's dialog units with the given child id and
  /// font; the headers sort only with `sortableHeader`.
  ListViewBase(HWND parent, int controlId, HFONT font, int x, int y, int cx, int cy, bool visible, DWORD extraStyle,
               bool sortableHeader);
  virtual ~ListViewBase();
  ListViewBase(ListViewBase const&) = delete;
  ListViewBase& operator=(ListViewBase const&) = delete;

  /// For this control's WM_NOTIFY: true for a change of a row's selected state and for a double
  /// click on a row (which also sets the double-click flag); false otherwise.
  bool processWindowsMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  /// Whether the last notification was a double click on a row.
  bool isRowDoubleClick() const { return m_doubleClick; }

  /// Appends an empty row with the image; its index.
  int insertRow(int image);
  /// Appends an empty row with the item value and image; its index.
  int insertRowLparam(LPARAM value, int image);
  /// Inserts a row with the item value at a position; its index.
  int addListViewItemLparam(int position, LPARAM const& value, int image);
  /// Sets a cell's text.
  void changeRowData(int row, int column, CXString const& text);
  /// Reads at most `maxChars` characters of a cell; nonzero when the row exists (else the text is empty).
  int getRowData(int row, int column, CXString& text, int maxChars);
  /// Inserts a left-aligned column; width LVSCW_AUTOSIZE takes `percent` of the view width, or
  /// the header-fitting width when percent is 0.
  void insertColumn(int column, int width, CXString const& title, int percent);
  /// Sets the column to the widest text of its cells.
  void setColumnWidthToDisplayLongestText(int column);
  /// The first selected row at or after `start`, or -1.
  int getSelection(int start);
  /// The item value of getSelection(start), or 0.
  LPARAM getItemParamSelection(int start);
  /// The row's image, 0 for no such row.
  int getItemImageIndex(int row);
  bool itemHasFocus(int row);
  void setFocusOnItem(int row);
  void selectItem(int row);
  void deselectItem(int row);
  /// Clears the focused and selected state of every row.
  void clearSelection();
  /// Sets the selection mark and makes the row focused and selected.
  void listViewSetSelectionMark(int row);
  /// Whether the row's check box is ticked (state image 2).
  static bool getCheckState(HWND control, int row);
  /// Full-row selection and grid lines, plus check boxes when asked.
  void setExtendedListViewStyle(bool checkBoxes);
  /// Sorts the rows by a column's text without regard to case or brackets.
  void SortListView(int column, bool descending);
  /// The row with the item value, or -1.
  int FindItem(LPARAM value);
  void deleteData(int row);
  void deleteAllData();
  int getItemCount();
  int getSelectedItemCount();
  /// The number of columns of the control; -1 without a control.
  int getColumnCount();
  /// The view width taken at creation (the base of proportional widths).
  int getTotalViewWidth() const { return m_viewWidth; }
  /// A column's width; 0 for a negative column or without a control.
  int listViewGetColumnWidth(int column);
  bool listViewGetColumnInfo(int column, LVCOLUMNW& info);
  /// Deletes a column; column 0 is refused.
  bool listViewDeleteColumn(int column);
  /// Sets the small image list; false without a control.
  bool setImageList(HIMAGELIST images, int unused);
  bool setItem(LVITEMW& item);
  bool getItem(LVITEMW& item);
  void getItemRect(int row, RECT& rect, bool labelOnly);
  void getCellRect(int row, int column, RECT& rect, bool labelOnly);
  void listViewEnsureVisible(int row, bool partialAllowed);
  void listViewScroll(int dx, int dy);

  /// The control, or null.
  HWND getWindow() const { return m_hWnd; }

 protected:
  /// Inserts an empty row with the image at a position; its index.
  int addListViewItem(int position, int image);

 private:
  static int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM context);
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SetState(int row, UINT state, UINT mask);
  void UpdateRow(int row);

  HWND m_hWnd;
  WORD m_viewWidth;
  bool m_doubleClick;
  int m_columnCount;
};
