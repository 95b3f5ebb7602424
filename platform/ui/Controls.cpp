// The common-control models the driver drives: static texts, the progress bar and
// the report-view list view with columns, rows, cell texts, states, sorting and notifications.
#include <algorithm>

#include "WindowStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

// Fixed metrics in pixels. Item rectangles, scrolling and the approximate view size all derive
// from them, so these calculations agree with each other.
constexpr LONG kRowHeight = 20;
constexpr LONG kHeaderHeight = 24;
constexpr int kPadding = 12;

// State of one progress bar. The lock is taken by the window procedure and by ProgressPositions,
// which reads the history without going through a message.
struct Progress {
  std::mutex lock;
  int low = 0, high = 100, position = 0, step = 10;
  // Every position set through Set, in order and after clamping, repeats included; it grows for as
  // long as the window's state lives.
  std::vector<int> positions;
  // Expects the caller to hold the lock. With the range 0 to 100, a value of 150 is stored and
  // recorded as 100, and the earlier position is returned. The upper bound is at least low because
  // std::clamp is undefined for reversed bounds.
  int Set(int value) {
    int previous = position;
    position = std::clamp(value, low, std::max(low, high));
    positions.push_back(position);
    return previous;
  }
};

// One list row. The texts may be fewer than the columns, since cells are created on first use;
// state holds the LVIS_ flags together with the state image index that serves as the check mark.
struct Row {
  std::vector<std::u16string> texts;
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
};

struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  std::u16string text;
};

// State of one list view. Rows and columns are linked by index alone: cell n of a row belongs to
// column n, so inserting or deleting a column has to shift the cells of each row as well.
struct ListView {
  std::vector<Row> rows;
  std::vector<Column> columns;
  DWORD exStyle = 0;
  int selectionMark = -1;
  HIMAGELIST images[2] = {nullptr, nullptr};
  // Offsets in pixels of the content against the client area, kept at zero or above.
  LONG scrollX = 0, scrollY = 0;

  // Grows the row up to the requested cell, so even reading a cell may resize the vector;
  // references to other cells of that row must not be held across a call.
  std::u16string& Text(Row& row, std::size_t column) {
    if (row.texts.size() <= column) row.texts.resize(column + 1);
    return row.texts[column];
  }
  // The item is taken as unsigned, so an index of -1 becomes a huge number and is rejected by the
  // same comparison.
  bool Has(WPARAM item) const { return static_cast<std::size_t>(item) < rows.size(); }
};

// Every UTF-16 unit counts as 8 pixels, with no font involved: "abcd" measures 32.
int TextWidth(std::u16string const& text) { return 8 * static_cast<int>(text.size()); }

// SendMessageW returns only after the parent has handled the notification, so the structure can
// live on the stack. The parent may send messages back to the list meanwhile, and callers must
// expect the rows to have changed.
void Notify(HWND list, UINT code, int item, UINT newState, UINT oldState, UINT changed, LPARAM param) {
  NMLISTVIEW nm{};
  nm.hdr = NMHDR{list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), code};
  nm.iItem = item;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.lParam = param;
  HWND parent = GetParent(list);
  if (parent) SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// The cast is unchecked, so the window must be one whose state ListViewProc created. The returned
// pointer shares ownership and keeps the list alive while a message is handled.
std::shared_ptr<ListView> ListOf(HWND window) { return std::static_pointer_cast<ListView>(ControlState(window)); }

// Sets the masked state bits of one row, moving the focus off other rows; notifies each change.
void SetState(HWND window, ListView& list, std::size_t index, UINT state, UINT mask) {
  struct Change {
    int item;
    UINT oldState, newState;
    LPARAM param;
  };
  // Changes are collected first and sent last: a parent that edits the list in its handler then
  // cannot disturb the loop over the rows or the row reference below.
  std::vector<Change> changes;
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
    for (std::size_t i = 0; i < list.rows.size(); ++i)
      if (i != index && (list.rows[i].state & LVIS_FOCUSED)) {
        UINT old = list.rows[i].state;
        list.rows[i].state &= ~LVIS_FOCUSED;
        changes.push_back({static_cast<int>(i), old, list.rows[i].state, list.rows[i].param});
      }
  Row& row = list.rows[index];
  UINT old = row.state;
  // Bits outside the mask survive. A row that is focused (1) and receives state 2 with mask 2 ends
  // as 3, selected and still focused.
  row.state = (old & ~mask) | (state & mask);
  // A row whose state stays the same produces no LVN_ITEMCHANGED.
  if (row.state != old) changes.push_back({static_cast<int>(index), old, row.state, row.param});
  for (auto const& c : changes) Notify(window, LVN_ITEMCHANGED, c.item, c.newState, c.oldState, LVIF_STATE, c.param);
}

// The widest cell, optionally the header text too, plus the padding: a longest text of 4
// characters gives 32 + 12 = 44. The column must exist when the header is asked for.
int ColumnAutoWidth(ListView& list, std::size_t column, bool header) {
  int widest = 0;
  for (Row& row : list.rows) widest = std::max(widest, TextWidth(list.Text(row, column)));
  if (header) widest = std::max(widest, TextWidth(list.columns[column].text));
  return widest + kPadding;
}

// Client coordinate of the row's upper edge, below the header and shifted by the scrolling: row 2
// with scrollY 20 lies at 24 + 40 - 20 = 44.
LONG RowTop(ListView const& list, std::size_t index) {
  return kHeaderHeight + static_cast<LONG>(index) * kRowHeight - list.scrollY;
}

LONG TotalWidth(ListView const& list) {
  LONG total = 0;
  for (auto const& c : list.columns) total += c.cx;
  return total;
}

LRESULT ListMessage(HWND window, ListView& list, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(list.rows.size());
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(list.rows.begin(), list.rows.end(), [](Row const& r) { return r.state & LVIS_SELECTED; });
    case LVM_INSERTITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      // A row can only be inserted through its first column; the other cells are filled
      // afterwards.
      if (!item || item->iSubItem != 0) return -1;
      Row row;
      // A pointer of -1 is LPSTR_TEXTCALLBACK, a marker and not an address, so it must not be read
      // as a string; the cell stays empty.
      if ((item->mask & LVIF_TEXT) && item->pszText && item->pszText != reinterpret_cast<LPWSTR>(-1))
        list.Text(row, 0) = tlm::platform::View16(item->pszText);
      if (item->mask & LVIF_IMAGE) row.image = item->iImage;
      if (item->mask & LVIF_PARAM) row.param = item->lParam;
      if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
      // State image 1 is the unchecked box. A row that brings its own state image, such as 2 for
      // checked, keeps it.
      if ((list.exStyle & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
      // The negative index is raised to 0 before the unsigned cast, which would otherwise turn it
      // into a huge number and append the row. An index past the end does append, and the real
      // position is returned.
      std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(item->iItem, 0)), list.rows.size());
      list.rows.insert(list.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
      return static_cast<LRESULT>(at);
    }
    case LVM_SETITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || item->iItem < 0 || !list.Has(static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0) return FALSE;
      Row& row = list.rows[static_cast<std::size_t>(item->iItem)];
      if ((item->mask & LVIF_TEXT) && item->pszText && item->pszText != reinterpret_cast<LPWSTR>(-1))
        list.Text(row, static_cast<std::size_t>(item->iSubItem)) = tlm::platform::View16(item->pszText);
      // Image, param and state belong to the whole row, so they are taken only from a request for
      // column 0.
      if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        // The state goes last because SetState notifies the parent, whose handler may change the
        // rows and leave the row reference dangling.
        if (item->mask & LVIF_STATE) SetState(window, list, static_cast<std::size_t>(item->iItem), item->state, item->stateMask);
      }
      return TRUE;
    }
    case LVM_GETITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || item->iItem < 0 || !list.Has(static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0) return FALSE;
      Row& row = list.rows[static_cast<std::size_t>(item->iItem)];
      if (item->mask & LVIF_TEXT) CopyOut(list.Text(row, static_cast<std::size_t>(item->iSubItem)), item->pszText, item->cchTextMax);
      if (item->mask & LVIF_IMAGE) item->iImage = row.image;
      if (item->mask & LVIF_PARAM) item->lParam = row.param;
      // Only the bits the caller asked for in stateMask are reported.
      if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
      return TRUE;
    }
    case LVM_SETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || !list.Has(wParam) || item->iSubItem < 0) return FALSE;
      // A null text clears the cell here, whereas LVM_SETITEMW leaves the old text in place.
      list.Text(list.rows[wParam], static_cast<std::size_t>(item->iSubItem)) =
          item->pszText ? tlm::platform::View16(item->pszText) : std::u16string_view();
      return TRUE;
    }
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || item->iSubItem < 0) return 0;
      // An unknown row yields an empty text through CopyOut, so the caller's buffer is handled the
      // same way as for an empty cell.
      if (!list.Has(wParam)) return CopyOut(u"", item->pszText, item->cchTextMax);
      return CopyOut(list.Text(list.rows[wParam], static_cast<std::size_t>(item->iSubItem)), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item) return FALSE;
      // Index -1 addresses all rows. Focus is taken out of the mask because only one row may have
      // it: setting it on each in turn would pass it down the list with a notification at every
      // step.
      if (static_cast<int>(wParam) == -1) {
        for (std::size_t i = 0; i < list.rows.size(); ++i) SetState(window, list, i, item->state, item->stateMask & ~LVIS_FOCUSED);
        // Removing the focus from all rows is meaningful, so that half of the request is carried
        // out separately.
        if ((item->stateMask & LVIS_FOCUSED) && !(item->state & LVIS_FOCUSED))
          for (std::size_t i = 0; i < list.rows.size(); ++i) SetState(window, list, i, 0, LVIS_FOCUSED);
        return TRUE;
      }
      if (!list.Has(wParam)) return FALSE;
      SetState(window, list, wParam, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return list.Has(wParam) ? static_cast<LRESULT>(list.rows[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETNEXTITEM: {
      int start = static_cast<int>(wParam);
      UINT flags = static_cast<UINT>(lParam);
      // The search begins after the given row, so -1 starts at row 0 and passing each result back
      // in walks all matches. With both flags set a row must be selected and focused; with
      // neither, the next row matches.
      for (std::size_t i = static_cast<std::size_t>(std::max(start + 1, 0)); i < list.rows.size(); ++i) {
        UINT state = list.rows[i].state;
        if (((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) || ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))) continue;
        return static_cast<LRESULT>(i);
      }
      return -1;
    }
    case LVM_DELETEITEM:
      if (!list.Has(wParam)) return FALSE;
      // Sent before the erase, so the parent can still read the row and release whatever its param
      // refers to.
      Notify(window, LVN_DELETEITEM, static_cast<int>(wParam), 0, 0, 0, list.rows[wParam].param);
      list.rows.erase(list.rows.begin() + static_cast<std::ptrdiff_t>(wParam));
      if (list.selectionMark >= static_cast<int>(list.rows.size())) list.selectionMark = -1;
      return TRUE;
    case LVM_DELETEALLITEMS:
      // One notification with item -1 stands for the whole list; no LVN_DELETEITEM follows for the
      // single rows.
      Notify(window, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0);
      list.rows.clear();
      list.selectionMark = -1;
      return TRUE;
    case LVM_INSERTCOLUMNW: {
      auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
      if (!column) return -1;
      Column added;
      if (column->mask & LVCF_FMT) added.fmt = column->fmt;
      if ((column->mask & LVCF_TEXT) && column->pszText) added.text = tlm::platform::View16(column->pszText);
      // A position past the last column appends.
      std::size_t at = std::min<std::size_t>(wParam, list.columns.size());
      list.columns.insert(list.columns.begin() + static_cast<std::ptrdiff_t>(at), added);
      // Cells at and after the new column move right, so {a, b, c} with a column inserted at 1
      // becomes {a, "", b, c}. Shorter rows need nothing, as their missing cells already read as
      // empty.
      for (Row& row : list.rows)
        if (row.texts.size() > at) row.texts.insert(row.texts.begin() + static_cast<std::ptrdiff_t>(at), std::u16string());
      // The width is settled last because measuring needs the new column in place and the cells
      // shifted; measured earlier, it would use the texts of the column that stood there before.
      if (column->mask & LVCF_WIDTH) {
        int cx = column->cx;
        list.columns[at].cx = cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER
                                  ? ColumnAutoWidth(list, at, cx == LVSCW_AUTOSIZE_USEHEADER)
                                  : std::max(cx, 0);
      }
      return static_cast<LRESULT>(at);
    }
    // Both messages share the lookup and differ only in direction; the mask limits which fields
    // are copied either way.
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNW: {
      auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
      if (!column || wParam >= list.columns.size()) return FALSE;
      Column& c = list.columns[wParam];
      if (message == LVM_GETCOLUMNW) {
        if (column->mask & LVCF_FMT) column->fmt = c.fmt;
        if (column->mask & LVCF_WIDTH) column->cx = c.cx;
        if (column->mask & LVCF_TEXT) CopyOut(c.text, column->pszText, column->cchTextMax);
        if (column->mask & LVCF_SUBITEM) column->iSubItem = static_cast<int>(wParam);
      } else {
        if (column->mask & LVCF_FMT) c.fmt = column->fmt;
        if (column->mask & LVCF_WIDTH) c.cx = std::max(column->cx, 0);
        if ((column->mask & LVCF_TEXT) && column->pszText) c.text = tlm::platform::View16(column->pszText);
      }
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (wParam >= list.columns.size()) return FALSE;
      list.columns.erase(list.columns.begin() + static_cast<std::ptrdiff_t>(wParam));
      // The cells are removed together with the column, or every later column would show its left
      // neighbour's texts.
      for (Row& row : list.rows)
        if (row.texts.size() > wParam) row.texts.erase(row.texts.begin() + static_cast<std::ptrdiff_t>(wParam));
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return wParam < list.columns.size() ? list.columns[wParam].cx : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (wParam >= list.columns.size()) return FALSE;
      // The width travels in the low word. Going through short restores the sign, so 0xFFFF
      // becomes -1 (LVSCW_AUTOSIZE) and 0xFFFE becomes -2 (LVSCW_AUTOSIZE_USEHEADER).
      int cx = static_cast<int>(static_cast<short>(LOWORD(lParam)));
      list.columns[wParam].cx = cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER
                                    ? ColumnAutoWidth(list, wParam, cx == LVSCW_AUTOSIZE_USEHEADER)
                                    : std::max(cx, 0);
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = list.exStyle;
      // A mask of 0 means that all style bits are replaced; otherwise bits outside the mask keep
      // their value.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      list.exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // When check boxes are switched on, rows that have no state image yet start as unchecked;
      // existing marks are kept.
      if ((list.exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (Row& row : list.rows)
          if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return list.exStyle;
    case LVM_APPROXIMATEVIEWRECT: {
      RECT client{};
      GetClientRect(window, &client);
      // A count of -1 asks for the rows now in the list. Three rows need 24 + 3 * 20 = 84 pixels
      // in height.
      int count = static_cast<int>(wParam) == -1 ? static_cast<int>(list.rows.size()) : static_cast<int>(wParam);
      LONG width = std::max<LONG>(client.right, TotalWidth(list));
      LONG height = kHeaderHeight + std::max(count, 0) * kRowHeight;
      // Width and height share one 32-bit result, so each is capped at what 16 bits can hold.
      return MAKELONG(std::min<LONG>(width, 0xFFFF), std::min<LONG>(height, 0xFFFF));
    }
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (!compare) return FALSE;
      // The rows stay readable while the comparison runs: the sort works on a copy.
      std::vector<Row> sorted = list.rows;
      LPARAM context = static_cast<LPARAM>(wParam);
      // The callback receives the params of two rows and the caller's context, not indexes. Rows
      // that compare equal keep their order. The callback must order consistently, as
      // std::stable_sort requires, and edits it makes to the rows are lost when the sorted copy
      // replaces them.
      std::stable_sort(sorted.begin(), sorted.end(),
                       [&](Row const& a, Row const& b) { return compare(a.param, b.param, context) < 0; });
      list.rows = std::move(sorted);
      return TRUE;
    }
    case LVM_FINDITEMW: {
      auto* find = reinterpret_cast<LVFINDINFOW*>(lParam);
      if (!find) return -1;
      int start = static_cast<int>(wParam);
      // As with LVM_GETNEXTITEM, the given row itself is skipped and -1 searches from the top.
      // Either criterion is enough for a match; the string is compared with the whole text of the
      // first column, ignoring case.
      for (std::size_t i = static_cast<std::size_t>(std::max(start + 1, 0)); i < list.rows.size(); ++i) {
        if ((find->flags & LVFI_PARAM) && list.rows[i].param == find->lParam) return static_cast<LRESULT>(i);
        if ((find->flags & LVFI_STRING) && find->psz &&
            tlm::platform::EqualsNoCase(list.Text(list.rows[i], 0), tlm::platform::View16(find->psz)))
          return static_cast<LRESULT>(i);
      }
      return -1;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !list.Has(wParam)) return FALSE;
      LONG top = RowTop(list, wParam);
      LONG left = -list.scrollX, right = left + TotalWidth(list);
      // The rectangle is also input: top holds the column and left the LVIR_ code, so both are
      // read before the result overwrites them. With widths 100, 50 and 80 and no scrolling,
      // column 2 spans 150 to 230. Column 0 takes the path of a plain item rectangle.
      if (message == LVM_GETSUBITEMRECT && rect->top > 0) {
        std::size_t column = static_cast<std::size_t>(rect->top);
        if (column >= list.columns.size()) return FALSE;
        for (std::size_t c = 0; c < column; ++c) left += list.columns[c].cx;
        right = left + list.columns[column].cx;
      } else if (rect->left == LVIR_LABEL && !list.columns.empty()) {
        right = left + list.columns[0].cx;
        // The label begins to the right of the small icon, which is counted as 16 pixels wide.
        if (list.images[LVSIL_SMALL]) left += 16;
      }
      *rect = RECT{left, top, right, top + kRowHeight};
      return TRUE;
    }
    case LVM_ENSUREVISIBLE: {
      if (!list.Has(wParam)) return FALSE;
      RECT client{};
      GetClientRect(window, &client);
      LONG top = kHeaderHeight + static_cast<LONG>(wParam) * kRowHeight;
      // At least one row counts as visible, so a window lower than the header still gives a usable
      // scroll position.
      LONG visible = std::max<LONG>(client.bottom - kHeaderHeight, kRowHeight);
      if (top - kHeaderHeight < list.scrollY) list.scrollY = top - kHeaderHeight;
      // Scrolls just far enough to show the row's lower edge. With 100 visible pixels, row 7 ends
      // at 160 and scrollY becomes 60; a row already in view changes nothing.
      if (top + kRowHeight - kHeaderHeight > list.scrollY + visible) list.scrollY = top + kRowHeight - kHeaderHeight - visible;
      return TRUE;
    }
    case LVM_SCROLL:
      // wParam is unsigned, so the cast to int brings back the sign of a scroll to the left; the
      // offset stops at zero.
      list.scrollX = std::max<LONG>(0, list.scrollX + static_cast<int>(wParam));
      list.scrollY = std::max<LONG>(0, list.scrollY + static_cast<LONG>(lParam));
      return TRUE;
    case LVM_SETSELECTIONMARK: {
      int old = list.selectionMark;
      list.selectionMark = static_cast<int>(lParam);
      return old;
    }
    case LVM_GETSELECTIONMARK:
      return list.selectionMark;
    case LVM_SETIMAGELIST: {
      // LVSIL_SMALL is the last index of the images array; a greater one would reach past it.
      if (wParam > LVSIL_SMALL) return 0;
      HIMAGELIST old = list.images[wParam];
      list.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETSTRINGWIDTHW:
      return lParam ? TextWidth(std::u16string(tlm::platform::View16(reinterpret_cast<LPCWSTR>(lParam)))) : 0;
    case LVM_UPDATE:
      return list.Has(wParam) ? TRUE : FALSE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetControlState(window, std::make_shared<Progress>());
    return TRUE;
  }
  auto progress = std::static_pointer_cast<Progress>(ControlState(window));
  // The bounds check also lets everything but the progress messages reach DefWindowProcW before
  // the lock is taken, so default handling never runs under this non-recursive mutex.
  if (!progress || message < PBM_SETRANGE || message > PBM_GETPOS) return DefWindowProcW(window, message, wParam, lParam);
  std::lock_guard<std::mutex> guard(progress->lock);
  switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(progress->low, progress->high);
      // The older message packs both limits as 16-bit words into lParam, while PBM_SETRANGE32
      // passes them in full in wParam and lParam.
      progress->low = message == PBM_SETRANGE ? LOWORD(lParam) : static_cast<int>(wParam);
      progress->high = message == PBM_SETRANGE ? HIWORD(lParam) : static_cast<int>(lParam);
      // The position is pulled into the new range directly and not through Set, so changing the
      // range adds no entry to the recorded positions.
      progress->position = std::clamp(progress->position, progress->low, std::max(progress->low, progress->high));
      return old;
    }
    case PBM_SETPOS: return progress->Set(static_cast<int>(wParam));
    case PBM_DELTAPOS: return progress->Set(progress->position + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      int old = progress->step;
      progress->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      int next = progress->position + progress->step;
      // From 95 with step 10 in the range 0 to 100, the sum 105 overshoots by 5 and the bar
      // continues at 0 + 5 = 5. Reaching 100 exactly does not wrap.
      if (next > progress->high) next = progress->low + (next - progress->high);  // the bar wraps
      return progress->Set(next);
    }
    case PBM_GETRANGE: return wParam ? progress->low : progress->high;
    case PBM_GETPOS: return progress->position;
    default: return 0;
  }
}

LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetControlState(window, std::make_shared<ListView>());
    return TRUE;
  }
  // Holding the shared pointer here keeps the list valid for ListMessage even if a notification
  // leads the parent to destroy the window.
  auto list = ListOf(window);
  if (!list) return DefWindowProcW(window, message, wParam, lParam);
  return ListMessage(window, *list, message, wParam, lParam);
}

void EnsureSystemClasses() {
  // The initializer of a function-local static runs once, also when several threads arrive
  // together, so repeated calls register nothing again.
  static bool done = [] {
    RegisterSystemClass(WC_STATICW, StaticProc, 0);
    RegisterSystemClass(WC_BUTTONW, ButtonProc, 0);
    RegisterSystemClass(u"Edit", EditProc, 0);
    RegisterSystemClass(u"ComboBox", ComboBoxProc, 0);
    RegisterSystemClass(PROGRESS_CLASSW, ProgressProc, 0);
    RegisterSystemClass(WC_LISTVIEWW, ListViewProc, 0);
    // Dialog windows need DLGWINDOWEXTRA extra bytes, the room in which a dialog procedure's data
    // is kept.
    RegisterSystemClass(WC_DIALOGW, DefDlgProcW, DLGWINDOWEXTRA);
    return true;
  }();
  (void)done;
}

}  // namespace tlm::platform::ui

namespace tlm::platform {

std::vector<int> ProgressPositions(HWND progress) {
  auto state = std::static_pointer_cast<ui::Progress>(ui::ControlState(progress));
  if (!state) return {};
  // The history is copied under the lock, so the caller gets a consistent snapshot while the bar
  // may go on moving. A window without state yields an empty list.
  std::lock_guard<std::mutex> guard(state->lock);
  return state->positions;
}

// Plays a user's click: first the state changes with their LVN_ITEMCHANGED notifications, then
// NM_CLICK or NM_DBLCLK, so the parent's click handler finds the row already selected. A negative
// item leaves the selection alone and only sends the click.
void ClickListView(HWND listView, int item, bool doubleClick) {
  if (item >= 0) {
    LVITEMW clear{};
    // With state left at 0 and both bits in the mask, this message to all rows removes the old
    // selection and focus before the new row is selected.
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    LVITEMW select{};
    select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&select));
  }
  NMITEMACTIVATE nm{};
  nm.hdr = NMHDR{listView, static_cast<UINT_PTR>(GetDlgCtrlID(listView)), doubleClick ? NM_DBLCLK : NM_CLICK};
  nm.iItem = item;
  HWND parent = GetParent(listView);
  if (parent) SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

}  // namespace tlm::platform
