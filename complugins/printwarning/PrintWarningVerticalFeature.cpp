// PrintWarningVerticalFeature: the tests that decide the reader warning, the reader's own
// setting looked up read-only, and the user's choice to stop the job or never be warned again.
#include "PrintWarningVerticalFeature.h"

#include <vector>

#include "Application.h"
#include "PrintTimeDialogs.h"
#include "RegistryKey.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "XDevmode.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"

namespace {

/// Per-job item 11: set when the print features' job-start work is skipped for this job.
constexpr std::int32_t kSkipJobStartItem = 11;
constexpr WCHAR kReaderProgram[] = u"acrord32.exe";
constexpr WCHAR kReaderKey[] = u"Software\\Adobe\\Acrobat Reader\\%s\\Originals";
constexpr WCHAR kReaderValue[] = u"sPrinterSpace";
/// Read access only (KEY_READ): the reader's key is never changed here.
constexpr REGSAM kReadOnly = 0x20019;

/// The user's key of the warning under the driver's per-user storage.
CXString WarningKeyPath(CXString const& key) { return User::GetUserBasePathFromRegistry(false) + key; }

}  // namespace

PrintWarningVerticalFeature::PrintWarningVerticalFeature()
    : m_warningKey(u"AdobeReaderWarning"), m_warningValue(u"SettingsPreference") {}

PrintWarningVerticalFeature::~PrintWarningVerticalFeature() = default;

void PrintWarningVerticalFeature::Initialize(HANDLE printer, ProductData* product) {
  m_printer = printer;
  if (product) m_productData = *product;
}

CXString PrintWarningVerticalFeature::CallingProgramVersion() {
  return Application().GetCallingApplicationOrDllVersionString();
}

CXString PrintWarningVerticalFeature::ProductColour() {
  CXString colour;
  m_productData.GetInfo(ProductData::INFO_COLOR_CAPABLE, colour);
  return colour;
}

bool PrintWarningVerticalFeature::GetReaderVersion() {
  CXString const version = CallingProgramVersion();
  std::vector<CXString> parts;
  int start = 0;
  for (int i = 0; i <= version.GetLength(); ++i) {
    if (i == version.GetLength() || version[i] == u'.') {
      parts.push_back(version.Mid(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() < 3 || parts[0] != CXString(u"9")) return false;
  m_readerVersion = CXString(u"9.") + parts[1];
  return true;
}

bool PrintWarningVerticalFeature::IsSwitchedOff() {
  RegistryKey user(HKEY_CURRENT_USER, false);
  std::unique_ptr<RegistryKey> key;
  try {
    key = RegistryKey::OpenRegistryKey(user, WarningKeyPath(m_warningKey), KEY_READ);
  } catch (TalmoException const&) {
    return false;
  }
  return key && key->GetLongValue(m_warningValue, 0) != 0;
}

void PrintWarningVerticalFeature::SwitchOff() {
  try {
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key = RegistryKey::CreateRegistryKey(user, WarningKeyPath(m_warningKey), KEY_ALL_ACCESS, false);
    key.SetLongValue(m_warningValue, 1);
  } catch (TalmoException const&) {
    // A preference that cannot be stored only means the warning comes again.
  }
}

ReaderWarningAnswer PrintWarningVerticalFeature::ShowWarning() {
  // The dialog takes its texts from the library of the printer's language.
  TextResourceLoader::Initialize(m_printer, false);
  PrintWarningValues values;
  ReaderWarningAnswer answer;
  answer.cancelled = ShowPrintWarningDialog(nullptr, values);
  answer.firstOption = values.fix;
  answer.doNotShowAgain = values.doNotShowAgain;
  return answer;
}

bool PrintWarningVerticalFeature::CheckAdobeReaderPrintSettings(HDC dc, DWORD, XDevmode& devmode) {
  DWORD skipped = 1;
  if (!VirtualizedPDevJobDataMgr(dc, m_printer).GetJobDataInt(kSkipJobStartItem, skipped) || skipped != 0) return true;
  if (ProductColour() != CXString(u"Color")) return true;
  CXString program;
  if (!devmode.GetStringPropertyValue(XDevmode::kPropertyDataSourceText, program) || program != CXString(kReaderProgram))
    return true;
  if (IsSwitchedOff()) return true;
  if (!GetReaderVersion()) return true;
  HKEY reader = nullptr;
  CXString const readerKey =
      TalmoUtilities::SafeFormatString(kReaderKey, static_cast<LPCWSTR>(m_readerVersion));
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, readerKey, 0, kReadOnly, &reader) == ERROR_SUCCESS) {
    bool const present = ::RegQueryValueExW(reader, kReaderValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::RegCloseKey(reader);
    if (present) return true;
  }
  ReaderWarningAnswer const answer = ShowWarning();
  if (answer.cancelled) return false;
  if (answer.doNotShowAgain) SwitchOff();
  return !answer.firstOption;
}
