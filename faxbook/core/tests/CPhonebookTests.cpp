// Tests of the view-model over real books of the built engine: rows and columns, field limits of
// both formats, the filter, the character check, adding, changing, comparing and deleting by
// row, groups and names with brackets, and sorting by every column.
#include <gtest/gtest.h>

#include "CPhonebook.h"
#include "FaxbookTestSupport.h"

using tlm::testing::EditorFixture;
using tlm::testing::Utf8;
using Texts = CPhonebook::Texts;

namespace {

class CPhonebookTest : public EditorFixture {};

// The stored record of a row.
PhonebookEntry Stored(CPhonebook& book, int row) {
  PhonebookEntry e;
  EXPECT_TRUE(book.FindEntry(e, row));
  return e;
}

}  // namespace

TEST_F(CPhonebookTest, RowsColumnsAndGroups) {
  CPhonebook& book = NewBook("rows.tpb", true,
                             {{u"Anna", u"+49 (30) 1234", u"Sales", u"555", u"anna@x", u"12"}, {u"Team", u"", u"", u"", u"", u""}});
  ASSERT_EQ(list_.GetColumnCount(), 6);
  std::vector<std::string> headers;
  for (int c = 0; c < 6; ++c) headers.push_back(Utf8(list_.GetColumn(c).header));
  EXPECT_EQ(headers, (std::vector<std::string>{"Name", "Fax Number", "Organization", "Phone Number", "E-mail Address",
                                               "Mailbox"}));
  EXPECT_EQ(list_.GetColumnWidth(0), 120);  // 20 % of 600
  EXPECT_EQ(list_.GetColumnWidth(5), 96);

  int anna = RowNamed(u"Anna");
  int team = RowNamed(u"[Team]");  // an empty fax number makes a group
  ASSERT_GE(anna, 0);
  ASSERT_GE(team, 0);
  EXPECT_EQ(Utf8(book.GetMailbox(anna)), "12");
  EXPECT_EQ(Utf8(book.GetOrganization(anna)), "Sales");
  EXPECT_TRUE(book.GetFaxNumber(team).IsEmpty());
  EXPECT_EQ(Utf8(book.GetName(team)), "Team");
  EXPECT_FALSE(book.IsIndividualEntry(team));
  EXPECT_TRUE(book.IsIndividualEntry(anna));
  EXPECT_EQ(Stored(book, team).type, 2);
  EXPECT_TRUE(book.LoadGroupEntry(team));
  EXPECT_FALSE(book.LoadGroupEntry(anna));
  EXPECT_FALSE(book.LoadGroupEntry(9));
  EXPECT_TRUE(book.GetName(9).IsEmpty());  // a row past the end

  // A second layout: the member lists' two halves, the rest sized to their headers.
  ListViewUIControl members(1300);
  members.Attach(400);
  members.InsertColumn(0, u"old", 10);
  book.SetupColumns(members, CPhonebook::kMemberLayout);
  ASSERT_EQ(members.GetColumnCount(), 6);  // the old column does not stay behind
  EXPECT_EQ(members.GetColumnWidth(1), 200);
  EXPECT_EQ(members.GetColumnWidth(2), -1);
  EXPECT_EQ(book.CopyAllItems(list_, members), 2);
  EXPECT_EQ(members.GetItemText(0, 0, 60), list_.GetItemText(0, 0, 60));
  EXPECT_TRUE(book.ListContainsId(Stored(book, anna).id, members));
  EXPECT_FALSE(book.ListContainsId(999, members));
}

TEST_F(CPhonebookTest, FieldLimitsOfBothFormats) {
  CXString longName = CXString(u'N', 40);
  Texts texts = {longName, CXString(u'1', 50), CXString(u'o', 70), CXString(u'2', 70), CXString(u'e', 70), u"12345"};
  struct Case {
    const char* file;
    bool unicode;
    int name, fax, organization, phone, email;
    const char* mailbox;
  } cases[] = {
      {"limits.tpb", true, 31, 46, 59, 46, 59, "123"},
      {"limits.pb", false, 31, 46, 59, 59, 59, "12345"},
  };
  for (auto const& c : cases) {
    CPhonebook& book = NewBook(c.file, c.unicode, {texts});
    PhonebookEntry e = Stored(book, 0);
    EXPECT_EQ(e.name.GetLength(), c.name) << c.file;
    EXPECT_EQ(e.faxNumber.GetLength(), c.fax) << c.file;
    EXPECT_EQ(e.organization.GetLength(), c.organization) << c.file;
    EXPECT_EQ(e.phoneNumber.GetLength(), c.phone) << c.file;
    EXPECT_EQ(e.emailAddress.GetLength(), c.email) << c.file;
    EXPECT_EQ(Utf8(e.mailbox), c.mailbox) << c.file;
  }
  // Old format: the mailbox right-aligned in three places, shown without the padding; empty
  // stays empty.
  CPhonebook& old = NewBook("mailbox.pb", false, {{u"A", u"1", u"", u"", u"", u"5"}, {u"B", u"2", u"", u"", u"", u""}});
  EXPECT_EQ(Utf8(Stored(old, RowNamed(u"A")).mailbox), "  5");
  EXPECT_EQ(Utf8(old.GetMailbox(RowNamed(u"A"))), "5");
  EXPECT_EQ(Utf8(Stored(old, RowNamed(u"B")).mailbox), "");
  // Changing only what lies beyond the limits counts as no change.
  int a = RowNamed(u"A");
  EXPECT_TRUE(old.IsSameEntry(a, {u"A", u"1", u"", u"", u"", u"5"}));
  EXPECT_FALSE(old.IsSameEntry(a, {u"A", u"1", u"", u"", u"", u"6"}));
}

TEST_F(CPhonebookTest, OldFormatNamesKeepDoubleByteCharactersWhole) {
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "932");
  CXString base = CXString(u'a', 30);
  // 30 ASCII bytes and a two-byte character: 32 bytes, one more than a name holds.
  CPhonebook& book = NewBook("sjis.pb", false, {{base + u"\x65E5", u"1", u"", u"", u"", u""}});
  PhonebookEntry e = Stored(book, 0);
  EXPECT_EQ(e.name, base);  // the character is left out whole, not cut in half
  EXPECT_TRUE(book.IsSameEntry(0, {base + u"\x65E5", u"1", u"", u"", u"", u""}));
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "1252");
  // A name longer than 31 positions differing only beyond them.
  CPhonebook& latin = NewBook("long.pb", false, {{CXString(u'x', 31) + u"abc", u"1", u"", u"", u"", u""}});
  EXPECT_TRUE(latin.IsSameEntry(0, {CXString(u'x', 31) + u"zzz", u"1", u"", u"", u"", u""}));
  EXPECT_FALSE(latin.IsSameEntry(0, {CXString(u'x', 30) + u"zzz", u"1", u"", u"", u"", u""}));
}

TEST_F(CPhonebookTest, IsSameEntryIsExactInNewBooks) {
  CPhonebook& book = NewBook("same.tpb", true, {{u"Anna", u"1", u"Org", u"2", u"a@b", u"3"}});
  EXPECT_TRUE(book.IsSameEntry(0, {u"Anna", u"1", u"Org", u"2", u"a@b", u"3"}));
  EXPECT_FALSE(book.IsSameEntry(0, {u"anna", u"1", u"Org", u"2", u"a@b", u"3"}));
  for (int field = 1; field < 6; ++field) {
    Texts t = {u"Anna", u"1", u"Org", u"2", u"a@b", u"3"};
    t[static_cast<std::size_t>(field)] += u"9";
    EXPECT_FALSE(book.IsSameEntry(0, t)) << field;
  }
  EXPECT_FALSE(book.IsSameEntry(5, {u"Anna", u"1", u"Org", u"2", u"a@b", u"3"}));
}

TEST_F(CPhonebookTest, CharacterCheckLooksAtFaxAndMailboxOnly) {
  // Names of every script are listed; before, names were checked against the fax characters.
  CPhonebook& book = NewBook("check.tpb", true,
                             {{u"Bob", u"123", u"", u"", u"", u""}, {u"\x5D3\x5D5\x5D3", u"456", u"", u"", u"", u"7"}});
  EXPECT_EQ(list_.GetItemCount(), 2);
  // Entries whose fax number or mailbox hold other characters stay in the file, unlisted.
  ASSERT_GT(book.GetDB().AddEntry(u"Letters", u"12a", u"", u"", u"", u"", false), 0);
  ASSERT_GT(book.GetDB().AddEntry(u"Box", u"12", u"", u"", u"", u"x", false), 0);
  book.Reload(true);
  EXPECT_EQ(list_.GetItemCount(), 2);
  EXPECT_GE(book.GetDB().GetPhonebookEntryId(u"Letters", u"12a"), 0);
  EXPECT_TRUE(book.HasAllowedCharacters(u"+1 (2) 3*4#5,6-7", u"123"));
  EXPECT_FALSE(book.HasAllowedCharacters(u"1.2", u""));
  EXPECT_FALSE(book.HasAllowedCharacters(u"1", u"1 "));
}

TEST_F(CPhonebookTest, FilterAndReload) {
  CPhonebook& book = NewBook("filter.tpb", true,
                             {{u"Anna", u"1", u"", u"", u"", u""}, {u"anton", u"2", u"", u"", u"", u""},
                              {u"Bert", u"3", u"", u"", u"", u""}, {u"Angels", u"", u"", u"", u"", u""}});
  EXPECT_EQ(list_.GetItemCount(), 4);
  book.SetFilter(u"an");
  book.Reload(true);
  EXPECT_EQ(list_.GetItemCount(), 3);  // Anna, anton and the group Angels, without case
  book.Reload(false);
  EXPECT_EQ(list_.GetItemCount(), 2);
  EXPECT_EQ(list_.GetNextSelected(0), 0);  // row 0 is selected after a fill
  book.Clear();
  EXPECT_TRUE(book.GetFilter().IsEmpty());
  EXPECT_EQ(list_.GetItemCount(), 0);
  EXPECT_FALSE(book.IsOpen());
  book.Reload(true);  // no book: nothing
  EXPECT_EQ(list_.GetItemCount(), 0);
}

TEST_F(CPhonebookTest, AddModifyAndDeleteByRow) {
  CPhonebook& book = NewBook("edit.tpb", true, {{u"Bert", u"2", u"", u"", u"", u""}});
  EXPECT_EQ(book.AddNewEntry({u"  ", u"1", u"", u"", u"", u""}, false, true), 1);  // a blank name
  EXPECT_EQ(book.AddNewEntry({u"Anna", u"1", u"", u"", u"", u""}, false, true), 0);
  EXPECT_EQ(Column(), (std::vector<std::string>{"Anna", "Bert"}));  // shown and sorted by name
  EXPECT_EQ(book.AddNewEntry({u"Anna", u"1", u"", u"", u"", u""}, false, true), 18);
  EXPECT_EQ(book.AddNewEntry({u"Anna", u"1", u"", u"", u"", u""}, true, true), 18);
  EXPECT_EQ(boxes_->Calls().size(), 1u);  // the existing-entry warning, once asked for

  // A name with brackets is an individual entry: it can be changed, and its row keeps its kind.
  EXPECT_EQ(book.AddNewEntry({u"[Boss]", u"9", u"", u"", u"", u""}, false, true), 0);
  int boss = RowNamed(u"[Boss]");
  ASSERT_GE(boss, 0);
  EXPECT_TRUE(book.IsIndividualEntry(boss));
  EXPECT_EQ(Utf8(book.GetName(boss)), "[Boss]");
  book.SelectOnly(boss);
  EXPECT_EQ(book.GetSelectedIndex(), boss);
  EXPECT_TRUE(book.ModifySelected({u"[Boss] Senior", u"99", u"HQ", u"", u"", u"1"}));
  EXPECT_EQ(Utf8(list_.GetItemText(boss, 0, 60)), "[Boss] Senior");
  EXPECT_TRUE(book.IsSameEntry(boss, {u"[Boss] Senior", u"99", u"HQ", u"", u"", u"1"}));
  list_.SetSelected(0, true);
  EXPECT_FALSE(book.ModifySelected({u"X", u"1", u"", u"", u"", u""}));  // two selected
  EXPECT_EQ(book.GetSelectedIndex(), -1);

  // Deleting the selected rows deletes their entries; the others stay.
  book.SelectOnly(RowNamed(u"Anna"));
  list_.SetSelected(RowNamed(u"[Boss] Senior"), true);
  port_.ClearCalls();
  book.DeleteSelected();
  EXPECT_EQ(Column(), (std::vector<std::string>{"Bert"}));
  EXPECT_EQ(port_.WaitDepth(), 0);
  EXPECT_NE(std::find(port_.Calls().begin(), port_.Calls().end(), "redraw 1045 off"), port_.Calls().end());
  book.Reload(true);
  EXPECT_EQ(Column(), (std::vector<std::string>{"Bert"}));
}

TEST_F(CPhonebookTest, DeletingAGroupKeepsItsMembers) {
  CPhonebook& book = NewBook("group.tpb", true, {{u"Anna", u"1", u"", u"", u"", u""}, {u"Team", u"", u"", u"", u"", u""}});
  std::uint16_t team = static_cast<std::uint16_t>(book.GetDB().GetGroupId(u"Team"));
  ASSERT_TRUE(book.GetDB().AddEntryToGroup(team, u"Anna", u"1"));
  book.Reload(true);
  book.SelectOnly(RowNamed(u"[Team]"));
  book.DeleteSelected();
  book.Reload(true);
  EXPECT_EQ(Column(), (std::vector<std::string>{"Anna"}));
}

TEST_F(CPhonebookTest, SortsByEveryColumnBothWays) {
  CPhonebook& book = NewBook("sort.tpb", true,
                             {{u"bob", u"3", u"Zeta", u"20", u"c@x", u"2"},
                              {u"Alice", u"1", u"alpha", u"3", u"B@x", u"10"},
                              {u"Sales", u"", u"", u"", u"", u""},
                              {u"Carl", u"2", u"Beta", u"1", u"a@x", u"1"}});
  // Texts compare without case and brackets, as texts (so "10" before "2"); the group [Sales]
  // sorts under S and, with no texts of its own, first in the other columns.
  struct Case {
    int column;
    std::vector<std::string> ascending;
  } cases[] = {
      {0, {"Alice", "bob", "Carl", "[Sales]"}},
      {1, {"[Sales]", "Alice", "Carl", "bob"}},
      {2, {"[Sales]", "Alice", "Carl", "bob"}},
      {3, {"[Sales]", "Carl", "bob", "Alice"}},
      {4, {"[Sales]", "Carl", "Alice", "bob"}},
      {5, {"[Sales]", "Carl", "Alice", "bob"}},
  };
  for (auto const& c : cases) {
    book.SortByColumn(c.column);
    EXPECT_EQ(Column(), c.ascending) << c.column;
    book.SortByColumn(c.column);  // the same column again reverses the order
    std::vector<std::string> descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(Column(), descending) << c.column;
  }
}
