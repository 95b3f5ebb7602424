// OldPhonebook: the old fax software's book (named by "faxsetup.ini", or "default.pb" in the
// temporary folder) and the default books of the user's personal folder.
#include "OldPhonebook.h"

#include "OperatingSystem.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "tlmwin/files.h"
#include "tlmwin/profile.h"

namespace {

constexpr WCHAR kSetupFile[] = u"faxsetup.ini";
constexpr WCHAR kSetupSection[] = u"Fax Setup";
constexpr WCHAR kSetupKey[] = u"Phonebook";
constexpr WCHAR kOldDefault[] = u"default.pb";
constexpr WCHAR kNewDefault[] = u"default.tpb";
constexpr DWORD kMaxPath = 260;

// An empty folder means the location could not be found, and the empty result passes that on.
// Without this test the format would give a path such as "\default.pb" at the root of the current
// drive.
CXString Join(CXString const& folder, CXString const& name) {
  if (folder.IsEmpty()) return CXString();
  return TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(folder), static_cast<LPCWSTR>(name));
}

// A folder without its trailing separators.
CXString Trimmed(CXString folder) {
  // Join adds its own separator, so "C:\Temp\" becomes "C:\Temp" first and then
  // "C:\Temp\default.pb". The loop removes several separators in a row and stops at an empty text.
  while (!folder.IsEmpty() && (folder[folder.GetLength() - 1] == u'\\' || folder[folder.GetLength() - 1] == u'/'))
    folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

CXString PersonalFolder() { return Trimmed(User::GetPersonalFolder()); }

}  // namespace

CXString OldPhonebook::GetOldPhonebookFile() {
  // An empty path is a valid outcome, so a separate flag remembers that the search was done. A
  // book that appears later is not noticed by this object.
  if (m_bOldLooked) return m_sOldFile;
  m_bOldLooked = true;
  OperatingSystem os;
  CXString setup = Join(OperatingSystem::GetWindowsDirectoryW(), kSetupFile);
  if (!setup.IsEmpty() && os.FileExists(setup)) {
    WCHAR value[kMaxPath + 1] = {};
    GetPrivateProfileStringW(kSetupSection, kSetupKey, u"", value, kMaxPath, setup);
    CXString named(value);
    // A setup file that names a missing book does not end the search; the temporary folder is
    // tried next.
    if (!named.IsEmpty() && os.FileExists(named)) return m_sOldFile = named;
  }
  CXString fallback = Join(Trimmed(OperatingSystem::GetTempPathW()), kOldDefault);
  if (!fallback.IsEmpty() && os.FileExists(fallback)) m_sOldFile = fallback;
  return m_sOldFile;
}

CXString OldPhonebook::GetOldPhonebookInNewLocation() {
  if (!m_sOldInNewLocation.IsEmpty()) return m_sOldInNewLocation;
  CXString old = GetOldPhonebookFile();
  if (old.IsEmpty()) return CXString();
  int slash = old.ReverseFind(u'\\');
  // For "D:\fax\my.pb" the last backslash is at index 6, so Mid(7) gives "my.pb". A name without a
  // backslash is used whole.
  m_sOldInNewLocation = Join(PersonalFolder(), slash >= 0 ? old.Mid(slash + 1) : old);
  return m_sOldInNewLocation;
}

CXString OldPhonebook::GetNewPhonebook() {
  if (m_sNewFile.IsEmpty()) m_sNewFile = Join(PersonalFolder(), kNewDefault);
  return m_sNewFile;
}

CXString OldPhonebook::GetZOVPhonebook() {
  if (m_sZovFile.IsEmpty()) m_sZovFile = Join(PersonalFolder(), kOldDefault);
  return m_sZovFile;
}

CXString OldPhonebook::MoveOldFileToNewLocation() {
  CXString old = GetOldPhonebookFile();
  CXString target = GetOldPhonebookInNewLocation();
  if (old.IsEmpty() || target.IsEmpty()) return CXString();
  // The old file stays where it is. Once the copy exists, a second call returns empty, because
  // TRUE makes the copy fail on an existing target.
  return CopyFileW(old, target, TRUE) ? target : CXString();
}
