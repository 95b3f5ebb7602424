// ListViewBase: creating the list-view control and the list-view messages of its operations.
#include "ListViewBase.h"

#include <vector>

#include "ActivationContext.h"
#include "DialogConversion.h"
#include "LibraryAttach.h"

namespace {

constexpr int kSortTextLength = 50;
constexpr int kLongestTextLength = 100000;

struct SortContext {
  ListViewBase* list;
  int column;
  bool descending;
};

// The cell text of a sort comparison: at most 50 characters, brackets removed.
CXString SortText(ListViewBase& list, LPARAM value, int column) {
  CXString text;
  list.getRowData(list.FindItem(value), column, text, kSortTextLength);
  text.Remove(u'[');
  text.Remove(u']');
  return text;
}

}  // namespace

ListViewBase::ListViewBase(HWND parent, int controlId, HFONT font, int x, int y, int cx, int cy, bool visible,
                           DWORD extraStyle, bool sortableHeader)
    : m_hWnd(nullptr), m_viewWidth(0), m_doubleClick(false), m_columnCount(0) {
  DialogConversion conversion;
  conversion.initDialogConversions(parent);
  RECT pixels = conversion.dialogUnitsToPixels(RECT{x, y, x + cx, y + cy});
  DWORD style = extraStyle | WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
  if (!sortableHeader) style |= LVS_NOSORTHEADER;
  if (visible) style |= WS_VISIBLE;
  {
    TlmbaseActivationScope scope;
    if (scope.IsActive())
      m_hWnd = ::CreateWindowExW(0, WC_LISTVIEWW, u"", style, pixels.left, pixels.top, pixels.right - pixels.left,
                                 pixels.bottom - pixels.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), GetUtilitiesDllModuleHandle(),
                                 nullptr);
  }
  if (!m_hWnd) return;
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  Send(LVM_DELETEALLITEMS);
  m_viewWidth = LOWORD(Send(LVM_APPROXIMATEVIEWRECT, static_cast<WPARAM>(-1), MAKELPARAM(-1, -1)));
}

ListViewBase::~ListViewBase() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

LRESULT ListViewBase::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return m_hWnd ? ::SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

bool ListViewBase::processWindowsMessage(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY || !lParam) return false;
  m_doubleClick = false;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Only this control's notifications carry the list-view records read below.
  if (!m_hWnd || header->hwndFrom != m_hWnd) return false;
  if (header->code == LVN_ITEMCHANGED) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
    return (change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED);
  }
  if (header->code == NM_DBLCLK && reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem >= 0) {
    m_doubleClick = true;
    return true;
  }
  return false;
}

int ListViewBase::addListViewItem(int position, int image) {
  LPARAM value = 0;
  return addListViewItemLparam(position, value, image);
}

int ListViewBase::addListViewItemLparam(int position, LPARAM const& value, int image) {
  WCHAR empty[1] = {0};
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  item.iItem = position;
  item.pszText = empty;
  item.iImage = image;
  item.lParam = value;
  item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
  return m_hWnd ? static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item))) : -1;
}

void ListViewBase::UpdateRow(int row) { Send(LVM_UPDATE, static_cast<WPARAM>(row)); }

int ListViewBase::insertRow(int image) {
  int row = addListViewItem(getItemCount(), image);
  UpdateRow(row);
  return row;
}

int ListViewBase::insertRowLparam(LPARAM value, int image) {
  int row = addListViewItemLparam(getItemCount(), value, image);
  UpdateRow(row);
  return row;
}

void ListViewBase::changeRowData(int row, int column, CXString const& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(text));
  Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  UpdateRow(row);
}

int ListViewBase::getRowData(int row, int column, CXString& text, int maxChars) {
  text = CXString();
  if (row < 0 || row >= getItemCount() || maxChars < 0) return 0;
  std::vector<WCHAR> buffer(static_cast<std::size_t>(maxChars) + 1, 0);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = maxChars + 1;
  Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  text = CXString(buffer.data());
  return 1;
}

void ListViewBase::insertColumn(int column, int width, CXString const& title, int percent) {
  if (!m_hWnd) return;
  LVCOLUMNW info{};
  info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  info.fmt = LVCFMT_LEFT;
  info.cx = width == LVSCW_AUTOSIZE ? 0 : width;
  info.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(title));
  info.iSubItem = column;
  int at = static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)));
  if (at < 0) return;
  ++m_columnCount;
  if (m_viewWidth == 0 && m_columnCount == 1) {
    Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(at), MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    m_viewWidth = static_cast<WORD>(listViewGetColumnWidth(at));
    if (width != LVSCW_AUTOSIZE) Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(at), MAKELPARAM(width, 0));
  }
  if (width != LVSCW_AUTOSIZE) return;
  if (percent != 0)
    Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(at), MAKELPARAM(m_viewWidth * percent / 100, 0));
  else
    Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(at), MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
}

void ListViewBase::setColumnWidthToDisplayLongestText(int column) {
  int rows = getItemCount();
  if (rows <= 0) return;
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  LONG widest = 0;
  for (int row = 0; row < rows; ++row) {
    CXString text;
    getRowData(row, column, text, kLongestTextLength);
    SIZE extent{0, 0};
    if (::GetTextExtentPoint32W(dc, text, text.GetLength(), &extent) && extent.cx > widest) widest = extent.cx;
  }
  ::ReleaseDC(m_hWnd, dc);
  Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(widest, 0));
}

int ListViewBase::getSelection(int start) {
  if (!m_hWnd || start >= getItemCount()) return -1;
  return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(start - 1), LVNI_SELECTED));
}

LPARAM ListViewBase::getItemParamSelection(int start) {
  int row = getSelection(start);
  if (row < 0) return 0;
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  return getItem(item) ? item.lParam : 0;
}

int ListViewBase::getItemImageIndex(int row) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  return getItem(item) ? item.iImage : 0;
}

void ListViewBase::SetState(int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.state = state;
  item.stateMask = mask;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool ListViewBase::itemHasFocus(int row) {
  return row >= 0 && (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
}

void ListViewBase::setFocusOnItem(int row) { SetState(row, LVIS_FOCUSED, LVIS_FOCUSED); }

void ListViewBase::selectItem(int row) { SetState(row, LVIS_SELECTED, LVIS_SELECTED); }

void ListViewBase::deselectItem(int row) { SetState(row, 0, LVIS_SELECTED); }

void ListViewBase::clearSelection() { SetState(-1, 0, LVIS_FOCUSED | LVIS_SELECTED); }

void ListViewBase::listViewSetSelectionMark(int row) {
  Send(LVM_SETSELECTIONMARK, 0, row);
  SetState(row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

bool ListViewBase::getCheckState(HWND control, int row) {
  if (!control || row < 0) return false;
  UINT state = static_cast<UINT>(::SendMessageW(control, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
  return (state >> 12) == 2;
}

void ListViewBase::setExtendedListViewStyle(bool checkBoxes) {
  DWORD style = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
  if (checkBoxes) style |= LVS_EX_CHECKBOXES;
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style);
}

int CALLBACK ListViewBase::CompareRows(LPARAM first, LPARAM second, LPARAM context) {
  auto* sort = reinterpret_cast<SortContext*>(context);
  CXString a = SortText(*sort->list, first, sort->column);
  CXString b = SortText(*sort->list, second, sort->column);
  int order = a.CompareNoCase(b);
  return sort->descending ? -order : order;
}

void ListViewBase::SortListView(int column, bool descending) {
  SortContext context{this, column, descending};
  Send(LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(&ListViewBase::CompareRows));
}

int ListViewBase::FindItem(LPARAM value) {
  if (!m_hWnd) return -1;
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = value;
  return static_cast<int>(Send(LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

void ListViewBase::deleteData(int row) { Send(LVM_DELETEITEM, static_cast<WPARAM>(row)); }

void ListViewBase::deleteAllData() { Send(LVM_DELETEALLITEMS); }

int ListViewBase::getItemCount() { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }

int ListViewBase::getSelectedItemCount() { return static_cast<int>(Send(LVM_GETSELECTEDCOUNT)); }

int ListViewBase::getColumnCount() {
  if (!m_hWnd) return -1;
  int count = 0;
  for (;;) {
    LVCOLUMNW info{};
    info.mask = LVCF_WIDTH;
    if (!Send(LVM_GETCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&info))) return count;
    ++count;
  }
}

int ListViewBase::listViewGetColumnWidth(int column) {
  if (column < 0 || !m_hWnd) return 0;
  return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}

bool ListViewBase::listViewGetColumnInfo(int column, LVCOLUMNW& info) {
  return column >= 0 && Send(LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)) != 0;
}

bool ListViewBase::listViewDeleteColumn(int column) {
  if (column <= 0) return false;
  return Send(LVM_DELETECOLUMN, static_cast<WPARAM>(column)) != 0;
}

bool ListViewBase::setImageList(HIMAGELIST images, int) {
  if (!m_hWnd) return false;
  Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  return true;
}

bool ListViewBase::setItem(LVITEMW& item) { return Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0; }

bool ListViewBase::getItem(LVITEMW& item) { return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0; }

void ListViewBase::getItemRect(int row, RECT& rect, bool labelOnly) {
  rect = RECT{labelOnly ? LVIR_LABEL : LVIR_BOUNDS, 0, 0, 0};
  Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
}

void ListViewBase::getCellRect(int row, int column, RECT& rect, bool labelOnly) {
  rect = RECT{labelOnly ? LVIR_LABEL : LVIR_BOUNDS, column, 0, 0};
  Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
}

void ListViewBase::listViewEnsureVisible(int row, bool partialAllowed) {
  Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), partialAllowed ? TRUE : FALSE);
}

void ListViewBase::listViewScroll(int dx, int dy) { Send(LVM_SCROLL, static_cast<WPARAM>(dx), dy); }
