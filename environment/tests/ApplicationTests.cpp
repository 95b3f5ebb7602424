// Tests of Application: the printing program seen through the 32-bit print host (a wrapper
// program starts this test program as "splwow64.exe"), through "rundll32.exe", descriptions from
// version records, and the file-name tests.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application.h"
#include "ExceptionClasses.h"
#include "RunSelfAs.h"
#include "TempRoot.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::RunSelfAs;

std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

CXString Wide(std::string const& text) { return CXString(text.c_str()); }

// This program's path as the layer names it, in lower case.
std::string OwnPathLowerCase() {
  WCHAR path[1024] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, 1024);
  CXString text(path, static_cast<int>(length));
  text.MakeLower();
  return Narrow(text);
}

// Run as the printing program: starts this test program again as the 32-bit print host, which
// must find this program as the one that prints.
TEST(ApplicationChild, Wrapper) {
  const char* host = std::getenv("TLM_PRINT_HOST");
  if (!host) GTEST_SKIP() << "runs only as the child of FoundThroughThe32BitPrintHost";
  std::string expected = std::getenv("TLM_EXPECT_APP") ? std::getenv("TLM_EXPECT_APP") : OwnPathLowerCase();
  EXPECT_EQ(RunSelfAs(host, "ApplicationChild.PrintHost", {"TLM_EXPECT_APP=" + expected}), 0);
}

// Run as "splwow64.exe" by the wrapper: the printing system reports the wrapper as its client.
TEST(ApplicationChild, PrintHost) {
  const char* expected = std::getenv("TLM_EXPECT_APP");
  if (!expected) GTEST_SKIP() << "runs only as the child of ApplicationChild.Wrapper";
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_WOW64, static_cast<DWORD>(getppid()));
  Application application;
  EXPECT_EQ(Narrow(application.GetCallingApplicationOrDllPathAndFilename()), expected);
  std::string expectedName = fs::path(std::string(expected)).filename().string();
  std::size_t slash = expectedName.find_last_of('\\');
  if (slash != std::string::npos) expectedName = expectedName.substr(slash + 1);
  EXPECT_EQ(Narrow(application.GetCallingApplicationFilename()), expectedName);
  EXPECT_TRUE(Narrow(application.GetCallingApplicationPathAndFilename()).ends_with("\\splwow64.exe"));

  CXString name(u"stale"), version(u"stale");
  EXPECT_TRUE(Application::GetApplicationNameAndVersionForJotf(name, version));
  EXPECT_EQ(Narrow(name), expectedName);
  EXPECT_EQ(Narrow(version), "") << "the wrapper has no version resource";
}

TEST(Application, FoundThroughThe32BitPrintHost) {
  tlm::testing::TempRoot root;
  EXPECT_EQ(RunSelfAs("WinWord.exe", "ApplicationChild.Wrapper", {"TLM_PRINT_HOST=splwow64.exe"}), 0);
  // A print host whose client is the print host again stands for the shell.
  EXPECT_EQ(RunSelfAs("splwow64.exe", "ApplicationChild.Wrapper",
                      {"TLM_PRINT_HOST=splwow64.exe", "TLM_EXPECT_APP=explorer.exe"}),
            0);
}

// Run as "rundll32.exe": the rest of the command line names the library and its entry point.
TEST(ApplicationChild, RunDll) {
  if (!std::getenv("TLM_RUNDLL")) GTEST_SKIP() << "runs only as the child of ShellCommandsThroughRunDll32";
  EXPECT_EQ(Narrow(Application().GetCallingApplicationOrDllPathAndFilename()), "--gtest_filter=applicationchild.rundll");
}

// Run under a name without ".exe", as programs are named on Linux: the program is the executable
// itself, not its whole command line.
TEST(ApplicationChild, LinuxProgram) {
  const char* expected = std::getenv("TLM_EXPECT_NAME");
  if (!expected) GTEST_SKIP() << "runs only as the child of ALinuxProgramIsNamedByItsExecutable";
  Application application;
  EXPECT_EQ(Narrow(application.GetCallingApplicationFilename()), expected);
  EXPECT_EQ(Narrow(application.GetCallingApplicationFilenameWithoutExtensionOrSpaces()), expected);
  EXPECT_EQ(Narrow(application.GetCallingApplicationPathAndFilename()), OwnPathLowerCase());
}

TEST(Application, ALinuxProgramIsNamedByItsExecutable) {
  tlm::testing::TempRoot root;
  EXPECT_EQ(RunSelfAs("PrintTool", "ApplicationChild.LinuxProgram", {"TLM_EXPECT_NAME=printtool"}), 0);
}

// Run as "splwow64.exe" with no client reported: the printing program is the one that owns the
// foreground window's parent, here this print host again, which stands for the shell.
TEST(ApplicationChild, PrintHostWithoutClient) {
  if (!std::getenv("TLM_NO_CLIENT")) GTEST_SKIP() << "runs only as the child of FoundThroughTheForegroundWindow";
  Application application;
  EXPECT_EQ(Narrow(application.GetCallingApplicationOrDllPathAndFilename()), "") << "no foreground window";
  HWND dialog = CreateWindowExW(0, u"#32770", u"Print", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND button = CreateWindowExW(0, u"Button", u"OK", WS_CHILD, 0, 0, 10, 10, dialog, reinterpret_cast<HMENU>(1),
                                nullptr, nullptr);
  ASSERT_TRUE(dialog && button);
  for (HWND foreground : {dialog, button}) {
    ASSERT_TRUE(SetForegroundWindow(foreground));
    EXPECT_EQ(Narrow(application.GetCallingApplicationOrDllPathAndFilename()), "explorer.exe");
  }
  DestroyWindow(dialog);
}

TEST(Application, FoundThroughTheForegroundWindow) {
  tlm::testing::TempRoot root;
  EXPECT_EQ(RunSelfAs("splwow64.exe", "ApplicationChild.PrintHostWithoutClient", {"TLM_NO_CLIENT=1"}), 0);
}

// The shell's dialogs, told apart by the dialog items of the foreground window and of its first
// child window, and by that child's class.
class ExplorerContextTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
  }
  HWND Window(const char16_t* windowClass, HWND parent, std::vector<int> const& items = {}) {
    HWND window = CreateWindowExW(0, windowClass, u"", parent ? WS_CHILD : WS_POPUP, 0, 0, 100, 100, parent, nullptr,
                                  nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    for (int item : items)
      EXPECT_NE(CreateWindowExW(0, u"Button", u"", WS_CHILD, 0, 0, 10, 10, window, reinterpret_cast<HMENU>(item),
                                nullptr, nullptr),
                nullptr);
    if (!parent) windows_.push_back(window);
    return window;
  }
  tlm::testing::TempRoot root_;
  std::vector<HWND> windows_;
};

TEST_F(ExplorerContextTest, TheShellsDialogsAreToldApartByTheirItemsAndClasses) {
  static LRESULT (*const proc)(HWND, UINT, WPARAM, LPARAM) = DefWindowProcW;
  WNDCLASSEXW directUi{};
  directUi.cbSize = sizeof directUi;
  directUi.lpfnWndProc = proc;
  directUi.lpszClassName = u"DirectUIHWND";
  ASSERT_NE(RegisterClassExW(&directUi), 0);

  const std::vector<int> wizard = {2, 9, 12327, 12323, 12324, 12325};
  const std::vector<int> defaults = {1145, 4507, 3014, 4629, 3003, 3223};
  std::vector<int> almostDefaults = defaults;
  almostDefaults.pop_back();
  struct Case {
    const char* name;
    std::vector<int> items;  // of the foreground window
    const char16_t* childClass;
    std::vector<int> childItems;  // of its first child
    Application::ExplorerContext expected;
  } cases[] = {
      {"wizard buttons", wizard, u"#32770", defaults, Application::EXPLORER_WIZARD},
      {"a new-style wizard page", {}, u"DirectUIHWND", {}, Application::EXPLORER_WIZARD},
      {"the printing defaults page", {}, u"#32770", defaults, Application::EXPLORER_PRINTING_DEFAULTS},
      {"one item missing", {}, u"#32770", almostDefaults, Application::EXPLORER_PRINTING_PREFERENCES},
      {"defaults items on the window itself", defaults, nullptr, {}, Application::EXPLORER_PRINTING_PREFERENCES},
  };
  EXPECT_EQ(Application::GetExplorerDefaultsContext(), Application::EXPLORER_PRINTING_PREFERENCES) << "no window";
  for (Case const& c : cases) {
    HWND foreground = Window(u"#32770", nullptr);
    // The first child first, then the window's own items.
    if (c.childClass) Window(c.childClass, foreground, c.childItems);
    for (int item : c.items)
      CreateWindowExW(0, u"Button", u"", WS_CHILD, 0, 0, 10, 10, foreground, reinterpret_cast<HMENU>(item), nullptr,
                      nullptr);
    ASSERT_TRUE(SetForegroundWindow(foreground));
    EXPECT_EQ(Application::GetExplorerDefaultsContext(), c.expected) << c.name;
  }
  UnregisterClassW(u"DirectUIHWND", nullptr);
}

// Also from a folder whose name holds a blank: the command line quotes the program's path then.
TEST(Application, ShellCommandsThroughRunDll32) {
  tlm::testing::TempRoot root;
  for (char const* folder : {"tlmkind", "tlm kind"})
    EXPECT_EQ(RunSelfAs("RunDll32.exe", "ApplicationChild.RunDll", {"TLM_RUNDLL=1"}, folder), 0) << folder;
}

class ApplicationDescription : public ::testing::Test {
 protected:
  // Writes C:\apps\<name> and its version record.
  CXString Program(std::string const& name, std::string const& record) {
    fs::path folder = root.Path() / "c" / "apps";
    fs::create_directories(folder);
    std::ofstream(folder / name) << "program";
    if (!record.empty()) std::ofstream(folder / (name + ".version")) << record;
    return Wide("C:\\apps\\" + name);
  }
  tlm::testing::TempRoot root;
};

TEST_F(ApplicationDescription, FromTheUsersLanguageOrTheChosenTranslation) {
  Application application;
  CXString english = Program("english.exe",
                             "[fixed]\nFileVersion = 1.2.3.4\n[translation]\nLanguage = 0x0409\nCodePage = 1252\n"
                             "[strings]\nFileDescription = English Tool\nProductName = Tools\n");
  EXPECT_EQ(Narrow(application.GetCallingApplicationDescription(english)), "English Tool");

  CXString german = Program("german.exe",
                            "[fixed]\nFileVersion = 1.0.0.0\n[translation]\nLanguage = 0x0407\nCodePage = 1200\n"
                            "[strings]\nProductName = Werkzeug\nInternalName = wz\n");
  EXPECT_EQ(Narrow(application.GetCallingApplicationDescription(german)), "Werkzeug");

  CXString internal = Program("internal.exe",
                              "[fixed]\nFileVersion = 1.0.0.0\n[translation]\nLanguage = 0x0407\nCodePage = 1200\n"
                              "[strings]\nInternalName = only-internal\n");
  EXPECT_EQ(Narrow(application.GetCallingApplicationDescription(internal)), "only-internal");
}

TEST_F(ApplicationDescription, FailuresAndMissingResources) {
  Application application;
  EXPECT_THROW(application.GetCallingApplicationDescription(CXString()), ExceptionApplicationFailure);
  CXString nameless = Program("nameless.exe",
                              "[fixed]\nFileVersion = 1.0.0.0\n[translation]\nLanguage = 0x0407\nCodePage = 1200\n"
                              "[strings]\nCompanyName = Talmo\n");
  EXPECT_THROW(application.GetCallingApplicationDescription(nameless), ExceptionApplicationFailure);
  // Neither the file nor this test program has a version resource.
  EXPECT_EQ(Narrow(application.GetCallingApplicationDescription(Program("plain.exe", ""))), "");
}

TEST(Application, FileNameTests) {
  struct Case {
    const char16_t* name;
    bool acrobat, word, binderSpool;
  } cases[] = {
      {u"AcroRd32.EXE", true, false, false},    {u"acrobat.exe", true, false, false},
      {u"acrord64.exe", true, false, false},    {u"acrord32", false, false, false},
      {u"WINWORD.EXE", false, true, false},     {u"winword", false, false, false},
      {u"C:\\Temp\\OBD12.TMP", false, false, true}, {u"c:\\temp\\obd12.doc", false, false, false},
      {u"c:\\temp\\x.tmp", false, false, false}, {u"", false, false, false},
  };
  Application application;
  for (Case const& c : cases) {
    EXPECT_EQ(Application::IsApplicationFromAdobeAcrobatFamily(c.name), c.acrobat) << Narrow(c.name);
    EXPECT_EQ(Application::IsApplicationMicrosoftWord(c.name), c.word) << Narrow(c.name);
    EXPECT_EQ(application.IsMsBinderTempSpoolFile(c.name), c.binderSpool) << Narrow(c.name);
  }
  EXPECT_FALSE(Application::IsCallingApplicationUsingPhotoWizDll());
  EXPECT_FALSE(Application::IsCallingApplicationTheBoundsCheckerTestApp());
  EXPECT_EQ(Application::GetExplorerDefaultsContext(), Application::EXPLORER_PRINTING_PREFERENCES);
}

}  // namespace
