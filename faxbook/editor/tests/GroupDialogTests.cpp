// Scripted sessions of the group and add-members dialogs over real books: a new group from the
// selection, Cancel leaving a group as it was, OK writing the members once each, the entries
// to choose from and their search, and a read-only book.
#include <gtest/gtest.h>

#include "CAddGroupMemberDlg.h"
#include "CPhonebookGroupDlg.h"
#include "EditorTestSupport.h"

using tlm::testing::U8;
using D = CPhoneBookDlg;
using G = CPhonebookGroupDlg;
using A = CAddGroupMemberDlg;

namespace {

class GroupDialogTest : public tlm::testing::EditorSession {
 protected:
  CPhoneBookDlg& OpenBook(bool readOnly = false) {
    CXString path = MakeBook("g.tpb", true,
                             {{u"Anna", u"1", u"", u"", u"", u""}, {u"Bert", u"2", u"", u"", u"", u""},
                              {u"Carl", u"3", u"", u"", u"", u""}, {u"Dora", u"4", u"", u"", u"", u""},
                              {u"Old", u"", u"", u"", u"", u""}});
    return StartOn(path, readOnly);
  }
  // The member names of the group, by its row's id.
  std::vector<std::string> Members(std::string const& group) {
    CPhonebook& book = window_->GetPhonebook();
    PhonebookDB& db = book.GetDB();
    int id = db.GetGroupId(tlm::testing::U16(group));
    std::vector<std::string> names;
    if (id <= 0) return names;
    db.SetCurrentGroupId(static_cast<std::uint16_t>(id));
    db.LoadGroupMembers();
    for (std::uint16_t m : db.GetCurrentGroupMemberIds()) {
      PhonebookEntry e;
      if (db.GetPhonebookEntry(e, CXString(), CXString(), m)) names.push_back(U8(e.name));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

TEST_F(GroupDialogTest, NewGroupFromTheSelection) {
  CPhoneBookDlg& w = OpenBook();
  Select({"Anna", "Carl", "Dora", "[Old]"});  // a group row is not taken over
  ui_.QueueGroup([&](G& d) {
    EXPECT_EQ(ScriptedEditorUi::RowsLine(d.GetMemberList()), "rows 1262 Anna | Carl | Dora");
    d.OnOK();  // no name yet
    EXPECT_FALSE(d.GetResult());
    EXPECT_EQ(ui_.LastLine("box"), "box 48|Required Field|Enter a name for the group.");
    d.TypeCharacter(u'[');  // not a character of group names
    EXPECT_TRUE(d.GetName().IsEmpty());
    d.SetName(u"Friends");
    d.OnOK();
  });
  w.OnCommand(D::kNewGroup);
  EXPECT_EQ(ui_.LastLine("end group"), "end group 1");
  EXPECT_EQ(Members("Friends"), (std::vector<std::string>{"Anna", "Carl", "Dora"}));
  EXPECT_NE(Rows().find("[Friends]"), std::string::npos);
  EXPECT_EQ(w.GetPhonebook().GetActiveList(), &w.GetList());  // the main list again
}

TEST_F(GroupDialogTest, CancelLeavesTheGroupAndOkWritesMembersOnce) {
  CPhoneBookDlg& w = OpenBook();
  Select({"Anna", "Bert"});
  ui_.QueueGroup([](G& d) {
    d.SetName(u"Pair");
    d.OnOK();
  });
  w.OnCommand(D::kNewGroup);
  ASSERT_EQ(Members("Pair"), (std::vector<std::string>{"Anna", "Bert"}));
  // Remove a member, then Cancel: nothing changes.
  Select({"[Pair]"});
  ui_.QueueGroup([](G& d) {
    EXPECT_EQ(U8(d.GetName()), "Pair");
    d.GetMemberList().SetSelected(0, true);
    d.OnRemove();
    EXPECT_EQ(d.GetMemberList().GetItemCount(), 1);
    d.OnCancel();
  });
  w.OnCommand(D::kProperties);
  EXPECT_EQ(Members("Pair"), (std::vector<std::string>{"Anna", "Bert"}));
  // OK with the same members and a new name: each member once.
  Select({"[Pair]"});
  ui_.QueueGroup([](G& d) {
    d.SetName(u"Duo");
    d.OnOK();
  });
  w.OnCommand(D::kProperties);
  EXPECT_EQ(Members("Duo"), (std::vector<std::string>{"Anna", "Bert"}));
  EXPECT_EQ(w.GetPhonebook().GetDB().GetGroupMemberCount(static_cast<std::uint16_t>(
                w.GetPhonebook().GetDB().GetGroupId(u"Duo"))),
            2);
}

TEST_F(GroupDialogTest, AddMembersListsSearchAndNoDuplicates) {
  CPhoneBookDlg& w = OpenBook();
  Select({"Anna"});
  ui_.QueueAddMembers([&](A& d) {
    // Every individual entry, no group; the member chosen already is on the right.
    EXPECT_EQ(ScriptedEditorUi::RowsLine(d.GetEntries()), "rows 1279 Anna | Bert | Carl | Dora");
    EXPECT_EQ(ScriptedEditorUi::RowsLine(d.GetChosen()), "rows 1280 Anna");
    d.OnSearchChanged(u"c");
    EXPECT_EQ(ScriptedEditorUi::RowsLine(d.GetEntries()), "rows 1279 Carl");
    d.OnSearchChanged(CXString());
    d.GetEntries().SetSelected(0, true);  // Anna again
    d.GetEntries().SetSelected(3, true);  // Dora
    d.OnAdd();
    EXPECT_EQ(ScriptedEditorUi::RowsLine(d.GetChosen()), "rows 1280 Dora | Anna");
    EXPECT_EQ(d.GetEntries().GetSelectedCount(), 0);
    d.OnOk();
  });
  ui_.QueueGroup([&](G& d) {
    d.SetName(u"Team");
    d.OnAddMembers();
    EXPECT_EQ(ScriptedEditorUi::RowsLine(d.GetMemberList()), "rows 1262 Dora | Anna");
    d.OnOK();
  });
  w.OnCommand(D::kNewGroup);
  EXPECT_EQ(Members("Team"), (std::vector<std::string>{"Anna", "Dora"}));
  EXPECT_TRUE(ui_.AllAnswersUsed());
  EXPECT_NE(Rows().find("[Team]"), std::string::npos);  // the main list is whole again
  EXPECT_NE(Rows().find("Bert"), std::string::npos);
}

TEST_F(GroupDialogTest, ReadOnlyBook) {
  CPhoneBookDlg& w = OpenBook(true);
  Select({"[Old]"});
  ui_.QueueGroup([&](G& d) {
    EXPECT_TRUE(d.IsReadOnly());
    d.SetName(u"Other");
    EXPECT_EQ(U8(d.GetName()), "Old");
    d.OnAddMembers();  // the button is hidden
    d.OnCancel();
  });
  w.OnCommand(D::kProperties);
  EXPECT_EQ(ui_.LastLine("show 190/1046"), "show 190/1046 off");
  EXPECT_EQ(ui_.LastLine("show 190/1018"), "show 190/1018 off");
  EXPECT_EQ(ui_.LastLine("enable 190/1259"), "enable 190/1259 off");
  EXPECT_TRUE(ui_.Lines("run addmembers").empty());
}
