// Tests of ListViewBase over the list-view control model: columns and widths, rows and cells,
// sorting, selection and the notifications a dialog forwards.
#include <gtest/gtest.h>

#include <vector>

#include "ListViewBase.h"
#include "OwnClassWindow.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

ListViewBase* g_list = nullptr;
std::vector<bool> g_answers;

// The dialog: forwards every WM_NOTIFY to the list and keeps the answers.
LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && g_list) g_answers.push_back(g_list->processWindowsMessage(window, message, wParam, lParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

class ListViewBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { g_answers.clear(); }
  void TearDown() override { g_list = nullptr; }
  windowstest::OwnClassWindow window_{u"tlmListDialog", DialogProc, 0, 0, 500, 400};
  HWND dialog_ = window_.get();
};

TEST_F(ListViewBaseTest, CreatesAReportViewAndSizesColumns) {
  // 200 dialog units are 300 pixels wide: the view width.
  ListViewBase list(dialog_, 12, nullptr, 0, 0, 200, 100, true, 0, false);
  ASSERT_NE(list.getWindow(), nullptr);
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(list.getWindow(), GWL_STYLE));
  EXPECT_EQ(style & (LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_VISIBLE | WS_CHILD),
            LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_VISIBLE | WS_CHILD);
  EXPECT_EQ(SendMessageW(list.getWindow(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(GetDlgItem(dialog_, 12), list.getWindow());
  EXPECT_EQ(list.getTotalViewWidth(), 300);

  struct Case {
    int width;
    const char16_t* title;
    int percent;
    int expected;
  } cases[] = {
      {LVSCW_AUTOSIZE, u"Name", 25, 75},   // a quarter of the view
      {LVSCW_AUTOSIZE, u"Model", 0, 52},   // the header fits: 5 characters of 8 plus padding
      {40, u"Port", 50, 40},               // a given width stays
  };
  for (int i = 0; i < 3; ++i) {
    list.insertColumn(i, cases[i].width, CXString(cases[i].title), cases[i].percent);
    EXPECT_EQ(list.listViewGetColumnWidth(i), cases[i].expected) << i;
  }
  EXPECT_EQ(list.getColumnCount(), 3);
  EXPECT_EQ(list.listViewGetColumnWidth(-1), 0);
  EXPECT_FALSE(list.listViewDeleteColumn(0)) << "the first column stays";
  EXPECT_TRUE(list.listViewDeleteColumn(2));
  EXPECT_EQ(list.getColumnCount(), 2);
}

TEST_F(ListViewBaseTest, AFirstColumnGivesAnEmptyViewItsWidth) {
  ListViewBase list(dialog_, 13, nullptr, 0, 0, 0, 50, false, 0, true);
  EXPECT_EQ(list.getTotalViewWidth(), 0);
  EXPECT_FALSE(GetWindowLongPtrW(list.getWindow(), GWL_STYLE) & LVS_NOSORTHEADER);
  list.insertColumn(0, LVSCW_AUTOSIZE, CXString(u"Abc"), 50);
  EXPECT_EQ(list.getTotalViewWidth(), 3 * 8 + 12);
  EXPECT_EQ(list.listViewGetColumnWidth(0), (3 * 8 + 12) / 2);
}

TEST_F(ListViewBaseTest, RowsCellsSortingAndSelection) {
  ListViewBase list(dialog_, 14, nullptr, 0, 0, 200, 100, true, 0, false);
  list.insertColumn(0, 100, CXString(u"Name"), 0);
  list.insertColumn(1, 100, CXString(u"Size"), 0);
  const char16_t* names[] = {u"[b]", u"a", u"C"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.insertRowLparam(1000 + i, i + 4), i);
    list.changeRowData(i, 0, CXString(names[i]));
    list.changeRowData(i, 1, CXString(u"abcdef"));
  }
  EXPECT_EQ(list.getItemCount(), 3);
  EXPECT_EQ(list.getItemImageIndex(2), 6);
  EXPECT_EQ(list.getItemImageIndex(9), 0);
  CXString text;
  EXPECT_NE(list.getRowData(1, 1, text, 2), 0);
  EXPECT_EQ(text.Compare(u"ab"), 0) << "at most the characters asked for";
  EXPECT_EQ(list.getRowData(7, 0, text, 10), 0);
  EXPECT_TRUE(text.IsEmpty());

  list.SortListView(0, false);
  EXPECT_EQ(list.FindItem(1001), 0) << "a before [b]: brackets do not count";
  EXPECT_EQ(list.FindItem(1000), 1);
  EXPECT_EQ(list.FindItem(1002), 2) << "case does not count";
  list.SortListView(0, true);
  EXPECT_EQ(list.FindItem(1002), 0);
  EXPECT_EQ(list.FindItem(1001), 2);
  EXPECT_EQ(list.FindItem(5), -1);

  list.setColumnWidthToDisplayLongestText(1);
  EXPECT_EQ(list.listViewGetColumnWidth(1), 6 * 8);

  list.selectItem(2);
  EXPECT_EQ(list.getSelection(0), 2);
  EXPECT_EQ(list.getSelection(3), -1) << "a start past the last row";
  EXPECT_EQ(list.getItemParamSelection(0), 1001);
  EXPECT_EQ(list.getItemParamSelection(3), 0);
  list.listViewSetSelectionMark(0);
  EXPECT_TRUE(list.itemHasFocus(0));
  EXPECT_EQ(list.getSelectedItemCount(), 2);
  list.deselectItem(2);
  EXPECT_EQ(list.getSelectedItemCount(), 1);
  list.clearSelection();
  EXPECT_EQ(list.getSelectedItemCount(), 0);
  EXPECT_FALSE(list.itemHasFocus(0));

  RECT cell{};
  list.getCellRect(1, 1, cell, false);
  EXPECT_EQ(cell.left, 100);
  EXPECT_EQ(cell.right, 148);
  list.deleteData(0);
  EXPECT_EQ(list.getItemCount(), 2);
  list.deleteAllData();
  EXPECT_EQ(list.getItemCount(), 0);
}

TEST_F(ListViewBaseTest, SelectionChangesAndRowDoubleClicksAreRecognised) {
  ListViewBase list(dialog_, 15, nullptr, 0, 0, 200, 100, true, 0, false);
  list.insertColumn(0, 100, CXString(u"Name"), 0);
  list.insertRow(0);
  list.insertRow(0);
  g_list = &list;

  tlm::platform::ClickListView(list.getWindow(), 1, false);
  // Row 1 focused and selected (one change), then the click itself.
  EXPECT_EQ(g_answers, (std::vector<bool>{true, false}));
  g_answers.clear();
  list.setFocusOnItem(0);
  EXPECT_EQ(g_answers, (std::vector<bool>{false, false})) << "focus changes are no selection changes";
  g_answers.clear();
  tlm::platform::ClickListView(list.getWindow(), 1, true);
  EXPECT_EQ(g_answers.back(), true);
  EXPECT_TRUE(list.isRowDoubleClick());
  g_answers.clear();
  tlm::platform::ClickListView(list.getWindow(), -1, true);
  EXPECT_EQ(g_answers, std::vector<bool>{false}) << "a double click on empty space";
  EXPECT_FALSE(list.isRowDoubleClick());

  NMHDR other{dialog_, 99, NM_DBLCLK};
  EXPECT_FALSE(list.processWindowsMessage(dialog_, WM_NOTIFY, 99, reinterpret_cast<LPARAM>(&other)))
      << "another control's notification is not read as this list's";
  EXPECT_FALSE(list.processWindowsMessage(dialog_, WM_COMMAND, 0, 0));
}

TEST_F(ListViewBaseTest, CheckBoxesFollowTheStateImage) {
  ListViewBase list(dialog_, 16, nullptr, 0, 0, 200, 100, true, 0, false);
  list.insertColumn(0, 100, CXString(u"Name"), 0);
  list.setExtendedListViewStyle(true);
  int row = list.insertRow(0);
  EXPECT_FALSE(ListViewBase::getCheckState(list.getWindow(), row));
  LVITEMW item{};
  item.mask = LVIF_STATE;
  item.iItem = row;
  item.state = INDEXTOSTATEIMAGEMASK(2);
  item.stateMask = LVIS_STATEIMAGEMASK;
  EXPECT_TRUE(list.setItem(item));
  EXPECT_TRUE(ListViewBase::getCheckState(list.getWindow(), row));
  EXPECT_FALSE(ListViewBase::getCheckState(nullptr, row));
}

}  // namespace
