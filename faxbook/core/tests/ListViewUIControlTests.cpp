// Tests of the list row model and the observer links: selection, copying, sorting, the
// notifications and subject ids made on many threads at once.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "ListViewUIControl.h"
#include "Observer.h"
#include "RecordingEditorPort.h"
#include "tlmwin/unicode.h"

namespace {

// Drives list controls directly, without a phonebook: one helper fills rows from texts and another
// reads a column back as UTF-8, so whole orders compare against expected vectors. The observer
// records the subject ids it is told, letting the notification test check both the number of calls
// and their sender. The last test uses bare subjects to check ids made on several threads.
struct CountingObserver : Observer {
  std::vector<int> told;
  void Notify(int subjectId) override { told.push_back(subjectId); }
};

// Fills a list with one column's texts, item data 1, 2, 3 ...
void Fill(ListViewUIControl& list, std::vector<CXString> const& texts, int column = 0) {
  list.Attach(600);
  // Item data is the text's position plus one, so it still identifies a text after its row has
  // moved.
  for (std::size_t i = 0; i < texts.size(); ++i)
    list.SetItemText(list.InsertItem(static_cast<std::uint32_t>(i + 1), false), column, texts[i], false);
}

// The limit of 60 leaves the 51-character sort texts whole, so the last character that tells them
// apart stays visible.
std::vector<std::string> Column(ListViewUIControl const& list, int column = 0) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetItemCount(); ++i)
    out.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(list.GetItemText(i, column, 60))));
  return out;
}

}  // namespace

TEST(ListViewUIControlTest, SortsWithoutCaseAndBracketsBothWays) {
  struct Case {
    std::vector<CXString> texts;
    bool descending;
    std::vector<std::string> expected;
  } cases[] = {
      {{u"[b]", u"a", u"C"}, false, {"a", "[b]", "C"}},
      {{u"[b]", u"a", u"C"}, true, {"C", "[b]", "a"}},
      // Equal keys keep their order both ways.
      {{u"x", u"[X]", u"X"}, false, {"x", "[X]", "X"}},
      {{u"x", u"[X]", u"X"}, true, {"x", "[X]", "X"}},
      // Only the first 50 characters count.
      {{CXString(u'a', 50) + u"z", CXString(u'a', 50) + u"b"}, false,
       {std::string(50, 'a') + "z", std::string(50, 'a') + "b"}},
  };
  // A fresh list per case keeps an earlier sort from deciding the order of equal keys.
  for (auto const& c : cases) {
    ListViewUIControl list(1045);
    Fill(list, c.texts);
    list.SortItems(0, c.descending);
    EXPECT_EQ(Column(list), c.expected);
  }
  ListViewUIControl list(1045);
  Fill(list, {u"[b]", u"a"});
  // The first two arguments are item data, not rows: 2 is "a" and 1 is "[b]", so the result is
  // negative, and descending flips the sign.
  EXPECT_LT(list.CompareItems(2, 1, 0, false), 0);
  EXPECT_GT(list.CompareItems(2, 1, 0, true), 0);
}

TEST(ListViewUIControlTest, SelectionDataAndCopies) {
  ListViewUIControl list(1045);
  Fill(list, {u"a", u"b", u"c"});
  list.SetSelected(1, true);
  EXPECT_EQ(list.GetNextSelected(0), 1);
  // The search does not wrap: the selected row 1 lies before the start.
  EXPECT_EQ(list.GetNextSelected(2), -1);
  EXPECT_EQ(list.GetNextSelected(3), -1);  // past the last row
  EXPECT_EQ(list.GetItemData(7), ListViewUIControl::kNoData);
  EXPECT_TRUE(list.GetItemText(7, 0, 60).IsEmpty());
  EXPECT_EQ(list.FindItemByData(3), 2);
  EXPECT_EQ(list.GetItemText(0, 0, 0), CXString());

  ListViewUIControl target(1046);
  target.Attach(0);
  // Each copy goes in at row 0 and pushes the earlier ones down, so copying a, b, c leaves c, b,
  // a.
  for (int row : {0, 1, 2}) EXPECT_EQ(list.CopyItemTo(row, target), 0);
  EXPECT_EQ(Column(target), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(list.CopyItemTo(5, target), -1);

  // Row 1 is still selected from above, so the deletion takes both "a" and "b".
  list.SetSelected(0, true);
  list.DeleteSelectedItems();
  EXPECT_EQ(Column(list), (std::vector<std::string>{"c"}));
}

TEST(ListViewUIControlTest, ColumnsWidthsAndRedraw) {
  RecordingEditorPort port;
  ListViewUIControl list(1045, &port);
  EXPECT_EQ(list.GetColumnCount(), -1);  // no control yet
  list.Attach(0x10000 + 500);             // the low 16 bits of the measured width
  list.InsertColumn(0, u"Name", 20);
  list.InsertColumn(1, u"Org", 0);
  EXPECT_EQ(list.GetColumnCount(), 2);
  // 20 % of the 500 left after dropping the high bits.
  EXPECT_EQ(list.GetColumnWidth(0), 100);
  EXPECT_EQ(list.GetColumnWidth(1), -1);
  list.SetRedraw(false);
  list.InsertItem(1, true);  // no repaint while redraw is off
  list.SetRedraw(true);
  list.InsertItem(2, true);
  // The repaint held back while redraw was off is not made up for later; only the second insertion
  // asks for one.
  EXPECT_EQ(port.Calls(), (std::vector<std::string>{"redraw 1045 off", "redraw 1045 on", "repaint 1045 1"}));
}

TEST(ListViewUIControlTest, NotificationsSetOneFlagAndTellTheObservers) {
  ListViewUIControl list(1045);
  CountingObserver observer;
  list.AddObserver(&observer);
  list.AddObserver(&observer);  // once only
  using N = ListNotification;
  struct Case {
    // The return value and the flags are separate: a column click sets its flag and tells the
    // observers, yet returns false.
    N n;
    bool handled, selection, doubleClick, column;
  } cases[] = {
      {{N::ItemChanged, 0, 0x8, 0, 0x2, -1}, true, true, false, false},
      {{N::ItemChanged, 0, 0x8, 0x2, 0x2, -1}, false, false, false, false},  // selected bit unchanged
      {{N::ItemChanged, 0, 0x8 | 0x1, 0, 0x2, -1}, false, false, false, false},  // not only the state
      {{N::DoubleClick, 0, 0, 0, 0, -1}, true, false, true, false},
      {{N::ColumnClick, -1, 0, 0, 0, 3}, false, false, false, true},
      {{N::ColumnClick, 2, 0, 0, 0, 3}, false, false, false, false},
      {{N::Other, 0, 0, 0, 0, -1}, false, false, false, false},
  };
  int expectedCalls = 0;
  for (auto const& c : cases) {
    // One list serves all cases, so each call must also clear the flag left by the one before.
    EXPECT_EQ(list.HandleNotify(c.n), c.handled);
    EXPECT_EQ(list.WasSelectionChanged(), c.selection);
    EXPECT_EQ(list.WasDoubleClicked(), c.doubleClick);
    EXPECT_EQ(list.WasColumnClicked(), c.column);
    expectedCalls += c.selection || c.doubleClick || c.column;
  }
  // The later notification carrying column -1 does not overwrite the clicked column.
  EXPECT_EQ(list.GetClickedColumn(), 3);
  ASSERT_EQ(static_cast<int>(observer.told.size()), expectedCalls);
  for (int id : observer.told) EXPECT_EQ(id, list.GetSubjectId());
}

TEST(ObserverSubjectTest, IdsAreUniqueAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kEach = 500;
  // Sized before the threads start; each thread appends only to its own vector, so no lock is
  // needed.
  std::vector<std::vector<int>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&ids, t] {
      for (int i = 0; i < kEach; ++i) ids[static_cast<std::size_t>(t)].push_back(ObserverSubject().GetSubjectId());
    });
  for (auto& t : threads) t.join();
  std::set<int> all;
  for (auto const& v : ids) all.insert(v.begin(), v.end());
  // The set drops duplicates, so one repeated id would leave fewer than 8 * 500 = 4000.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_GT(*all.begin(), 0);
}
