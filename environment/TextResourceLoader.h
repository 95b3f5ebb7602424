// TextResourceLoader: the user-interface language of a printer, the localized text library that
// serves it, and texts by number from the library each thread is bound to.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CXString.h"
#include "CriticalResource.h"
#include "ResourceLoader.h"
#include "SharedPtr.h"
#include "tlmwin/types.h"

/// Orders library paths by their UTF-16 code units, case-sensitively.
struct TextLibraryPathLess {
  bool operator()(CXString const& a, CXString const& b) const;
};

/// Process-wide text libraries: one loaded library per distinct path, shared by every thread
/// bound to that path, kept until the process ends. All members are static; the maps are
/// guarded by the lock "TextResourceLoaderResource".
class TextResourceLoader {
 public:
  /// Option values of the printer's language setting ("tlmd-language").
  enum LanguageOptionEnum : long {
    LanguageFeatureAbsent = 5001,
    LanguageUseSystem = 9860,
    LanguageFirstCode = 9861,
    LanguageLastCode = 9886,
    LanguageResourceIds = 9887,
  };

  /// The language code of the user's default UI language ("en-us" for any language without one).
  static CXString GetCurrentUserUILanguage();
  /// The code for a UI language identifier, as GetCurrentUserUILanguage maps it.
  static CXString GetLanguageCodeForLangId(LANGID language);
  /// The text library's file name chosen by the printer data "xResDll" ("VS", "D", "Tq", exactly);
  /// empty for any other value.
  static CXString GetCompanySpecificLanguageDllFileName(HANDLE printer);
  /// The full path of the library that the printer's UI uses; may unpack the language cabinet.
  /// The answer is kept for the process (TextLibraryPathMemo) while the registry, the user's UI
  /// language and the folders and cabinet it was read from are unchanged.
  static CXString GenerateTextDllFilePath(HANDLE printer);
  /// The path for a language option in a language data folder: the option's folder when the
  /// file is there, else (after the printer's cabinet is unpacked, when a printer is given) the
  /// first installed language, "en-us" first.
  static CXString GenerateTextDllFilePath(CXString const& languageDataFolder, CXString const& fileName,
                                          long languageOption, HANDLE printer);
  /// Appends the installed languages of the printer's library.
  static void DetermineInstalledLanguageList(HANDLE printer, std::vector<CXString>& languages);
  /// Appends every subfolder of `languageDataFolder` that holds `fileName`, in listing order.
  static void DetermineInstalledLanguageList(CXString const& languageDataFolder, CXString const& fileName,
                                             std::vector<CXString>& languages);
  /// Unpacks the printer's language cabinet into its language data folder; always true.
  static bool UnpackLanguagesCabFile(HANDLE printer);
  /// Unpacks a language cabinet into a folder; always true.
  static bool UnpackLanguagesCabFile(CXString const& cabinetPath, CXString const& destination);

  /// Binds the calling thread to the library at `path`; a bound thread keeps its library unless
  /// `reload`. False when the library cannot be loaded.
  static bool Initialize(CXString const& path, bool reload);
  /// Binds the calling thread to the printer's library.
  static bool Initialize(HANDLE printer, bool reload);
  /// Binds the calling thread to `fileName` below `startingFolder`, in the user's language's
  /// folder or else the first installed one.
  static bool InitializeFromDesignatedStartingPath(CXString const& startingFolder, CXString const& fileName,
                                                   bool reload);
  /// Binds a thread that has no library yet to the maker's English library beside tlmbase.
  static bool InitializeEnglishFromCurrentModulePath();
  /// Makes the calling thread share the library and language of the lowest recorded thread id.
  static bool InitializeByUsingFirstAvailableThreadData();

  /// The language code of the calling thread's library; empty for a thread without one.
  static CXString GetCurrentLanguage();
  /// The text from the calling thread's library; empty when it lacks it or the thread has none.
  static CXString LoadStringW(ULONGLONG id);
  /// Copies the text into `buffer` as ResourceLoader does; E_FAIL for a thread without library.
  static HRESULT LoadStringW(ULONGLONG id, LPWSTR buffer, UINT sizeInBytes);
  /// The text whose number the leading decimal digits of `id` give.
  static CXString LoadStringFromResourceIdString(CXString const& id);
  /// The calling thread's library module, or null.
  static HINSTANCE GetInstance();
  /// The display name of a language code (lower-case codes only), or an empty text.
  static CXString GetTranslatedStringForLanguage(CXString const& language);

  /// The lock of the four maps.
  static CriticalResource m_soResourceLoaderResource;
  static std::map<DWORD, SharedPtr<ResourceLoader>> m_oLoadedDlls;
  static std::map<DWORD, CXString> m_oLoadedLanguages;
  static std::map<CXString, SharedPtr<ResourceLoader>, TextLibraryPathLess> m_oLoadedDllsByPath;
  static std::map<CXString, CXString, TextLibraryPathLess> m_oLoadedLanguagesByPath;

 private:
  /// GenerateTextDllFilePath for a folder, appending to `watched` (when given) the Windows paths
  /// of the folders and files the answer was read from.
  static CXString Resolve(CXString const& languageDataFolder, CXString const& fileName, long languageOption,
                          HANDLE printer, std::vector<std::u16string>* watched);
  static bool UnpackLanguagesCabFile(HANDLE printer, std::vector<std::u16string>* watched);
  static CXString LanguageDataFolder(HANDLE printer);
  static CXString FirstInstalledLanguage(CXString const& folder);
};
