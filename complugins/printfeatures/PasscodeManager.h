// PasscodeManager: the current user's remembered job passcodes: the sealed list of entries in the
// user's registry, the entry each printer uses, and the per-family passcodes it may take over.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "PasscodeDatabase.h"
#include "PasscodeSource.h"
#include "tlmwin/types.h"

class FeatureServices;
class WorkflowBase;

/// Loaded once when made; every store writes through to the registry at once and nothing is read
/// again. Passcodes are kept only sealed (the system's data protection for this user); the clear
/// text is made only for the answer of a lookup.
class PasscodeManager {
 public:
  /// Management modes.
  enum : int { kModeNothingFound = 1, kModeNotConfigured = 2, kModeSingle = 3, kModePerPrinter = 4 };

  /// The printer is the one the data model's `tlmd-printer-name` names.
  explicit PasscodeManager(FeatureServices& services);
  /// The printer is the handle's.
  PasscodeManager(WorkflowBase& workflow, HANDLE printer);
  explicit PasscodeManager(PasscodeSource const& source);
  ~PasscodeManager();
  PasscodeManager(PasscodeManager const&) = delete;
  PasscodeManager& operator=(PasscodeManager const&) = delete;

  /// The remembered secure-print passcode in clear text, or empty.
  CXString GetSecurePrintPasscode(int family);
  /// The remembered saved-job passcode in clear text, or empty.
  CXString GetSavedJobPasscode(int family);
  /// Stores a passcode the caller sealed with DataEncrypter::EncryptString; mode 0 is the current
  /// mode. Failures are swallowed.
  void StorePasscode(CXString const& name, ByteBuffer const& passcode, int mode, LONG feature, bool recordTime);
  /// When the secure-print passcode was last stored (a file time), 0 when never.
  std::uint64_t GetPasscodeTime();

  int GetManagementMode() const { return m_mode; }
  int GetDatabaseIndex() const { return m_databaseIndex; }
  CXString const& GetPrinterName() const { return m_printerName; }
  std::vector<PasscodeEntry> const& GetEntries() const { return m_entries; }

 private:
  void LoadManagementSettings();
  void LoadDatabase();
  void SaveDatabase();
  CXString GetPasscode(LONG feature, int family);
  ByteBuffer ReadFamilyPasscode(LONG feature, int family);
  CXString MakeEntryName(CXString const& name, std::uint32_t index) const;
  CXString PrinterKey() const;
  void ReadPrinterName();

  PasscodeSource m_source;
  CXString m_printerName;
  int m_mode = 0;
  int m_databaseIndex = -1;
  std::vector<PasscodeEntry> m_entries;
};
