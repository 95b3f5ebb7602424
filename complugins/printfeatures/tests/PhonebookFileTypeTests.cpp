// The registration of phonebook files with the phonebook editor: the shell-class keys read back,
// the quoted editor path with blanks, a second registration alike, nothing for a printer whose
// driver files cannot be read; the user's desktop entry accepted by desktop-file-validate and
// answered by xdg-mime after update-mime-database, and a default the user chose kept; the
// spooler's identity writes no file of the user's desktop.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FileTypeRegistration.h"
#include "HiveValue.h"
#include "PhonebookDesktopEntry.h"
#include "PhonebookFileType.h"
#include "RegistryKey.h"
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

// A desktop of the test's own: XDG data and configuration folders in the root.
class PhonebookFileTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // xdg-mime, a shell script, cannot read a data folder whose path has blanks; the editor's
    // path with blanks is what matters here.
    data_ = root_.Path() / "xdgdata";
    config_ = root_.Path() / "xdg config";
    fs::create_directories(config_);
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_.Path() / "no system data").c_str(), 1);
  }
  void TearDown() override {
    for (char const* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) unsetenv(name);
  }
  std::string Xdg(std::vector<std::string> args) {
    args.insert(args.begin(), "xdg-mime");
    std::string out = tlm::testing::RunProgram(args).output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  tlm::testing::TempRoot root_;
  fs::path data_, config_;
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
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  bool const registered = PhonebookFileType::Register(printer.Get());
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
  EXPECT_TRUE(registered);
  EXPECT_NE(ClassDefault(u".tpb\\shell\\open\\command").find("tlmfaxbook.exe\" -f \"%1\""), std::string::npos);
  EXPECT_FALSE(fs::exists(data_)) << "nothing below the user's data folder";
  EXPECT_FALSE(fs::exists(config_ / "mimeapps.list")) << "no default application chosen";
}

}  // namespace
