// Scripted sessions of the main window over real books: the start on each command line, the
// menu state after each action and the commands it gates, the title, shared locations, the
// open, new and save-as flows, dropped files and the window size kept under HKCU.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "CImportExportDlg.h"
#include "CPhonebookEntryDlg.h"
#include "EditorProgram.h"
#include "PrintDriver.h"
#include "TestPrinter.h"
#include "EditorTestSupport.h"
#include "RegistryKey.h"
#include "UIFileSelectionDialog.h"
#include "tlmwin/registry.h"

using tlm::testing::U16;
using tlm::testing::U8;
using tlm::testing::WindowsName;
using D = CPhoneBookDlg;

namespace {

class MainWindowTest : public tlm::testing::EditorSession {
 protected:
  std::vector<CPhonebook::Texts> Three() {
    return {{u"Carl", u"300", u"", u"", u"", u""}, {u"Anna", u"100", u"", u"", u"", u""}, {u"Team", u"", u"", u"", u"", u""}};
  }
};

// Menu lines: the commands in menu order, '-' after greyed ones.
constexpr char kMenuNoBook[] = "menu 32771 32773 32774- 32777- 32772- 32778 32779- 32780- 32781- 32782- 32783- 32784";
constexpr char kMenuOpen[] = "menu 32771 32773 32774 32777 32772 32778 32779- 32780- 32781 32782 32783- 32784";

}  // namespace

TEST_F(MainWindowTest, StartWithoutPath) {
  CPhoneBookDlg& w = Start(CommandLine{});
  EXPECT_EQ(w.GetLocationKind(), D::kNoBook);
  EXPECT_EQ(Menu(), kMenuNoBook);
  EXPECT_EQ(Title(), "Fax Phonebook");
  EXPECT_FALSE(w.IsButtonEnabled(D::kNewEntryButton));
  EXPECT_FALSE(w.IsButtonEnabled(D::kNewGroupButton));
  // Greyed commands do nothing, by menu, key or button.
  w.OnCommand(D::kSaveAs);
  w.OnCommand(D::kNewEntry);
  w.OnButton(D::kNewEntryButton);
  w.OnCommand(D::kHelpTopics);
  EXPECT_TRUE(ui_.Lines("file").empty());
  EXPECT_TRUE(ui_.Lines("run").empty());
  EXPECT_TRUE(ui_.Lines("help").empty());
  // The tooltips and the search box's start text, by their text ids.
  EXPECT_EQ(ui_.Lines("tooltip 103"), (std::vector<std::string>{"tooltip 103/1397 #40124", "tooltip 103/1398 #1249",
                                                                  "tooltip 103/1399 #1278", "tooltip 103/1400 #133"}));
  EXPECT_EQ(ui_.LastLine("limit"), "limit 103/1027 100");
  EXPECT_EQ(ui_.Lines("button 103"), (std::vector<std::string>{"button 103/1397 232/237 21x22", "button 103/1398 236/238 21x22",
                                                                 "button 103/1399 234/242 21x22", "button 103/1400 233/241 21x22"}));
  w.OnCommand(D::kSystemAbout);
  EXPECT_EQ(ui_.LastLine("run"), "run about");
}

// The About box shows its caption, the program's name, its version, the copyright's years and
// the notice, every one of them a text of the library, none blank, and its image.
TEST_F(MainWindowTest, TheAboutBoxShowsEveryText) {
  CPhoneBookDlg& w = Start(CommandLine{});
  w.OnCommand(D::kAbout);
  ASSERT_EQ(ui_.LastLine("run"), "run about");
  struct Shown {
    int control;
    int text;
  } const shown[] = {{0, 458}, {135, 42124}, {1286, 253}, {1288, 468}, {1395, 11208}, {1, 207}};
  for (Shown const& c : shown) {
    std::string const prefix = "text 100/" + std::to_string(c.control) + " #" + std::to_string(c.text) + " ";
    std::string const line = ui_.LastLine(prefix);
    ASSERT_FALSE(line.empty()) << prefix;
    EXPECT_GT(line.size(), prefix.size()) << "blank: " << prefix;
  }
  std::string const version = ui_.LastLine("text 100/1286 ");
  EXPECT_NE(version.find(" Version "), std::string::npos) << version;
  std::string const years = ui_.LastLine("text 100/1288 ");
  EXPECT_NE(years.find("2010-20"), std::string::npos) << "a range of years: " << years;
  EXPECT_EQ(years.find('%'), std::string::npos) << years;
  EXPECT_FALSE(ui_.LastLine("bold 100/135").empty());
  EXPECT_FALSE(ui_.LastLine("image 100/1289").empty());
}

TEST_F(MainWindowTest, StartOnABookAndTheMenuAfterEachAction) {
  CPhoneBookDlg& w = StartOn(MakeBook("a.tpb", true, Three()));
  EXPECT_EQ(w.GetLocationKind(), D::kLocal);
  EXPECT_TRUE(w.IsEditable());
  EXPECT_EQ(Rows(), "rows 1045 Anna | Carl | [Team]");  // sorted by name, nothing selected
  EXPECT_EQ(Menu(), kMenuOpen);
  EXPECT_EQ(Title(), "Fax Phonebook - a.tpb");
  struct Step {
    std::vector<std::string> select;
    const char* menu;
    bool properties, remove;  // buttons 1397 and 1400
  } steps[] = {
      {{"Anna"}, "menu 32771 32773 32774 32777 32772 32778 32779 32780 32781 32782 32783- 32784", true, true},
      {{"Anna", "Carl"}, "menu 32771 32773 32774 32777 32772 32778 32779- 32780 32781 32782 32783- 32784", false, true},
      {{}, kMenuOpen, false, false},
  };
  for (auto const& s : steps) {
    Select(s.select);
    EXPECT_EQ(Menu(), s.menu) << s.select.size();
    EXPECT_EQ(w.IsButtonEnabled(D::kPropertiesButton), s.properties);
    EXPECT_EQ(w.IsButtonEnabled(D::kDeleteButton), s.remove);
  }
  // Delete through its key with two rows selected; then the export stays while rows remain.
  Select({"Anna", "Carl"});
  w.OnCommand(D::kDelete);
  EXPECT_EQ(Rows(), "rows 1045 [Team]");
  // The search filters the list by the start of the name; clearing it shows all again.
  w.OnSearchChanged(u"T");
  EXPECT_EQ(Rows(), "rows 1045 [Team]*");
  w.OnSearchChanged(u"X");
  EXPECT_EQ(Rows(), "rows 1045");
  EXPECT_EQ(Menu(), "menu 32771 32773 32774 32777 32772- 32778 32779- 32780- 32781 32782 32783- 32784");
  w.OnSearchChanged(CXString());
  EXPECT_EQ(Rows(), "rows 1045 [Team]*");
  // A search longer than the box holds is cut to its 100 characters.
  w.OnSearchChanged(CXString(u'T', 65536));
  EXPECT_EQ(w.GetSearchText().GetLength(), 100);
  EXPECT_EQ(Rows(), "rows 1045");
}

TEST_F(MainWindowTest, FileCommandsLockedAndHelp) {
  CXString path = MakeBook("a.tpb", true, Three());
  std::ofstream(books_.File("index.html")) << "<html/>";
  std::ofstream(books_.File("14130.html")) << "<html/>";
  CommandLine c;
  c.path = path;
  c.fileCommandsLocked = true;
  c.helpFile = books_.Book("index.html");
  CPhoneBookDlg& w = Start(c);
  EXPECT_EQ(Menu(), "menu 32771- 32773- 32774- 32777 32772 32778 32779- 32780- 32781 32782 32783 32784");
  ui_.QueueFile(books_.Book("other.tpb"));
  w.OnCommand(D::kNew);
  w.OnCommand(D::kOpen);
  w.OnCommand(D::kSaveAs);
  EXPECT_TRUE(ui_.Lines("file").empty());
  // Only an HTML page is help: anything else the desktop would open (a script, a launcher) is none.
  for (const char* index : {"run.sh", "help.desktop", "html"}) {
    EditorHelp other(ui_, books_.Book(index));
    EXPECT_FALSE(other.HasHelp()) << index;
  }
  EXPECT_TRUE(EditorHelp(ui_, u"C:\\h\\INDEX.HTM").HasHelp());
  // Help pages: the page of the context id beside the index, else the index itself.
  w.OnCommand(D::kHelpTopics);
  w.GetHelp().ShowTopic(EditorHelp::kImport);
  EXPECT_EQ(ui_.Lines("help"), (std::vector<std::string>{"help " + U8(books_.Book("14130.html")),
                                                          "help " + U8(books_.Book("index.html"))}));
  w.OnClose();
  EXPECT_EQ(ui_.LastLine("help"), "help close");
}

TEST_F(MainWindowTest, OldFormatBookAndItsConversionPrompt) {
  struct Case {
    int answer;
    const char* opened;
    const char* title;
    bool helpShown;
  } cases[] = {
      {IDYES, "old.tpb", "Fax Phonebook - old.tpb", false},
      {IDNO, "old.pb", "Fax Phonebook - old.pb (Old Format)", false},
      {ScriptedEditorUi::kHelpThenNo, "old.pb", "Fax Phonebook - old.pb (Old Format)", true},
  };
  for (auto const& c : cases) {
    std::filesystem::remove(books_.File("old.tpb"));
    std::filesystem::remove(books_.File("old.pb"));
    CXString path = MakeBook("old.pb", false, Three());
    std::ofstream(books_.File("index.html")) << "<html/>";
    ui_.ClearTranscript();
    ui_.QueuePrompt(c.answer);
    CommandLine line;
    line.path = path;
    line.helpFile = books_.Book("index.html");
    CPhoneBookDlg& w = Start(line);
    EXPECT_EQ(U8(w.GetPath()), U8(books_.Book(c.opened))) << c.answer;
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(Rows(), "rows 1045 Anna | Carl | [Team]");
    EXPECT_EQ(ui_.Lines("help").size(), c.helpShown ? 1u : 0u);
    EXPECT_EQ(ui_.Lines("run prompt").size(), 1u);
    EXPECT_EQ(ui_.Lines("progress").size(), c.answer == IDYES ? 2u : 0u);
    EXPECT_EQ(ui_.LastLine("text 245/0").rfind("text 245/0 #1631 ", 0), 0u);  // the caption, by its text id
  }
  // With the new-format book beside it, no prompt: the old book opens as it is.
  MakeBook("old.tpb", true);
  ui_.ClearTranscript();
  StartOn(books_.Book("old.pb"));
  EXPECT_TRUE(ui_.Lines("run prompt").empty());
  EXPECT_EQ(Title(), "Fax Phonebook - old.pb (Old Format)");
  // Read-only start: no prompt, a shared location, the read-only mark.
  std::filesystem::remove(books_.File("old.tpb"));
  ui_.ClearTranscript();
  CPhoneBookDlg& w = StartOn(books_.Book("old.pb"), true);
  EXPECT_TRUE(ui_.Lines("run prompt").empty());
  EXPECT_EQ(w.GetLocationKind(), D::kShared);
  EXPECT_FALSE(w.IsEditable());
  EXPECT_EQ(Title(), "Fax Phonebook - old.pb (Read-Only, Old Format)");
  EXPECT_EQ(Menu(), "menu 32771 32773 32774 32777- 32772 32778 32779- 32780- 32781- 32782- 32783- 32784");
}

TEST_F(MainWindowTest, SharedLocations) {
  struct Case {
    const char* path;
    bool shared;
  } cases[] = {
      {R"(G:\books\a.tpb)", true}, {R"(y:\a.tpb)", true}, {R"(Z:\tmp\a.tpb)", false}, {R"(F:\a.tpb)", false}, {R"(\\server\share\a.tpb)", true},
      {R"(C:\books\a.tpb)", false}, {R"(\single\a.tpb)", false},
  };
  for (auto const& c : cases) EXPECT_EQ(D::IsSharedLocation(U16(c.path)), c.shared) << c.path;
  struct Fs {
    long magic;
    const char* type;
    bool network;
  } systems[] = {
      {0x6969, "nfs4", true}, {0xFF534D42, "cifs", true}, {0xFE534D42, "smb3", true}, {0x517B, "smbfs", true},
      {0x65735546, "fuse.sshfs", true}, {0x65735546, "fuse.encfs", false}, {0xEF53, "ext4", false},
      {0x01021994, "tmpfs", false},
  };
  for (auto const& f : systems) EXPECT_EQ(D::IsNetworkFileSystem(f.magic, f.type), f.network) << f.type;

  // A writable book on a shared location (the -^ start aside): add, import and delete are off,
  // properties of the one selected row still run.
  CPhoneBookDlg& w = StartOn(MakeBook("a.tpb", true, Three()), true);
  EXPECT_EQ(w.GetLocationKind(), D::kShared);
  Select({"Anna"});
  EXPECT_EQ(Menu(), "menu 32771 32773 32774 32777- 32772 32778 32779 32780- 32781- 32782- 32783- 32784");
  EXPECT_FALSE(w.IsButtonEnabled(D::kDeleteButton));
  w.OnCommand(D::kDelete);
  w.OnCommand(D::kNewEntry);
  w.OnCommand(D::kImport);
  EXPECT_EQ(Rows(), "rows 1045 Anna* | Carl | [Team]");
  EXPECT_TRUE(ui_.Lines("run").empty());
  w.OnCommand(D::kProperties);
  EXPECT_EQ(ui_.Lines("run entry").size(), 1u);
}

TEST_F(MainWindowTest, OpenSaveAsAndDroppedFiles) {
  CXString a = MakeBook("a.tpb", true, Three());
  CXString b = MakeBook("b.tpb", true, {{u"Bert", u"200", u"", u"", u"", u""}});
  CPhoneBookDlg& w = StartOn(a);
  ui_.QueueFile(b);
  w.OnCommand(D::kOpen);
  EXPECT_EQ(ui_.LastLine("file"), "file open Open Phonebook flags " +
                                      std::to_string(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER) +
                                      " ext .tpb");
  EXPECT_EQ(Rows(), "rows 1045 Bert*");  // a reload selects the first row
  // Two files dropped: nothing; one: it opens.
  w.OnDropFiles({a, b});
  EXPECT_EQ(U8(w.GetPath()), U8(b));
  w.OnDropFiles({a});
  EXPECT_EQ(U8(w.GetPath()), U8(a));
  EXPECT_EQ(Title(), "Fax Phonebook - a.tpb");
  // A FIFO dropped is refused before the engine; the open book stays.
  ASSERT_EQ(::mkfifo(books_.File("pipe.tpb").c_str(), 0600), 0);
  w.OnDropFiles({books_.Book("pipe.tpb")});
  EXPECT_EQ(U8(w.GetPath()), U8(a));
  std::filesystem::create_symlink(books_.File("pipe.tpb"), books_.File("link.tpb"));
  std::filesystem::create_directory(books_.File("dir.tpb"));
  w.OnDropFiles({books_.Book("link.tpb")});
  w.OnDropFiles({books_.Book("dir.tpb")});
  EXPECT_EQ(U8(w.GetPath()), U8(a));
  EXPECT_EQ(ui_.Lines("box 48|Phonebook Error|").size(), 3u);  // each refusal is said
  EXPECT_EQ(Rows(), "rows 1045 Carl* | Anna | [Team]");  // the book's own order after a reload
  // Save as: a copy under the new name, which is then the open book.
  ui_.QueueFile(books_.Book("copy"));
  w.OnCommand(D::kSaveAs);
  EXPECT_EQ(U8(w.GetPath()), U8(books_.Book("copy.tpb")));
  EXPECT_EQ(Title(), "Fax Phonebook - copy.tpb");
  EXPECT_EQ(Rows(), "rows 1045 Carl* | Anna | [Team]");
  EXPECT_TRUE(std::filesystem::exists(books_.File("a.tpb")));
  // Save as onto itself would copy a file over itself: refused, the book stays whole.
  auto size = std::filesystem::file_size(books_.File("copy.tpb"));
  ui_.QueueFile(books_.Book("copy.tpb"));
  w.OnCommand(D::kSaveAs);
  EXPECT_EQ(std::filesystem::file_size(books_.File("copy.tpb")), size);
  EXPECT_EQ(Rows(), "rows 1045 Carl* | Anna | [Team]");
  EXPECT_EQ(ui_.LastLine("beep"), "beep 48");
}

// Another process holds the open book's lock: the listing is an error the window reports, the
// book is closed (nothing to save over it), never shown as an empty book.
TEST_F(MainWindowTest, ABookAnotherProcessHoldsIsReportedNotShownEmpty) {
  CXString a = MakeBook("a.tpb", true, Three());
  CPhoneBookDlg& w = StartOn(a);
  EXPECT_EQ(Rows(), "rows 1045 Anna | Carl | [Team]");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    int fd = ::open(books_.File("a.tpb").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    char c = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ui_.ClearTranscript();
  w.OnSearchChanged(u"A");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(ui_.Lines("box 48|Phonebook Error|The phonebook \"" + U8(a) + "\" could not be read because another program").size(), 1u);
  EXPECT_EQ(Rows(), "rows 1045");
  EXPECT_TRUE(w.GetPath().IsEmpty());
  EXPECT_EQ(Menu(), kMenuNoBook);
  EXPECT_EQ(Title(), "Fax Phonebook");
  EXPECT_FALSE(w.IsButtonEnabled(D::kNewEntryButton));
  // The book itself is whole: once let go it opens with every record.
  w.OnDropFiles({a});
  EXPECT_EQ(Rows(), "rows 1045 Carl* | Anna | [Team]");
}

TEST_F(MainWindowTest, NewPhonebook) {
  CPhoneBookDlg& w = StartOn(MakeBook("a.tpb", true, Three()));
  ui_.QueueFile(books_.Book("fresh"));
  w.OnCommand(D::kNew);
  EXPECT_EQ(U8(w.GetPath()), U8(books_.Book("fresh.tpb")));
  EXPECT_EQ(Rows(), "rows 1045");
  EXPECT_EQ(Title(), "Fax Phonebook - fresh.tpb");
  EXPECT_EQ(Menu(), "menu 32771 32773 32774 32777 32772- 32778 32779- 32780- 32781 32782 32783- 32784");
  // An existing name cannot be created: the book before stays open.
  ui_.QueueFile(books_.Book("a.tpb"));
  w.OnCommand(D::kNew);
  EXPECT_EQ(U8(w.GetPath()), U8(books_.Book("fresh.tpb")));
}

TEST_F(MainWindowTest, WindowSizeKeptUnderTheUser) {
  {
    CPhoneBookDlg& w = Start(CommandLine{});
    EXPECT_EQ(ui_.Width(), 0);  // nothing stored yet: the template's size
    w.OnSize(300, 100);
    w.OnClose();
  }
  RegistryKey root(HKEY_CURRENT_USER, false);
  auto key = RegistryKey::OpenRegistryKey(root, D::SizeKeyPath(), KEY_READ);
  ASSERT_TRUE(key && key->IsKeyValid());
  EXPECT_EQ(U8(D::SizeKeyPath()), "Software\\Talmo\\Fax Phonebook");
  EXPECT_EQ(key->GetLongValue(u"InitSize_X", 0), 300);
  // Read back raised to the least size.
  Start(CommandLine{});
  EXPECT_EQ(ui_.LastLine("size"), "size 549x239");
  window_->OnSize(800, 600);
  window_->OnCommand(D::kExit);
  Start(CommandLine{});
  EXPECT_EQ(ui_.LastLine("size"), "size 800x600");
}

TEST_F(MainWindowTest, ProgramOnTheTestDriver) {
  CXString path = MakeBook("a.tpb", true, Three());
  std::string error;
  std::vector<std::string> transcript;
  int code = faxbook::RunEditorProgram({"-f", U8(path), "-t", "1"}, ui_,
                                       [&](CPhoneBookDlg& w) {
                                         EXPECT_TRUE(w.IsGreyed(D::kNew));
                                         w.OnCommand(D::kExit);
                                       },
                                       error);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ui_.LastLine("title"), "title 103 Fax Phonebook - a.tpb");
  // The joined form in one argument, with a printer that does not exist: the texts come from
  // the program's own folder.
  code = faxbook::RunEditorProgram({"-f \"" + U8(path) + "\" -n \"No Such Printer\""}, ui_,
                                   [&](CPhoneBookDlg& w) { EXPECT_FALSE(w.IsGreyed(D::kNew)); }, error);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ui_.LastLine("title"), "title 103 Fax Phonebook - a.tpb");
  EXPECT_EQ(faxbook::RunEditorProgram({"-f", U8(path), "-x", "1"}, ui_, nullptr, error), 2);
  EXPECT_NE(error.find("-x"), std::string::npos);
  // A Linux path outside the root is the machine's own file system, a local book.
  auto outside = books_.Root().parent_path() / (books_.Root().filename().string() + "-outside");
  std::filesystem::create_directories(outside);
  std::filesystem::copy_file(books_.File("a.tpb"), outside / "x.tpb");
  code = faxbook::RunEditorProgram({"-f", (outside / "x.tpb").string()}, ui_,
                                   [&](CPhoneBookDlg& w) {
                                     EXPECT_EQ(U8(w.GetPath()).rfind("Z:\\", 0), 0u);
                                     EXPECT_EQ(w.GetLocationKind(), D::kLocal);
                                     EXPECT_TRUE(w.IsEditable());
                                   },
                                   error);
  std::filesystem::remove_all(outside);
  EXPECT_EQ(code, 0);
  EXPECT_NE(error.find("-x"), std::string::npos);
}

TEST_F(MainWindowTest, ListNotificationsAndTheCsvDialog) {
  CPhoneBookDlg& w = StartOn(MakeBook("a.tpb", true, Three()));
  // A click on a column header sorts by it, the other way each time.
  ListNotification click;
  click.code = ListNotification::ColumnClick;
  click.column = 0;
  w.GetList().HandleNotify(click);
  EXPECT_EQ(Rows(), "rows 1045 [Team] | Carl | Anna");
  // A double click with a selection opens the properties of the row.
  Select({"Anna"});
  ui_.QueueEntry([](CPhonebookEntryDlg& d) { d.OnCancel(); });
  ListNotification twice;
  twice.code = ListNotification::DoubleClick;
  w.GetList().HandleNotify(twice);
  EXPECT_EQ(ui_.LastLine("end entry"), "end entry 2");
  // Export and import run the CSV dialog's own logic, with their side images.
  auto csv = books_.Book("out.csv");
  ui_.QueueCsv([&](CImportExportDlg& d) {
    EXPECT_TRUE(d.IsUtf8BoxShown());
    EXPECT_TRUE(d.OnOk(csv));
  });
  w.OnCommand(D::kExport);
  EXPECT_EQ(ui_.LastLine("run csv"), "run csv 2 image 252");
  ASSERT_TRUE(std::filesystem::exists(books_.File("out.csv")));
  CXString other = MakeBook("b.tpb", true);
  ui_.QueueFile(other);
  w.OnCommand(D::kOpen);
  ASSERT_EQ(Rows(), "rows 1045");
  ui_.QueueCsv([&](CImportExportDlg& d) { EXPECT_TRUE(d.OnOk(csv)); });
  w.OnCommand(D::kImport);
  EXPECT_EQ(ui_.LastLine("run csv"), "run csv 1 image 250");
  EXPECT_NE(Rows().find("Anna"), std::string::npos);
  EXPECT_NE(Rows().find("Carl"), std::string::npos);
}

TEST_F(MainWindowTest, PrinterNamesTheTextLibrary) {
  tlm::testing::TestPrinter printer(u"Talmo Fax Printer", u"Talmo Fax Driver");
  std::u16string choice = u"Tq";
  ASSERT_EQ(SetPrinterDataExW(printer.Get(), u"PrinterDriverData", u"xResDll", REG_SZ,
                              reinterpret_cast<LPBYTE>(choice.data()), static_cast<DWORD>((choice.size() + 1) * 2)),
            static_cast<DWORD>(ERROR_SUCCESS));
  CXString languageData = PrintDriver::GetTalmoDriverDataFilePathFromHandle(printer.Get()) + u"\\Language Data\\V5.0";
  auto folder = tlm::platform::MapPath(static_cast<LPCWSTR>(languageData)) / "en-us";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(tlm::testing::BinFolder() / "libtlmtxtKq.so", folder / "tlmtxtKq.dll");
  CommandLine line;
  line.path = MakeBook("a.tpb", true);
  line.printerName = u"Talmo Fax Printer";
  EXPECT_EQ(U8(faxbook::LoadTextLibrary(line, faxbook::ProgramFolder())), U8(languageData + u"\\en-us\\tlmtxtKq.dll"));
  // Without a library at the printer, or without -f (which -n needs), the program's own folder.
  std::filesystem::remove(folder / "tlmtxtKq.dll");
  CXString own = faxbook::ProgramFolder() + u"Talmo\\Language Data\\V5.0\\en-us\\tlmtxtKq.dll";
  EXPECT_EQ(U8(faxbook::LoadTextLibrary(line, faxbook::ProgramFolder())), U8(own));
  EXPECT_EQ(U8(faxbook::LoadTextLibrary(CommandLine::FromJoined(u"-n \"Talmo Fax Printer\""), faxbook::ProgramFolder())),
            U8(own));
}
