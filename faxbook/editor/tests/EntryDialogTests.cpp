// Scripted sessions of the entry dialog over real books: required fields, the restricted
// fields, previous and next over the individual rows, read-only mode, and the copy into the
// personal phonebook from a book on a shared location.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CPhonebookEntryDlg.h"
#include "EditorTestSupport.h"
#include "OldPhonebook.h"
#include "tlmwin/paths.h"

using tlm::testing::U8;
using D = CPhoneBookDlg;
using E = CPhonebookEntryDlg;

namespace {

class EntryDialogTest : public tlm::testing::EditorSession {
 protected:
  CPhoneBookDlg& OpenFour(bool readOnly = false) {
    return StartOn(MakeBook("four.tpb", true,
                            {{u"Carl", u"3", u"", u"", u"", u""}, {u"Anna", u"1", u"Org", u"", u"", u""},
                             {u"Bteam", u"", u"", u"", u"", u""}, {u"Bert", u"2", u"", u"", u"", u""}}),
                   readOnly);
  }
};

}  // namespace

TEST_F(EntryDialogTest, RequiredFieldsKeepTheDialogOpen) {
  CPhoneBookDlg& w = OpenFour();
  ui_.QueueEntry([&](E& d) {
    d.OnOk();  // nothing typed
    EXPECT_EQ(ui_.LastLine("dialog"), "dialog Required Field|Enter a name.");
    EXPECT_EQ(ui_.LastLine("focus"), "focus 186/1226");
    d.SetFieldText(0, u"Dora");
    d.OnOk();
    EXPECT_EQ(ui_.LastLine("dialog"), "dialog Required Field|Enter a fax number.");
    EXPECT_EQ(ui_.LastLine("focus"), "focus 186/1227");
    EXPECT_FALSE(d.GetResult());
    // '|' cannot be typed in the name; a paste (Ctrl+V) is refused in every field.
    d.TypeCharacter(0, u'|');
    d.TypeCharacter(1, 22);
    d.TypeCharacter(1, u'x');  // not a character of fax numbers
    d.TypeCharacter(1, u'4');
    EXPECT_EQ(U8(d.GetFieldText(0)), "Dora");
    EXPECT_EQ(U8(d.GetFieldText(1)), "4");
    EXPECT_EQ(ui_.Lines("beep").size(), 3u);
    d.OnOk();
  });
  w.OnCommand(D::kNewEntry);
  EXPECT_EQ(ui_.LastLine("end entry"), "end entry 1");
  EXPECT_EQ(ui_.LastLine("text 186/0"), "text 186/0 #1249 New Entry");  // the add caption, by its id and text
  EXPECT_EQ(ui_.Lines("show 186/1248"), (std::vector<std::string>{"show 186/1248 off"}));
  EXPECT_EQ(ui_.Lines("button 186"), (std::vector<std::string>{"button 186/1248 188/0 24x23", "button 186/1250 189/0 24x23",
                                                                "button 186/9 248/0 21x22"}));
  EXPECT_EQ(ui_.LastLine("image 186"), "image 186/1317 200");
  EXPECT_NE(Rows().find("Dora"), std::string::npos);
}

TEST_F(EntryDialogTest, PreviousAndNextWrapAndSkipGroups) {
  CPhoneBookDlg& w = OpenFour();
  ASSERT_EQ(Rows(), "rows 1045 Anna | Bert | [Bteam] | Carl");
  Select({"Bert"});
  ui_.QueueEntry([&](E& d) {
    EXPECT_EQ(U8(d.GetFieldText(0)), "Bert");
    d.OnNext();  // over the group
    EXPECT_EQ(U8(d.GetFieldText(0)), "Carl");
    d.OnNext();  // from the last row to the first
    EXPECT_EQ(U8(d.GetFieldText(0)), "Anna");
    EXPECT_EQ(U8(d.GetFieldText(2)), "Org");
    d.OnPrevious();  // and back over the end
    EXPECT_EQ(U8(d.GetFieldText(0)), "Carl");
    d.OnPrevious();
    EXPECT_EQ(U8(d.GetFieldText(0)), "Bert");
    // A change is saved when moving on.
    d.SetFieldText(2, u"Sales");
    d.OnNext();
    EXPECT_EQ(U8(d.GetFieldText(0)), "Carl");
    // A change that cannot be saved keeps the recipient.
    d.SetFieldText(1, CXString());
    d.OnPrevious();
    EXPECT_EQ(U8(d.GetFieldText(0)), "Carl");
    EXPECT_EQ(ui_.LastLine("focus"), "focus 186/1227");  // on the field that is missing
    d.OnCancel();
  });
  w.OnCommand(D::kProperties);
  EXPECT_EQ(ui_.LastLine("end entry"), "end entry 2");
  EXPECT_EQ(Rows(), "rows 1045 Carl* | Anna | [Bteam] | Bert");
  Select({"Bert"});
  EXPECT_EQ(U8(w.GetPhonebook().GetOrganization(w.GetList().GetNextSelected(0))), "Sales");
}

TEST_F(EntryDialogTest, ASingleRecipientStaysOnNext) {
  CPhoneBookDlg& w = StartOn(MakeBook("one.tpb", true, {{u"Solo", u"1", u"", u"", u"", u""}, {u"Grp", u"", u"", u"", u"", u""}}));
  Select({"Solo"});
  ui_.QueueEntry([&](E& d) {
    d.OnNext();
    d.OnPrevious();
    EXPECT_EQ(U8(d.GetFieldText(0)), "Solo");
    d.OnOk();
  });
  w.OnCommand(D::kProperties);
  EXPECT_EQ(ui_.LastLine("end entry"), "end entry 1");
}

TEST_F(EntryDialogTest, ReadOnlyBookClosesWithoutWriting) {
  CPhoneBookDlg& w = OpenFour(true);
  Select({"Anna"});
  ui_.QueueEntry([&](E& d) {
    EXPECT_TRUE(d.IsReadOnly());
    d.SetFieldText(0, u"Changed");  // a read-only field takes nothing
    EXPECT_EQ(U8(d.GetFieldText(0)), "Anna");
    d.OnOk();
  });
  w.OnCommand(D::kProperties);
  EXPECT_EQ(ui_.LastLine("end entry"), "end entry 1");
  EXPECT_EQ(ui_.Lines("readonly 186").size(), 6u);
  EXPECT_TRUE(ui_.Lines("limit 186").empty());
  EXPECT_NE(Rows().find("Anna"), std::string::npos);
}

TEST_F(EntryDialogTest, CopyToThePersonalPhonebook) {
  std::filesystem::create_directories(books_.Root() / "g" / "team");
  CXString shared = u"G:\\team\\shared.tpb";
  {
    RecordingEditorPort port;
    CPhonebook book(nullptr, port);
    ASSERT_TRUE(book.GetDB().CreatePhonebook(shared, true));
    EXPECT_EQ(book.AddNewEntry({u"Anna", u"1", u"", u"", u"", u""}, false, false), 0);
  }
  CXString personal = E::GetPersonalPhonebookPath();
  ASSERT_FALSE(personal.IsEmpty());
  EXPECT_EQ(U8(personal), U8(OldPhonebook().GetNewPhonebook()));
  ASSERT_FALSE(std::filesystem::exists(tlm::platform::MapPath(static_cast<LPCWSTR>(personal))));
  CPhoneBookDlg& w = StartOn(shared);
  Select({"Anna"});
  ui_.QueueEntry([&](E& d) {
    EXPECT_TRUE(d.IsPersonalBoxShown());
    d.SetAddToPersonal(true);
    d.OnOk();
  });
  w.OnCommand(D::kProperties);
  EXPECT_EQ(ui_.LastLine("show 186/1038"), "show 186/1038 on");
  // The personal book was made and holds the recipient.
  RecordingEditorPort port;
  CPhonebook book(nullptr, port);
  ASSERT_TRUE(book.GetDB().OpenPhonebook(personal, 1));
  ListViewUIControl list(1045);
  list.Attach(600);
  book.AttachMainList(&list, CPhonebook::kMainLayout);
  book.Reload(true);
  EXPECT_EQ(ScriptedEditorUi::RowsLine(list), "rows 1045 Anna*");
  // A local book does not offer the copy.
  ui_.ClearTranscript();
  StartOn(MakeBook("local.tpb", true, {{u"Bert", u"2", u"", u"", u"", u""}}));
  Select({"Bert"});
  ui_.QueueEntry([&](E& d) {
    EXPECT_FALSE(d.IsPersonalBoxShown());
    d.OnOk();
  });
  window_->OnCommand(D::kProperties);
  EXPECT_EQ(ui_.LastLine("show 186/1038"), "show 186/1038 off");
}

TEST_F(EntryDialogTest, APlantedFifoAtThePersonalBookIsLeftAlone) {
  std::filesystem::create_directories(books_.Root() / "g" / "team");
  CXString shared = u"G:\\team\\shared.tpb";
  {
    RecordingEditorPort port;
    CPhonebook book(nullptr, port);
    ASSERT_TRUE(book.GetDB().CreatePhonebook(shared, true));
    EXPECT_EQ(book.AddNewEntry({u"Anna", u"1", u"", u"", u"", u""}, false, false), 0);
  }
  auto personal = tlm::platform::MapPath(static_cast<LPCWSTR>(E::GetPersonalPhonebookPath()));
  std::filesystem::create_directories(personal.parent_path());
  ASSERT_EQ(::mkfifo(personal.c_str(), 0600), 0);
  CPhoneBookDlg& w = StartOn(shared);
  Select({"Anna"});
  ui_.QueueEntry([&](E& d) {
    d.SetAddToPersonal(true);
    d.OnOk();  // no wait on the FIFO, and the dialog still closes
  });
  w.OnCommand(D::kProperties);
  EXPECT_EQ(ui_.LastLine("end entry"), "end entry 1");
  EXPECT_TRUE(std::filesystem::is_fifo(personal));
}
