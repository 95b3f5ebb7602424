// The registration of phonebook files with the phonebook editor: the shell-class keys read back,
// the quoted editor path with blanks, a second registration alike, nothing for a printer whose
// driver files cannot be read; the emulated machine's desktop entry (inside the system root)
// accepted by desktop-file-validate and answered by xdg-mime after update-mime-database, and a
// default the user chose kept; no entry for an editor that is not there; nothing written into the
// user's own home; the spooler's identity writes no desktop file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileTypeRegistration.h"
#include "HiveValue.h"
#include "PhonebookDesktopEntry.h"
#include "PhonebookFileType.h"
#include "PrintDriver.h"
#include "RegistryKey.h"
#include "FolderListing.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

namespace fs = std::filesystem;

std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// The default value of a key below HKEY_CLASSES_ROOT, or "(none)".
std::string ClassDefault(char16_t const* key) {
  RegistryKey classes(HKEY_CLASSES_ROOT, false);
  std::unique_ptr<RegistryKey> opened = RegistryKey::OpenRegistryKey(classes, key, KEY_READ);
  return opened ? Narrow(opened->GetStringValue(u"", u"(unset)")) : "(none)";
}

// The emulated machine's desktop, in the test's root, read through the XDG variables; the user's
// own home and XDG folders (empty folders of the test) must stay empty.
class PhonebookFileTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = root_.Path() / "the user's home";
    fs::create_directories(home_);
    for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
      if (char const* value = std::getenv(name)) saved_.emplace_back(name, value);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_.Path() / "no system data").c_str(), 1);
    PhonebookDesktopEntry::Desktop const desktop = PhonebookDesktopEntry::RootDesktop();
    data_ = desktop.data;
    config_ = desktop.config;
  }
  void TearDown() override {
    for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) unsetenv(name);
    for (auto const& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  // xdg-mime as the emulated desktop's user runs it.
  std::string Xdg(std::vector<std::string> args) {
    args.insert(args.begin(), {"env", "XDG_DATA_HOME=" + data_.string(), "XDG_CONFIG_HOME=" + config_.string(), "xdg-mime"});
    std::string out = tlm::testing::RunProgram(args).output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The editor the driver names for the printer, made a program that exists.
  static void InstallEditor(HANDLE printer) {
    CXString const editor = PrintDriver().GetDriverFiles(printer, 19, CXString());
    fs::path const path = tlm::platform::MapPath(std::u16string_view(editor, editor.GetLength()));
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\necho tlmfaxbook\n";
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
  }
  tlm::testing::TempRoot root_;
  fs::path home_, data_, config_;
  std::vector<std::pair<std::string, std::string>> saved_;
};


// The keys as the shell reads them, the paths in quotes; a second registration changes nothing.
TEST_F(PhonebookFileTypeTest, WritesTheShellClasses) {
  CXString const command = u"\"C:\\Program Files\\Talmo\\tlmfaxbook.exe\" -f \"%1\"";
  for (int round = 0; round < 2; ++round) {
    FileTypeRegistration registration(u"tpb", command, command, u"TalmoPhoneBook.Document",
                                      u"C:\\Program Files\\Talmo\\tlmfaxbook.exe,0");
    ASSERT_TRUE(registration.RegisterExtension());
    ASSERT_TRUE(registration.RegisterDocumentType());
    EXPECT_EQ(ClassDefault(u".tpb"), "TalmoPhoneBook.Document");
    EXPECT_EQ(ClassDefault(u".tpb\\shell\\open\\command"), Narrow(command));
    EXPECT_EQ(ClassDefault(u"TalmoPhoneBook.Document"), "");
    EXPECT_EQ(ClassDefault(u"TalmoPhoneBook.Document\\DefaultIcon"), "C:\\Program Files\\Talmo\\tlmfaxbook.exe,0");
    EXPECT_EQ(ClassDefault(u"TalmoPhoneBook.Document\\shell\\open\\command"), Narrow(command));
  }
}

// A printer's registration: the driver's editor in quotes in both commands, and the user's
// desktop association that the desktop's own tools accept and answer.
TEST_F(PhonebookFileTypeTest, RegistersThePrintersEditorForTheShellAndTheDesktop) {
  tlm::testing::TestPrinter printer(u"Fax Desk", u"Fax Driver");
  InstallEditor(printer.Get());
  ASSERT_TRUE(PhonebookFileType::Register(printer.Get()));
  std::string const command = ClassDefault(u".tpb\\shell\\open\\command");
  ASSERT_EQ(command.front(), '"');
  EXPECT_NE(command.find("tlmfaxbook.exe\" -f \"%1\""), std::string::npos) << command;
  EXPECT_EQ(ClassDefault(u"TalmoPhoneBook.Document\\shell\\open\\command"), command);

  fs::path const entry = data_ / "applications" / PhonebookDesktopEntry::kDesktopFile;
  ASSERT_TRUE(fs::exists(entry));
  auto const check = tlm::testing::RunProgram({"desktop-file-validate", entry.string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output, "") << "desktop-file-validate accepts the entry";
  fs::path const book = root_.Path() / "a \"quoted\" book.tpb";
  std::ofstream(book) << "x";
  EXPECT_EQ(Xdg({"query", "filetype", book.string()}), PhonebookDesktopEntry::kMimeType);
  EXPECT_EQ(Xdg({"query", "default", PhonebookDesktopEntry::kMimeType}), PhonebookDesktopEntry::kDesktopFile);

  // A default the user chose for the type stays through later registrations.
  std::ofstream(data_ / "applications" / "other-editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\nMimeType=application/x-talmo-phonebook;\n";
  Xdg({"default", "other-editor.desktop", PhonebookDesktopEntry::kMimeType});
  ASSERT_TRUE(PhonebookFileType::Register(printer.Get()));
  EXPECT_EQ(Xdg({"query", "default", PhonebookDesktopEntry::kMimeType}), "other-editor.desktop");
  EXPECT_EQ(tlm::testing::PathsBelow(home_), std::vector<std::string>()) << "nothing in the user's own home";
}

// An editor that is not there gets no desktop entry: its Exec would name a missing program. The
// shell's classes are still written (Windows writes them whether or not the file is there).
TEST_F(PhonebookFileTypeTest, NoDesktopEntryNamesAMissingEditor) {
  tlm::testing::TestPrinter printer(u"Fax Desk", u"Fax Driver");
  EXPECT_TRUE(PhonebookFileType::Register(printer.Get()));
  EXPECT_FALSE(fs::exists(data_ / "applications" / PhonebookDesktopEntry::kDesktopFile));
  fs::path const plain = root_.Path() / "not a program";
  std::ofstream(plain) << "x";
  for (fs::path const& editor : {root_.Path() / "missing", plain, root_.Path()})
    EXPECT_FALSE(PhonebookDesktopEntry::Write(editor, PhonebookDesktopEntry::RootDesktop())) << editor;
  EXPECT_FALSE(fs::exists(data_ / "applications" / PhonebookDesktopEntry::kDesktopFile));
  EXPECT_EQ(tlm::testing::PathsBelow(home_), std::vector<std::string>());
}

// The Exec line of an editor path: quoted as the desktop entry format quotes, or none at all.
TEST_F(PhonebookFileTypeTest, QuotesTheEditorPathOfTheExecLine) {
  struct Case {
    char const* path;
    char const* exec;
  } const cases[] = {
      {"/opt/talmo/tlmfaxbook", "\"/opt/talmo/tlmfaxbook\" -f %f"},
      {"/home/a user/Talmo Driver/tlmfaxbook", "\"/home/a user/Talmo Driver/tlmfaxbook\" -f %f"},
      {"/opt/\"q\"/$HOME/`x`/tlmfaxbook", "\"/opt/\\\\\"q\\\\\"/\\\\$HOME/\\\\`x\\\\`/tlmfaxbook\" -f %f"},
      {"/opt/back\\slash/100%/tlmfaxbook", "\"/opt/back\\\\\\\\slash/100%%/tlmfaxbook\" -f %f"},
      {"relative/tlmfaxbook", ""},
      {"/opt/new\nline/tlmfaxbook", ""},
  };
  for (Case const& c : cases) EXPECT_EQ(PhonebookDesktopEntry::ExecLine(c.path), c.exec) << c.path;
  // Such an entry is still one the desktop's validator accepts.
  fs::create_directories(data_ / "applications");
  fs::path const entry = data_ / "applications" / "quoted.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Q\nExec="
                       << PhonebookDesktopEntry::ExecLine("/opt/\"q\"/$HOME/back\\slash/tlmfaxbook") << "\n";
  auto const check = tlm::testing::RunProgram({"desktop-file-validate", entry.string()});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.output, "");
}

// A printer whose driver files cannot be read registers nothing and keeps what was there.
TEST_F(PhonebookFileTypeTest, AnUnreadableDriverRegistersNothing) {
  FileTypeRegistration earlier(u"tpb", u"\"/kept/editor\" -f \"%1\"", u"\"/kept/editor\" -f \"%1\"",
                               u"TalmoPhoneBook.Document", u"");
  ASSERT_TRUE(earlier.RegisterExtension());
  EXPECT_FALSE(PhonebookFileType::Register(reinterpret_cast<HANDLE>(0x4711)));
  EXPECT_FALSE(PhonebookFileType::Register(nullptr));
  EXPECT_EQ(ClassDefault(u".tpb\\shell\\open\\command"), "\"/kept/editor\" -f \"%1\"");
  EXPECT_FALSE(fs::exists(data_ / "applications" / PhonebookDesktopEntry::kDesktopFile));
}

// The spooler writes the machine's classes with its own rights, but no file into a user's
// folders: only a process of the user tells the user's desktop.
TEST_F(PhonebookFileTypeTest, TheSpoolerWritesNoDesktopFile) {
  tlm::testing::TestPrinter printer(u"Fax Desk", u"Fax Driver");
  InstallEditor(printer.Get());
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  bool const registered = PhonebookFileType::Register(printer.Get());
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
  EXPECT_TRUE(registered);
  EXPECT_NE(ClassDefault(u".tpb\\shell\\open\\command").find("tlmfaxbook.exe\" -f \"%1\""), std::string::npos);
  EXPECT_FALSE(fs::exists(data_)) << "nothing below the desktop's data folder";
  EXPECT_FALSE(fs::exists(config_ / "mimeapps.list")) << "no default application chosen";
  EXPECT_EQ(tlm::testing::PathsBelow(home_), std::vector<std::string>());
}

}  // namespace
