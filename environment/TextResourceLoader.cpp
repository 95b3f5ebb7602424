// TextResourceLoader: choosing a printer's text library and language, binding threads to
// loaded libraries, and loading texts by number through the calling thread's library.
#include "TextResourceLoader.h"

#include "CCabFileMpt.h"
#include "DeviceSettingsManager.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "TalmoException.h"
#include "TextLibraryPathMemo.h"
#include "TalmoUtilities.h"
#include "tlmwin/files.h"
#include "tlmwin/kernel.h"
#include "tlmwin/system.h"
#include "tlmwin/text.h"

CriticalResource TextResourceLoader::m_soResourceLoaderResource(u"TextResourceLoaderResource");
std::map<DWORD, SharedPtr<ResourceLoader>> TextResourceLoader::m_oLoadedDlls;
std::map<DWORD, CXString> TextResourceLoader::m_oLoadedLanguages;
std::map<CXString, SharedPtr<ResourceLoader>, TextLibraryPathLess> TextResourceLoader::m_oLoadedDllsByPath;
std::map<CXString, CXString, TextLibraryPathLess> TextResourceLoader::m_oLoadedLanguagesByPath;

namespace {

constexpr WCHAR kLanguageData[] = u"Language Data";
constexpr WCHAR kLanguageVersion[] = u"V5.0";
constexpr WCHAR kEnglish[] = u"en-us";
constexpr WCHAR kMakerTextLibrary[] = u"tlmtxtKq.dll";
// The printer's language setting in its device settings ("tlmd-language").
constexpr LONG kLanguageFeature = 860;
// The driver file of the language cabinet.
constexpr PrintDriver::FileType kLanguageCabinet = 28;

// The language codes of the option values 9861 to 9886, in that order.
constexpr WCHAR const* kLanguageCodes[] = {u"bg",    u"ca-es", u"cs", u"da", u"de", u"el", u"en-us",  u"es",    u"fi",
                                           u"fr",    u"he",    u"hu", u"it", u"ja", u"ko", u"nl",     u"no",    u"pl",
                                           u"pt-br", u"ro",    u"ru", u"sv", u"tr", u"uk", u"zh-chs", u"zh-cht"};

struct LanguageName {
  WCHAR const* code;
  UINT textId;
};

// The text numbers of the languages' display names.
constexpr LanguageName kLanguageNames[] = {
    {u"bg", 42435},     {u"ca-es", 42436}, {u"cs", 42437}, {u"da", 42438}, {u"de", 42439}, {u"el", 42440},
    {u"en-us", 42441},  {u"es", 42442},    {u"fi", 42443}, {u"fr", 42444}, {u"he", 42445}, {u"hu", 42446},
    {u"it", 42447},     {u"ja", 42448},    {u"ko", 42449}, {u"nl", 43450}, {u"no", 43460}, {u"pl", 43451},
    {u"pt-br", 43452},  {u"ro", 43453},    {u"ru", 43454}, {u"sv", 43455}, {u"tr", 43456}, {u"uk", 43457},
    {u"zh-chs", 43458}, {u"zh-cht", 43459}};

struct PrimaryLanguage {
  WORD primary;
  WCHAR const* code;
};

// Primary language (low 8 bits of the identifier) to code; Chinese is decided apart.
constexpr PrimaryLanguage kPrimaryLanguages[] = {
    {0x02, u"bg"},    {0x03, u"ca-es"}, {0x05, u"cs"}, {0x06, u"da"}, {0x07, u"de"}, {0x08, u"el"},
    {0x09, u"en-us"}, {0x0A, u"es"},    {0x0B, u"fi"}, {0x0C, u"fr"}, {0x0D, u"he"}, {0x0E, u"hu"},
    {0x10, u"it"},    {0x11, u"ja"},    {0x12, u"ko"}, {0x13, u"nl"}, {0x14, u"no"}, {0x15, u"pl"},
    {0x16, u"pt-br"}, {0x18, u"ro"},    {0x19, u"ru"}, {0x1D, u"sv"}, {0x1F, u"tr"}, {0x22, u"uk"}};

CXString Join3(CXString const& a, CXString const& b, CXString const& c) {
  return TalmoUtilities::SafeFormatString(u"%s\\%s\\%s", static_cast<LPCWSTR>(a), static_cast<LPCWSTR>(b),
                                          static_cast<LPCWSTR>(c));
}

bool IsFile(CXString const& path) {
  DWORD attributes = ::GetFileAttributesW(static_cast<LPCWSTR>(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDotName(LPCWSTR name) {
  return (name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0);
}

// The subfolders of `folder` (not "." or ".."), in listing order.
std::vector<CXString> ListSubfolders(CXString const& folder) {
  std::vector<CXString> names;
  CXString pattern = TalmoUtilities::SafeFormatString(u"%s\\*", static_cast<LPCWSTR>(folder));
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileW(static_cast<LPCWSTR>(pattern), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDotName(entry.cFileName))
      names.emplace_back(entry.cFileName);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return names;
}

// The option of the printer's stored language setting; 5001 when it is not stored, or when the
// stored settings cannot be read (they count as none: the printer's texts must still load).
long StoredLanguageOption(HANDLE printer) {
  Printer source(printer);
  DeviceSettingsManager settings(source);
  try {
    return settings.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kLanguageFeature), nullptr);
  } catch (TalmoException const&) {
    return 5001;
  }
}

// Unpacks every file of the cabinet into the folder, replacing copies that are not up to date.
// The extraction reports its own failures; the caller goes on with what is there.
void ExtractLanguages(CXString cabinet, CXString destination) {
  int result = 0;
  CCabFileMpt().ExtractCabFile(cabinet, destination, result, CCabFileMpt::eOverwriteIfNotUpToDate);
}

// The library of the calling thread, or null; the caller holds the lock.
ResourceLoader* ThreadLibrary() {
  auto found = TextResourceLoader::m_oLoadedDlls.find(::GetCurrentThreadId());
  return found == TextResourceLoader::m_oLoadedDlls.end() ? nullptr : found->second.Get();
}

}  // namespace

bool TextLibraryPathLess::operator()(CXString const& a, CXString const& b) const {
  return a.Compare(static_cast<LPCWSTR>(b)) < 0;
}

CXString TextResourceLoader::GetCurrentUserUILanguage() {
  return GetLanguageCodeForLangId(::GetUserDefaultUILanguage());
}

CXString TextResourceLoader::GetLanguageCodeForLangId(LANGID language) {
  WORD primary = language & 0xFF;
  if (primary == 0x04) return language == 0x0804 || language == 0x1004 ? CXString(u"zh-CHS") : CXString(u"zh-CHT");
  for (PrimaryLanguage const& entry : kPrimaryLanguages)
    if (entry.primary == primary) return CXString(entry.code);
  return CXString(kEnglish);
}

CXString TextResourceLoader::GetCompanySpecificLanguageDllFileName(HANDLE printer) {
  Printer source(printer);
  CXString choice = source.GetPrinterDataString(u"PrinterDriverData", u"xResDll");
  if (choice.Compare(u"VS") == 0) return CXString(u"tlmftxtKq.dll");
  if (choice.Compare(u"D") == 0) return CXString(u"tlmdtxtKq.dll");
  if (choice.Compare(u"Tq") == 0) return CXString(kMakerTextLibrary);
  return CXString();
}

CXString TextResourceLoader::LanguageDataFolder(HANDLE printer) {
  return Join3(PrintDriver::GetTalmoDriverDataFilePathFromHandle(printer), kLanguageData, kLanguageVersion);
}

CXString TextResourceLoader::FirstInstalledLanguage(CXString const& folder) {
  std::vector<CXString> names = ListSubfolders(folder);
  for (CXString const& name : names)
    if (name.Compare(kEnglish) == 0) return name;
  return names.empty() ? CXString() : names.front();
}

CXString TextResourceLoader::GenerateTextDllFilePath(HANDLE printer) {
  std::u16string const uiLanguage(static_cast<LPCWSTR>(GetCurrentUserUILanguage()));
  TextLibraryPathMemo::Ticket ticket;
  std::u16string kept;
  if (TextLibraryPathMemo::Find(printer, uiLanguage, kept, ticket)) return CXString(kept.c_str());
  std::vector<std::u16string> watched;
  CXString path = Resolve(LanguageDataFolder(printer), GetCompanySpecificLanguageDllFileName(printer),
                          StoredLanguageOption(printer), printer, &watched);
  watched.emplace_back(static_cast<LPCWSTR>(path));  // a changed answer file is unpacked again
  if (std::u16string(static_cast<LPCWSTR>(GetCurrentUserUILanguage())) == uiLanguage)
    TextLibraryPathMemo::Keep(ticket, std::u16string(static_cast<LPCWSTR>(path)), watched);
  return path;
}

CXString TextResourceLoader::GenerateTextDllFilePath(CXString const& languageDataFolder, CXString const& fileName,
                                                     long languageOption, HANDLE printer) {
  return Resolve(languageDataFolder, fileName, languageOption, printer, nullptr);
}

CXString TextResourceLoader::Resolve(CXString const& languageDataFolder, CXString const& fileName, long languageOption,
                                     HANDLE printer, std::vector<std::u16string>* watched) {
  CXString language;
  if (languageOption == LanguageFeatureAbsent || languageOption == LanguageUseSystem)
    language = GetCurrentUserUILanguage();
  else if (languageOption >= LanguageFirstCode && languageOption <= LanguageLastCode)
    language = kLanguageCodes[languageOption - LanguageFirstCode];
  else if (languageOption == LanguageResourceIds)
    language = u"tlmd-language-resource-ids";

  CXString path = Join3(languageDataFolder, language, fileName);
  // What the answer is read from: the tried file and its folder, and the listing of the languages.
  if (watched) {
    watched->emplace_back(static_cast<LPCWSTR>(path));
    watched->emplace_back(static_cast<LPCWSTR>(TalmoUtilities::SafeFormatString(
        u"%s\\%s", static_cast<LPCWSTR>(languageDataFolder), static_cast<LPCWSTR>(language))));
    watched->emplace_back(static_cast<LPCWSTR>(languageDataFolder));
  }
  if (IsFile(path)) return path;
  if (printer) {
    UnpackLanguagesCabFile(printer, watched);
    if (IsFile(path)) return path;
  }
  CXString first = FirstInstalledLanguage(languageDataFolder);
  if (!first.IsEmpty()) path = Join3(languageDataFolder, first, fileName);
  return path;
}

void TextResourceLoader::DetermineInstalledLanguageList(HANDLE printer, std::vector<CXString>& languages) {
  DetermineInstalledLanguageList(LanguageDataFolder(printer), GetCompanySpecificLanguageDllFileName(printer),
                                 languages);
}

void TextResourceLoader::DetermineInstalledLanguageList(CXString const& languageDataFolder, CXString const& fileName,
                                                        std::vector<CXString>& languages) {
  for (CXString const& name : ListSubfolders(languageDataFolder))
    if (IsFile(Join3(languageDataFolder, name, fileName))) languages.push_back(name);
}

bool TextResourceLoader::UnpackLanguagesCabFile(HANDLE printer) { return UnpackLanguagesCabFile(printer, nullptr); }

bool TextResourceLoader::UnpackLanguagesCabFile(HANDLE printer, std::vector<std::u16string>* watched) {
  OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
  CXString cabinet = PrintDriver().GetDriverFiles(printer, kLanguageCabinet, CXString());
  CXString destination = TalmoUtilities::SafeFormatString(
      u"%s\\%s", static_cast<LPCWSTR>(PrintDriver::GetTalmoDriverDataFilePathFromHandle(printer)), kLanguageData);
  // The unpacking replaces what is not up to date: while the cabinet, the folder that holds it and
  // the folder unpacked into are as they were afterwards, doing it again changes nothing.
  if (watched) {
    watched->emplace_back(static_cast<LPCWSTR>(cabinet));
    int slash = cabinet.ReverseFind(u'\\');
    if (slash > 0) watched->emplace_back(static_cast<LPCWSTR>(cabinet.Left(slash)));
    watched->emplace_back(static_cast<LPCWSTR>(destination));
  }
  ExtractLanguages(cabinet, destination);
  return true;
}

bool TextResourceLoader::UnpackLanguagesCabFile(CXString const& cabinetPath, CXString const& destination) {
  OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
  ExtractLanguages(cabinetPath, destination);
  return true;
}

bool TextResourceLoader::Initialize(CXString const& path, bool reload) {
  OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
  DWORD thread = ::GetCurrentThreadId();
  auto bound = m_oLoadedDlls.find(thread);
  if (bound != m_oLoadedDlls.end()) {
    if (!reload) return true;
    m_oLoadedDlls.erase(bound);
  }
  auto shared = m_oLoadedDllsByPath.find(path);
  if (shared != m_oLoadedDllsByPath.end()) {
    m_oLoadedDlls[thread] = shared->second;
    m_oLoadedLanguages[thread] = m_oLoadedLanguagesByPath[path];
    return true;
  }
  SharedPtr<ResourceLoader> library(new ResourceLoader());
  if (!library->LoadDll(path)) return false;
  m_oLoadedDlls[thread] = library;
  std::vector<CXString> parts = path.Tokenize(u'\\');
  if (parts.size() >= 3) m_oLoadedLanguages[thread] = parts[parts.size() - 2];
  m_oLoadedLanguagesByPath[path] = m_oLoadedLanguages[thread];
  m_oLoadedDllsByPath[path] = library;
  return true;
}

bool TextResourceLoader::Initialize(HANDLE printer, bool reload) {
  if (!reload) {
    OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
    if (ThreadLibrary()) return true;
  }
  return Initialize(GenerateTextDllFilePath(printer), reload);
}

bool TextResourceLoader::InitializeFromDesignatedStartingPath(CXString const& startingFolder, CXString const& fileName,
                                                              bool reload) {
  if (!reload) {
    OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
    if (ThreadLibrary()) return true;
  }
  CXString path = Join3(startingFolder, GetCurrentUserUILanguage(), fileName);
  if (!IsFile(path)) {
    CXString first = FirstInstalledLanguage(startingFolder);
    if (!first.IsEmpty()) path = Join3(startingFolder, first, fileName);
  }
  return Initialize(path, reload);
}

bool TextResourceLoader::InitializeEnglishFromCurrentModulePath() {
  CXString folder = TalmoUtilities::getModulePath();
  CXString path = TalmoUtilities::SafeFormatString(u"%sTalmo\\%s\\%s\\en-us\\%s", static_cast<LPCWSTR>(folder),
                                                   kLanguageData, kLanguageVersion, kMakerTextLibrary);
  return Initialize(path, false);
}

bool TextResourceLoader::InitializeByUsingFirstAvailableThreadData() {
  OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
  DWORD thread = ::GetCurrentThreadId();
  if (!m_oLoadedDlls.empty() && m_oLoadedDlls.begin()->first != thread) {
    SharedPtr<ResourceLoader> first = m_oLoadedDlls.begin()->second;
    m_oLoadedDlls[thread] = first;
  }
  if (!m_oLoadedLanguages.empty()) {
    CXString language = m_oLoadedLanguages.begin()->second;
    m_oLoadedLanguages[thread] = language;
  }
  return true;
}

CXString TextResourceLoader::GetCurrentLanguage() {
  OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
  auto found = m_oLoadedLanguages.find(::GetCurrentThreadId());
  return found == m_oLoadedLanguages.end() ? CXString() : found->second;
}

CXString TextResourceLoader::LoadStringW(ULONGLONG id) {
  OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
  ResourceLoader* library = ThreadLibrary();
  return library ? library->LoadStringW(static_cast<UINT>(id)) : CXString();
}

HRESULT TextResourceLoader::LoadStringW(ULONGLONG id, LPWSTR buffer, UINT sizeInBytes) {
  OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
  ResourceLoader* library = ThreadLibrary();
  if (!library) {
    if (buffer && sizeInBytes >= 2) buffer[0] = 0;
    return E_FAIL;
  }
  return library->LoadStringW(static_cast<UINT>(id), buffer, sizeInBytes);
}

CXString TextResourceLoader::LoadStringFromResourceIdString(CXString const& id) {
  return LoadStringW(static_cast<ULONGLONG>(static_cast<UINT>(::_wtoi(static_cast<LPCWSTR>(id)))));
}

HINSTANCE TextResourceLoader::GetInstance() {
  OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
  ResourceLoader* library = ThreadLibrary();
  return library ? library->GetInstance() : nullptr;
}

CXString TextResourceLoader::GetTranslatedStringForLanguage(CXString const& language) {
  for (LanguageName const& entry : kLanguageNames)
    if (language.Compare(entry.code) == 0) return LoadStringW(entry.textId);
  return CXString();
}
