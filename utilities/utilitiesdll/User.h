// User: the current user as the driver sees it: the registry layout of per-user and machine-wide
// driver data and its typed access, the user's names and folders, and the administrator test.
#pragma once

#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// Per-user data live below the root in "Software\Talmo\<component>\" (or, with the version
/// word, "Software\Talmo\<component>\V5.0\") followed by the caller's subkey. Holds no open
/// handle between calls.
class User {
 public:
  /// Component "PrinterDriver" on the context's hive.
  User();
  /// `component` on the context's hive.
  explicit User(CXString const& component);
  /// `component` below `root`.
  User(HKEY root, CXString const& component);
  virtual ~User();

  void SetHKEY(HKEY root) { m_hRoot = root; }
  HKEY GetHKEY() const { return m_hRoot; }
  void SetRegComponent(CXString const& component) { m_Component = component; }

  /// "Software\Talmo\PrinterDriver\", with "V5.0\" after it when `withVersion`.
  static CXString GetUserBasePathFromRegistry(bool withVersion);
  /// The component's base path, with "V5.0\" after it when `withVersion`.
  CXString GetCurrentUserBasePath(bool withVersion) const;
  /// The base path followed by `subKey` (the base path alone for an empty subkey).
  CXString BuildRegistryPath(CXString const& subKey, bool withVersion) const;

  /// Per-user writes; the data key is created when missing. A registry failure leaves the
  /// registry unchanged and answers false. `flag` has no effect.
  bool StoreUserDataStringInRegistry(CXString const& subKey, CXString const& name, bool flag, CXString const& value,
                                     bool withVersion);
  bool StoreUserDataLongInRegistry(CXString const& subKey, CXString const& name, bool flag, long value,
                                   bool withVersion);
  bool StoreUserDataBooleanInRegistry(CXString const& subKey, CXString const& name, bool flag, bool value,
                                      bool withVersion);
  bool StoreUserDataBytesInRegistry(CXString const& subKey, CXString const& name, bool flag, ByteBuffer const& value,
                                    bool withVersion);

  /// Per-user reads: the value, or the default when it or its key cannot be read (the data key
  /// is created when missing).
  CXString GetUserDataStringFromRegistry(CXString const& subKey, CXString const& name, CXString const& defaultValue,
                                         bool withVersion);
  long GetUserDataLongFromRegistry(CXString const& subKey, CXString const& name, long defaultValue, bool withVersion);
  bool GetUserDataBooleanFromRegistry(CXString const& subKey, CXString const& name, bool defaultValue,
                                      bool withVersion);
  ByteBuffer GetUserDataBytesFromRegistry(CXString const& subKey, CXString const& name,
                                          ByteBuffer const& defaultValue, bool withVersion);

  /// Deletes one value; true when it was deleted.
  bool DeleteUserDataInRegistry(CXString const& subKey, CXString const& name, bool withVersion);
  /// Deletes the data key when it has no subkeys; true when it was deleted.
  bool DeleteUserKeyInRegistry(CXString const& subKey, bool withVersion);
  /// Whether the value exists; false (nothing created) when the data key is missing.
  bool DoesUserDataExistInRegistry(CXString const& subKey, CXString const& name, bool withVersion);
  /// The names of the data key's subkeys or values; empty when the key is missing. A registry
  /// failure raises ExceptionUserFailure.
  void EnumUserKeyNames(CXString const& subKey, std::vector<CXString>& names, bool withVersion);
  void EnumUserValueNames(CXString const& subKey, std::vector<CXString>& names, bool withVersion);

  /// Machine-wide data below HKEY_LOCAL_MACHINE, read and written as the spooler itself when
  /// inside it. Writes answer false on a registry failure; reads give the default.
  bool StoreDataStringInHklmRegistry(CXString const& subKey, CXString const& name, bool flag, CXString const& value,
                                     bool withVersion);
  bool StoreDataLongInHklmRegistry(CXString const& subKey, CXString const& name, bool flag, long value,
                                   bool withVersion);
  CXString GetDataStringFromHklmRegistry(CXString const& subKey, CXString const& name, CXString const& defaultValue,
                                         bool withVersion);
  long GetDataLongFromHklmRegistry(CXString const& subKey, CXString const& name, long defaultValue, bool withVersion);

  /// The logged-on user's name; false (output unchanged) when it cannot be had.
  static bool GetCurrentUserName(CXString& name);
  /// The logged-on user's name, or an empty string.
  static CXString GetUserNameW();
  /// The user's logon domain; false (output unchanged) when it cannot be had.
  static bool GetCurrentUsersDomain(CXString& domain);
  /// The computer's name, or an empty string.
  static CXString GetFullComputerName();
  /// Always false; the output stays untouched.
  static bool GetCurrentUserDisplayName(CXString& name);

  /// The profile folder of the process's user; raises ExceptionUserFailure when it cannot be had.
  static CXString GetUserProfileDirectory();
  /// The shell folder `folderId` (a CSIDL), or the Windows folder when the shell has none.
  static CXString GetPersonalFolderPath(int folderId);
  /// The roaming application-data folder.
  static CXString GetUserApplicationDirectory();
  /// The documents folder.
  static CXString GetPersonalFolder();
  /// The temporary folder, ending in a backslash.
  static CXString GetTempFolderPath();
  /// A new unique empty file in the temporary folder; its full path, or empty on failure.
  static CXString GetTempFileNameW();

  /// Whether the calling thread's identity is a member of the built-in Administrators; raises
  /// ExceptionUserFailure when that group's SID cannot be built.
  static bool IsUserAdmin();

 private:
  HKEY m_hRoot;
  CXString m_Component;
};
