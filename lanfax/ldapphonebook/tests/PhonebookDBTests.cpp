// Tests of PhonebookDB over the built engine: opening each kind of book through each set, loads
// and their limit, groups as recipients, the warnings through the dialog host and conversion.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "PhonebookDB.h"
#include "PhonebookTestSupport.h"
#include "TestPrinter.h"
#include "TextResourceLoader.h"
#include "PrintDriver.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/ui.h"

using tlm::testing::BinFolder;
using tlm::testing::BookFolder;
using tlm::testing::WindowsName;

namespace {

std::u16string Str(WCHAR const* text) { return text; }
CXString Num(int i) { return CXString(std::to_string(i).c_str()); }

// A fresh folder below /tmp that every account may enter and read, removed at the end: a
// child that runs as another account finds its files there wherever the checkout lies.
class FolderForOthers {
 public:
  FolderForOthers() {
    std::string pattern = "/tmp/tlmbooks.XXXXXX";
    if (!mkdtemp(pattern.data()) || chmod(pattern.c_str(), 0755) != 0) throw std::runtime_error("no folder for others");
    path_ = pattern;
  }
  ~FolderForOthers() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FolderForOthers(FolderForOthers const&) = delete;
  FolderForOthers& operator=(FolderForOthers const&) = delete;
  std::filesystem::path const& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class PhonebookDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TextResourceLoader::Initialize(
        WindowsName(BinFolder() / "Talmo" / "Language Data" / "V5.0" / "en-us" / "tlmtxtKq.dll"), true));
  }
  // A model whose engine is the one beside the test program.
  std::unique_ptr<PhonebookDB> Model(bool kindFlag = false) {
    auto db = std::make_unique<PhonebookDB>();
    db->Initialize(nullptr, CXString(), kindFlag);
    return db;
  }
  // A book with entries and a group made through the model; answers the group's id.
  std::uint16_t Fill(PhonebookDB& db, CXString const& path, bool unicode) {
    EXPECT_TRUE(db.CreatePhonebook(path, unicode));
    EXPECT_GT(db.AddEntry(u"Anna", u"111", u"Sales", u"Berlin", u"x", u"7", false), 0);
    int gone = db.AddEntry(u"Gone", u"000", u"", u"", u"", u"", false);
    EXPECT_GT(db.AddEntry(u"Bert", u"222", u"", u"", u"", u"", false), 0);
    EXPECT_TRUE(db.DeleteEntryFromPhonebook(static_cast<std::uint16_t>(gone)));  // ids of a new book differ
    std::uint16_t group = 0;
    EXPECT_GT(db.AddGroup(u"Team", group, false), 0);
    EXPECT_TRUE(db.AddEntryToGroup(group, u"Anna", u"111"));
    EXPECT_TRUE(db.AddEntryToGroup(group, u"Bert", u"222"));
    return group;
  }

  BookFolder books_;
  tlm::platform::ScopedRecordingMessageBoxHost boxes_;
};

TEST_F(PhonebookDBTest, OpensBothKindsWithinTheRetryLimit) {
  for (bool unicode : {true, false}) {
    CXString path = books_.Book(unicode ? "u.tpb" : "a.pb");
    {
      auto db = Model();
      Fill(*db, path, unicode);
    }
    for (int mode : {0, 1}) {
      auto db = Model();
      ASSERT_TRUE(db->OpenPhonebook(path, mode)) << unicode;
      EXPECT_EQ(db->IsPhonebookUnicode(), unicode);
      EXPECT_EQ(db->IsReadOnly(), mode == 1);
      std::vector<FAX_RECIPIENT> all;
      ASSERT_TRUE(db->LoadPhonebook(all, true));
      EXPECT_EQ(all.size(), 3u) << unicode;
    }
  }
  EXPECT_TRUE(boxes_->Calls().empty());
}

TEST_F(PhonebookDBTest, RecipientsOfEntriesAndGroups) {
  auto db = Model(true);
  std::uint16_t group = Fill(*db, books_.Book("r.tpb"), true);
  std::vector<FAX_RECIPIENT> all;
  ASSERT_TRUE(db->LoadPhonebook(all, true));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(Str(all[0].name), u"Anna");
  EXPECT_EQ(Str(all[0].faxNumber), u"111");
  EXPECT_EQ(Str(all[0].field0), u"Sales");
  EXPECT_EQ(Str(all[0].field3), u"Berlin");
  EXPECT_EQ(all[0].number, 7u);
  EXPECT_EQ(all[0].kind, kRecipientEntryAlternate);
  // The group took the slot the removed entry left.
  auto const& team = all[1];
  EXPECT_EQ(team.id, group);
  EXPECT_EQ(Str(team.name), u"[Team]");
  EXPECT_EQ(Str(team.faxNumber), u"");
  EXPECT_EQ(team.kind, kRecipientGroupAlternate);
  ASSERT_TRUE(db->LoadPhonebook(all, false));
  EXPECT_EQ(all.size(), 2u);
  db->SetPhonebookFilter(u"b");
  ASSERT_TRUE(db->LoadPhonebook(all, true));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Str(all[0].name), u"Bert");
  db->SetCurrentGroupId(group);
  ASSERT_TRUE(db->LoadGroupMembers());
  EXPECT_EQ(db->GetCurrentGroupSize(), 2);
  EXPECT_EQ(db->GetGroupId(u"team"), group);
}

TEST_F(PhonebookDBTest, TextsAreCutToTheirFieldsAndTerminated) {
  auto db = Model();
  ASSERT_TRUE(db->CreatePhonebook(books_.Book("long.tpb"), true));
  std::u16string longName(100, u'n'), longFax(100, u'9');
  ASSERT_GT(db->AddEntry(longName.c_str(), longFax.c_str(), u"", u"", u"", u"99999999999", false), 0);
  std::vector<FAX_RECIPIENT> all;
  ASSERT_TRUE(db->LoadPhonebook(all, false));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Str(all[0].name), std::u16string(31, u'n'));
  EXPECT_EQ(Str(all[0].faxNumber), std::u16string(46, u'9'));
  EXPECT_EQ(all[0].number, 0xFFFFFFFFu);
}

TEST_F(PhonebookDBTest, WarningsGoThroughTheDialogHost) {
  auto db = Model();
  std::uint16_t group = Fill(*db, books_.Book("w.tpb"), true);
  EXPECT_EQ(db->AddEntry(u"anna", u"333", u"", u"", u"", u"", true), kPhonebookNameExists);
  std::uint16_t again = 0;
  EXPECT_EQ(db->AddGroup(u"TEAM", again, true), kPhonebookNameExists);
  EXPECT_TRUE(db->isPhonebookFull(1000, true));
  EXPECT_FALSE(db->isPhonebookFull(999, true));
  EXPECT_FALSE(db->OpenPhonebook(books_.Book("missing.tpb"), 0));
  EXPECT_TRUE(db->GetPhonebook().IsEmpty());
  auto calls = boxes_->Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].caption, u"Entry Exists");
  EXPECT_NE(calls[0].text.find(u"\"anna\" (fax number 333)"), std::u16string::npos);
  EXPECT_EQ(calls[1].caption, u"Group Exists");
  EXPECT_EQ(calls[2].caption, u"Phonebook Full");
  EXPECT_NE(calls[2].text.find(u"at most 1000"), std::u16string::npos);
  EXPECT_EQ(calls[3].caption, u"Phonebook Error");
  EXPECT_NE(calls[3].text.find(std::u16string(books_.Book("missing.tpb"))), std::u16string::npos);
  EXPECT_NE(group, 0);
}

TEST_F(PhonebookDBTest, LoadStopsAfter1001Recipients) {
  CXString path = books_.Book("big.tpb");
  {
    auto db = Model();
    ASSERT_TRUE(db->CreatePhonebook(path, true));
    for (int i = 0; i < kPhonebookMaxRecords; ++i)
      ASSERT_GT(db->AddEntry(CXString(u"n") + Num(i), u"1", u"", u"", u"", u"", false), 0) << i;
    EXPECT_EQ(db->AddEntry(u"over", u"1", u"", u"", u"", u"", true), kPhonebookFull);
  }
  // Past the engine's limit, as another program may have written it: five more copies of the
  // first slot and a header that counts them.
  auto file = books_.File("big.tpb");
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::uint32_t slotSize = 0, slotCount = 0;
  std::memcpy(&slotSize, &bytes[20], 4);
  std::memcpy(&slotCount, &bytes[16], 4);
  ASSERT_EQ(bytes.size(), 64u + slotSize * slotCount);
  for (int i = 0; i < 5; ++i) bytes += bytes.substr(64, slotSize);
  slotCount += 5;
  std::memcpy(&bytes[16], &slotCount, 4);
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), 60));
  std::memcpy(&bytes[60], &crc, 4);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  auto db = Model();
  ASSERT_TRUE(db->OpenPhonebook(path, 1));
  std::vector<FAX_RECIPIENT> all;
  ASSERT_TRUE(db->LoadPhonebook(all, true));
  EXPECT_EQ(all.size(), 1001u);
}

TEST_F(PhonebookDBTest, AnsiBookTextsTravelInTheAnsiCodePage) {
  CXString path = books_.Book("cp.pb");
  {
    auto db = Model();
    ASSERT_TRUE(db->CreatePhonebook(path, false));
    ASSERT_GT(db->AddEntry(u"M\u00fcller Caf\u00e9", u"030", u"", u"", u"", u"", false), 0);
  }
  std::ifstream in(books_.File("cp.pb"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find("M\xfcller Caf\xe9"), std::string::npos);  // CP1252 on disk
  auto db = Model();
  ASSERT_TRUE(db->OpenPhonebook(path, 0));
  EXPECT_FALSE(db->IsPhonebookUnicode());
  std::vector<FAX_RECIPIENT> all;
  ASSERT_TRUE(db->LoadPhonebook(all, false));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Str(all[0].name), u"M\u00fcller Caf\u00e9");
}

TEST_F(PhonebookDBTest, AnsiTextsAreCutBetweenDoubleByteCharacters) {
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "932");
  auto db = Model();
  ASSERT_TRUE(db->CreatePhonebook(books_.Book("sjis.pb"), false));
  // Sixteen two-byte characters: 32 bytes, one more than a name holds.
  std::u16string name(16, u'\u65E5');
  ASSERT_GT(db->AddEntry(name.c_str(), u"030", u"", u"", u"", u"", false), 0);
  std::vector<FAX_RECIPIENT> all;
  ASSERT_TRUE(db->LoadPhonebook(all, false));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Str(all[0].name), std::u16string(15, u'\u65E5'));  // the last one left out whole
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "1252");
}

TEST_F(PhonebookDBTest, ConversionKeepsGroupsWithRemappedMembers) {
  CXString old = books_.Book("default.pb");
  {
    auto db = Model();
    Fill(*db, old, false);
  }
  EXPECT_EQ(std::u16string(PhonebookDB::ConvertedBookPath(old)), std::u16string(books_.Book("default.tpb")));
  EXPECT_EQ(std::u16string(PhonebookDB::ConvertedBookPath(u"C:\\a.b\\book")), u"C:\\a.b\\book.tpb");
  auto db = Model();
  ASSERT_TRUE(db->OpenPhonebook(old, 0));
  ASSERT_TRUE(db->ConvertPhonebook());
  EXPECT_TRUE(db->IsPhonebookUnicode());
  EXPECT_EQ(std::u16string(db->GetPhonebook()), std::u16string(books_.Book("default.tpb")));
  std::vector<FAX_RECIPIENT> all;
  ASSERT_TRUE(db->LoadPhonebook(all, true));
  ASSERT_EQ(all.size(), 3u);
  int group = db->GetGroupId(u"Team");
  ASSERT_GT(group, 0);
  db->SetCurrentGroupId(static_cast<std::uint16_t>(group));
  ASSERT_TRUE(db->LoadGroupMembers());
  std::vector<std::u16string> names;
  for (std::uint16_t id : db->GetCurrentGroupMemberIds()) {
    FAX_RECIPIENT r;
    ASSERT_TRUE(db->GetPhonebookEntry(r, CXString(), CXString(), id));
    names.push_back(r.name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Anna", u"Bert"}));
  EXPECT_TRUE(std::filesystem::exists(books_.File("default.pb")));  // the old book stays
}

// A conversion killed half-way leaves no new book behind: its presence would stop the next
// start from converting, and the user would get a book with part of the entries.
TEST_F(PhonebookDBTest, AConversionKilledHalfWayLeavesNoNewBook) {
  CXString old = books_.Book("big.pb");
  constexpr int kEntries = 900;  // a book holds at most 1000
  {
    auto db = Model();
    ASSERT_TRUE(db->CreatePhonebook(old, false));
    for (int i = 0; i < kEntries; ++i)
      ASSERT_GT(db->AddEntry(CXString(u"Name ") + Num(i), Num(1000 + i), u"", u"", u"", u"", false), 0);
  }
  std::filesystem::path const converted = books_.File("big.tpb");
  std::filesystem::path const part = books_.File("big.tpb.part");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto db = Model();
    bool done = db->OpenPhonebook(old, 0) && db->ConvertPhonebook();
    _exit(done ? 0 : 1);
  }
  // Killed once the new book is being written.
  bool writing = false;
  for (int i = 0; i < 20000 && !writing; ++i) {
    std::error_code error;
    writing = (std::filesystem::exists(part, error) && std::filesystem::file_size(part, error) > 4096) ||
              std::filesystem::exists(converted, error);
    if (!writing) usleep(500);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(writing);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion ended before it could be killed";
  EXPECT_FALSE(std::filesystem::exists(converted));
  // The next conversion starts over and gives every entry; the leftover is gone.
  auto db = Model();
  ASSERT_TRUE(db->OpenPhonebook(old, 0));
  ASSERT_TRUE(db->ConvertPhonebook());
  EXPECT_EQ(std::u16string(db->GetPhonebook()), std::u16string(books_.Book("big.tpb")));
  std::vector<FAX_RECIPIENT> all;
  ASSERT_TRUE(db->LoadPhonebook(all, true));
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kEntries));
  EXPECT_FALSE(std::filesystem::exists(part));
}

TEST_F(PhonebookDBTest, ConversionOverAnExistingBookAsksFirst) {
  CXString old = books_.Book("default.pb");
  {
    auto db = Model();
    Fill(*db, old, false);
    ASSERT_TRUE(db->CreatePhonebook(books_.Book("default.tpb"), true));
    ASSERT_GT(db->AddEntry(u"Keep", u"9", u"", u"", u"", u"", false), 0);
  }
  auto entriesOfNewBook = [&] {
    auto db = Model();
    std::vector<FAX_RECIPIENT> all;
    EXPECT_TRUE(db->OpenPhonebook(books_.Book("default.tpb"), 1));
    db->LoadPhonebook(all, true);
    return all.size();
  };
  boxes_->Script({IDCANCEL});
  {
    auto db = Model();
    ASSERT_TRUE(db->OpenPhonebook(old, 0));
    EXPECT_FALSE(db->ConvertPhonebook());
  }
  EXPECT_EQ(entriesOfNewBook(), 1u);  // cancelled: the existing book is untouched
  boxes_->Script({IDOK});
  {
    auto db = Model();
    ASSERT_TRUE(db->OpenPhonebook(old, 0));
    EXPECT_TRUE(db->ConvertPhonebook());
  }
  EXPECT_EQ(entriesOfNewBook(), 3u);
  auto calls = boxes_->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].text.find(u"already exists"), std::u16string::npos);
  EXPECT_NE(calls[0].text.find(u"Replace it"), std::u16string::npos);
  EXPECT_EQ(calls[0].type & 0xF, static_cast<UINT>(MB_OKCANCEL));
}

TEST_F(PhonebookDBTest, ReadOnlyFileOpensWithTheReadOnlyFlag) {
  // The child is another account, which may reach nothing of the build's nor of the test's root
  // (a folder above them may be closed to others): the engine is loaded before the fork, and the
  // book lies in a folder of its own that the account may enter.
  FolderForOthers folder;
  std::filesystem::path file = folder.Path() / "ro.tpb";
  CXString path = WindowsName(file);
  {
    auto db = Model();
    Fill(*db, path, true);
  }
  chmod(file.c_str(), 0444);
  auto db = Model();
  ASSERT_TRUE(db->LoadPhonebookDll());
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    if (!db->OpenPhonebook(path, 0)) _exit(11);
    if (!db->IsReadOnly()) _exit(12);
    std::vector<FAX_RECIPIENT> all;
    if (!db->LoadPhonebook(all, true) || all.size() != 3) _exit(13);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An engine with only the Unicode set, found through the printer's driver files.
class PhonebookDBOneSetTest : public PhonebookDBTest {
 protected:
  void SetUp() override {
    PhonebookDBTest::SetUp();
    printer_ = std::make_unique<tlm::testing::TestPrinter>(u"Fax", u"Talmo Test Driver");
    PrintDriver driver;
    CXString engine = driver.GetDriverFiles(CXString(u"Fax"), 20, CXString());
    std::filesystem::copy_file(BinFolder() / "tlmfpd02_unicodeonly.dll", tlm::platform::MapPath(std::u16string(engine)));
  }
  std::unique_ptr<PhonebookDB> OneSetModel() {
    auto db = std::make_unique<PhonebookDB>();
    db->Initialize(nullptr, u"Fax", false);
    return db;
  }
  std::unique_ptr<tlm::testing::TestPrinter> printer_;
};

TEST_F(PhonebookDBOneSetTest, EngineComesFromTheDriverFiles) {
  auto db = OneSetModel();
  EXPECT_NE(std::u16string(db->GetLibraryPath()).find(u"tlmfpd02.dll"), std::u16string::npos);
  ASSERT_TRUE(db->LoadPhonebookDll());
  CXString path = books_.Book("u.tpb");
  Fill(*db, path, true);
  ASSERT_TRUE(db->OpenPhonebook(path, 0));
  EXPECT_TRUE(db->IsPhonebookUnicode());
}

TEST_F(PhonebookDBOneSetTest, AnsiBookWithoutTheAnsiSetFailsWithTheWarning) {
  CXString ansi = books_.Book("a.pb");
  {
    auto full = Model();
    Fill(*full, ansi, false);
  }
  auto db = OneSetModel();
  EXPECT_FALSE(db->OpenPhonebook(ansi, 0));
  ASSERT_EQ(boxes_->Calls().size(), 1u);
  EXPECT_EQ(boxes_->Calls()[0].caption, u"Phonebook Error");
}

// Opening in the ANSI branch while the ANSI set is absent used to report success without any
// engine call; it fails like any failed open.
TEST_F(PhonebookDBOneSetTest, AnsiBranchWithoutTheAnsiSetFails) {
  CXString path = books_.Book("u.tpb");
  auto db = OneSetModel();
  Fill(*db, path, true);
  EXPECT_FALSE(db->CreatePhonebook(books_.Book("new.pb"), false));  // leaves the model in ANSI mode
  EXPECT_FALSE(db->OpenPhonebook(path, 0));
  EXPECT_FALSE(db->isPhonebookOpen());
  EXPECT_TRUE(db->GetPhonebook().IsEmpty());
  EXPECT_TRUE(db->IsReadOnly());
  ASSERT_EQ(boxes_->Calls().size(), 1u);
  EXPECT_EQ(boxes_->Calls()[0].caption, u"Phonebook Error");
  EXPECT_NE(boxes_->Calls()[0].text.find(std::u16string(path)), std::u16string::npos);
}

}  // namespace
