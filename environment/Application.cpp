// Application: the printing program found through the process's executable and command line,
// the print-execution data of the 32-bit print host, and version resources.
#include "Application.h"

#include <vector>

#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "XProcess.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/resources.h"
#include "tlmwin/ui.h"

namespace {

constexpr WCHAR kSourceFile[] = u"environment\\application";
constexpr WCHAR kSplWow64[] = u"splwow64.exe";
constexpr WCHAR kRunDll32[] = u"rundll32.exe";

[[noreturn]] void ThrowApplicationFailure(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionApplicationFailure", &GetExceptionApplicationFailure, kSourceFile, line, function,
                        [] { return TalmoUtilities::SafeFormatString(u""); });
}

CXString Lower(CXString text) {
  text.MakeLower();
  return text;
}

// Lower case, without double quotes, trimmed.
CXString Normalized(CXString text) {
  text.MakeLower();
  text.Remove(u'"');
  text.TrimLeft();
  text.TrimRight();
  return text;
}

// The text up to and including its first ".exe"; false when it has none.
bool CutAfterExe(CXString const& text, CXString& out) {
  int at = text.Find(u".exe");
  if (at < 0) return false;
  out = text.Left(at + 4);
  return true;
}

// The command line after its program name and the blanks that follow it. The program name ends
// as CommandLineToArgvW ends it: at the closing quote when it starts with one (Windows quotes a
// path that holds a blank), else at the first blank.
CXString ArgumentsOfCommandLine(CXString const& line) {
  int const length = line.GetLength();
  int end = 0;
  if (length > 0 && line[0] == u'"') {
    int const closing = line.Find(u'"', 1);
    end = closing < 0 ? length : closing + 1;
  } else {
    while (end < length && line[end] != u' ' && line[end] != u'\t') ++end;
  }
  while (end < length && (line[end] == u' ' || line[end] == u'\t')) ++end;
  return line.Mid(end);
}

// The program the command line starts with, without its arguments.
CXString ProgramOfCommandLine() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return CXString();
  CXString program = count > 0 ? CXString(arguments[0]) : CXString();
  LocalFree(arguments);
  return program;
}

// The process owning the foreground window's parent (or the foreground window when it has no
// parent); 0 without a foreground window.
DWORD ForegroundWindowProcess() {
  HWND foreground = ::GetForegroundWindow();
  if (!foreground) return 0;
  HWND parent = ::GetParent(foreground);
  DWORD process = 0;
  ::GetWindowThreadProcessId(parent ? parent : foreground, &process);
  return process;
}

// The dialog items of the shell's dialogs: a wizard's buttons, and the printing-defaults page.
constexpr int kWizardItems[] = {2, 9, 12327, 12323, 12324, 12325};
constexpr int kPrintingDefaultsItems[] = {1145, 4507, 3014, 4629, 3003, 3223};

// Whether `window` has every one of the dialog items.
template <std::size_t N>
bool HasDialogItems(HWND window, int const (&items)[N]) {
  if (!window) return false;
  for (int item : items)
    if (!::GetDlgItem(window, item)) return false;
  return true;
}

// Whether `window`'s class is `name`, exactly.
bool HasClassName(HWND window, char16_t const* name) {
  if (!window) return false;
  WCHAR text[64] = {};
  if (::GetClassNameW(window, text, 64) <= 0) return false;
  return CXString(text).Compare(name) == 0;
}

// A text value of a version block, or false.
bool QueryText(std::vector<BYTE> const& block, CXString const& subBlock, CXString& out) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), subBlock, &value, &length) || !value) return false;
  out = CXString(static_cast<WCHAR const*>(value));
  return true;
}

CXString StringPath(WORD language, WORD codePage, WCHAR const* name) {
  return TalmoUtilities::SafeFormatString(u"\\StringFileInfo\\%04X%04X\\%s", static_cast<unsigned>(language),
                                          static_cast<unsigned>(codePage), name);
}

}  // namespace

Application::Application() = default;

Application::~Application() = default;

CXString Application::GetCallingApplicationPathAndFilename() {
  OperatingSystem os;
  CXString path = Normalized(os.GetNameOfModule(nullptr, true));
  CXString result;
  if (CutAfterExe(path, result)) return result;
  // A program started under a name with ".exe" answers to it; one without, as Linux names its
  // programs, is the executable itself: its arguments are no part of its name.
  if (CutAfterExe(Normalized(ProgramOfCommandLine()), result)) return result;
  if (!path.IsEmpty()) return path;
  CXString commandLine = Normalized(CXString(GetCommandLineW()));
  if (CutAfterExe(commandLine, result)) return result;
  return commandLine;
}

CXString Application::GetCallingApplicationOrDllPathAndFilename() {
  CXString result = GetCallingApplicationPathAndFilename();
  CXString fileName = TalmoUtilities::getFileNameFromFullPath(result);

  if (fileName.Compare(kSplWow64) == 0) {
    DWORD client = 0;
    if (OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 1)) client = DriverLoadedContext().GetProcessIdOfCallingApplication();
    if (client == 0) client = ForegroundWindowProcess();
    XProcess process;
    result = Lower(process.GetProcessExecutableName(client));
    fileName = TalmoUtilities::getFileNameFromFullPath(result);
    if (fileName.Compare(kSplWow64) == 0) result = fileName = u"explorer.exe";
    process.CloseProcessToken();
  }

  // The rest of rundll32's command line names the library and its entry point.
  if (fileName.Compare(kRunDll32) == 0) result = ArgumentsOfCommandLine(CXString(GetCommandLineW()));
  return Lower(result);
}

CXString Application::GetCallingApplicationFilename() {
  return TalmoUtilities::getFileNameFromFullPath(GetCallingApplicationOrDllPathAndFilename());
}

CXString Application::GetCallingApplicationOrDllVersionString() {
  CXString path = GetCallingApplicationOrDllPathAndFilename();
  OperatingSystem os;
  ULONGLONG version = 0;
  if (!os.GetFileVersion(path, version)) return CXString();
  return TalmoUtilities::GetDisplayableFileVersion(version);
}

CXString Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces() {
  return TalmoUtilities::GetNameWithoutExtensionOrSpaces(GetCallingApplicationFilename());
}

bool Application::GetApplicationNameAndVersionForJotf(CXString& name, CXString& version) {
  name.Empty();
  version.Empty();
  try {
    Application application;
    name = application.GetCallingApplicationFilename();
    version = application.GetCallingApplicationOrDllVersionString();
    version.TrimLeft();
    version.TrimRight();
    return true;
  } catch (TalmoException const& failure) {
    TalmoException::DisplayExceptionMessage(false, true, &failure, CXString(u"" __FILE__), __LINE__,
                                            CXString(u"Application::GetApplicationNameAndVersionForJotf"),
                                            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                            CXString(),
                                            CXString(u"An exception occurred while getting application name or version."));
    return false;
  }
}

CXString Application::GetCallingApplicationDescription(CXString const& path) {
  constexpr WCHAR kFunction[] = u"Application::GetCallingApplicationDescription";
  if (path.IsEmpty()) ThrowApplicationFailure(kFunction, __LINE__);

  // One object per file: an object answers every later question from the first block it read.
  OperatingSystem own, printing, user;
  std::vector<BYTE> const* block = own.GetFileVersionBlock(path);
  if (!block || block->empty()) block = printing.GetFileVersionBlock(GetCallingApplicationOrDllPathAndFilename());
  if (!block || block->empty()) return CXString();

  WORD userLanguage = user.GetLanguagePage();
  CXString text;
  if (QueryText(*block, StringPath(userLanguage, user.GetCodePage(), u"FileDescription"), text)) return text;

  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block->data(), u"\\VarFileInfo\\Translation", &value, &length) || !value || length < 4)
    ThrowApplicationFailure(kFunction, __LINE__);
  auto const* pairs = static_cast<WORD const*>(value);
  std::size_t count = length / 4;
  std::size_t chosen = 0;
  WORD userPrimary = PRIMARYLANGID(userLanguage);
  bool firstShared = PRIMARYLANGID(pairs[0]) == userPrimary;
  for (std::size_t i = 1; i < count; ++i) {
    WORD language = pairs[2 * i];
    if (language == userLanguage || (PRIMARYLANGID(language) == userPrimary && !firstShared)) {
      chosen = i;
      break;
    }
  }
  WORD language = pairs[2 * chosen], codePage = pairs[2 * chosen + 1];
  for (WCHAR const* name : {u"FileDescription", u"ProductName", u"InternalName"})
    if (QueryText(*block, StringPath(language, codePage, name), text)) return text;
  ThrowApplicationFailure(kFunction, __LINE__);
}

CXString Application::GetCallingApplicationDescription() {
  return GetCallingApplicationDescription(GetCallingApplicationPathAndFilename());
}

bool Application::IsCallingApplicationTheBoundsCheckerTestApp() {
  return Application().GetCallingApplicationFilenameWithoutExtensionOrSpaces().Compare(u"testit") == 0;
}

bool Application::IsApplicationFromAdobeAcrobatFamily(CXString const& fileName) {
  CXString name = Lower(fileName);
  for (WCHAR const* member : {u"acrobat.exe", u"acrord32.exe", u"acrord64.exe"})
    if (name.Compare(member) == 0) return true;
  return false;
}

bool Application::IsApplicationMicrosoftWord(CXString const& fileName) {
  return fileName.CompareNoCase(u"winword.exe") == 0;
}

bool Application::IsCallingApplicationUsingPhotoWizDll() { return GetModuleHandleW(u"photowiz.dll") != nullptr; }

bool Application::IsMsBinderTempSpoolFile(CXString const& fileName) {
  if (fileName.IsEmpty()) return false;
  CXString name = Lower(fileName);
  return name.Find(u".tmp") >= 0 && name.Find(u"\\obd") >= 0;
}

Application::ExplorerContext Application::GetExplorerDefaultsContext() {
  HWND foreground = ::GetForegroundWindow();
  if (!foreground) return EXPLORER_PRINTING_PREFERENCES;
  HWND firstChild = ::GetWindow(foreground, GW_CHILD);
  if (HasDialogItems(foreground, kWizardItems)) return EXPLORER_WIZARD;
  if (HasClassName(firstChild, u"DirectUIHWND")) return EXPLORER_WIZARD;
  if (HasDialogItems(firstChild, kPrintingDefaultsItems)) return EXPLORER_PRINTING_DEFAULTS;
  return EXPLORER_PRINTING_PREFERENCES;
}
