// PasscodeManager: lookups and stores of the remembered passcodes in the user's registry.
#include "PasscodeManager.h"

#include <string>

#include "DataEncrypter.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "OptionFeatureRef.h"
#include "Printer.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "User.h"
#include "ValueId.h"
#include "tlmwin/kernel.h"

namespace {

constexpr WCHAR kSubKey[] = u"UserPreferenceVerticalFeature";
constexpr WCHAR kManagement[] = u"PasscodeManagement";
constexpr WCHAR kDatabase[] = u"PasscodeDatabase";
constexpr WCHAR kNextIndex[] = u"PasscodeNextAvailableIndex";
constexpr WCHAR kTime[] = u"PasscodeTime";
constexpr WCHAR kDatabaseIndex[] = u"PasscodeDatabaseIndex";
constexpr LONG kPrinterName = 255;
constexpr LONG kJobPassword = 638;
constexpr LONG kSavePassword = 640;
constexpr ULONGLONG kUnnamedEntryText = 40722;

// Per controller family: the saved-job value (asked first for 640) and the general value.
struct FamilyValues {
  int family;
  WCHAR const* savedJob;
  WCHAR const* general;
};
constexpr FamilyValues kFamilies[] = {
    {8430, u"SavedJobPasscodePd", u"PasscodePd"},     {8431, u"SavedJobPasscodeCv", u"PasscodeCv"},
    {8432, u"SavedJobPasscodeMrv", u"PasscodeMrv"},   {8433, u"SavedJobPasscodeOlva", u"PasscodeOlva"},
    {8434, u"SavedJobPasscodeSorv", u"PasscodeSorv"},
};

User DriverUser() { return User(u"PrinterDriver"); }

// The clear text of a sealed passcode; a blob of another user or machine, or a damaged one,
// reads as no passcode.
CXString Unseal(ByteBuffer const& sealed) {
  try {
    return DataEncrypter::DecryptString(sealed);
  } catch (TalmoException const&) {
    return CXString();
  }
}

}  // namespace

PasscodeManager::PasscodeManager(FeatureServices& services) : m_source(&services) {
  ReadPrinterName();
  LoadManagementSettings();
}

PasscodeManager::PasscodeManager(WorkflowBase& workflow, HANDLE printer) : m_source(&workflow, printer) {
  ReadPrinterName();
  LoadManagementSettings();
}

PasscodeManager::PasscodeManager(PasscodeSource const& source) : m_source(source) {
  ReadPrinterName();
  LoadManagementSettings();
}

PasscodeManager::~PasscodeManager() = default;

void PasscodeManager::ReadPrinterName() {
  try {
    if (FeatureServices* services = m_source.GetFeatureServices()) {
      FeatureIdWithContext const path(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kPrinterName)));
      m_printerName = services->GetOptionFeature(path).GetValue().GetDisplayString();
      return;
    }
    if (m_source.GetPrinter()) {
      Printer printer;
      printer.GetPrinterName(m_source.GetPrinter(), m_printerName);
    }
  } catch (TalmoException const&) {
    m_printerName.Empty();
  }
}

CXString PasscodeManager::PrinterKey() const {
  return TalmoUtilities::ConvertPrinterNameToRegistryKey(m_printerName, nullptr);
}

void PasscodeManager::LoadManagementSettings() {
  LoadDatabase();
  User user = DriverUser();
  m_databaseIndex = m_printerName.IsEmpty()
                        ? -1
                        : static_cast<int>(user.GetUserDataLongFromRegistry(PrinterKey(), kDatabaseIndex, -1, true));
  long const management = user.GetUserDataLongFromRegistry(kSubKey, kManagement, -1, true);
  m_mode = management < 0 ? kModeNotConfigured : (management == 0 ? kModeSingle : kModePerPrinter);
}

void PasscodeManager::LoadDatabase() {
  m_entries.clear();
  try {
    User user = DriverUser();
    m_entries = PasscodeDatabase::Read(user.GetUserDataBytesFromRegistry(kSubKey, kDatabase, ByteBuffer(), true));
  } catch (TalmoException const&) {
    m_entries.clear();
  }
}

void PasscodeManager::SaveDatabase() {
  try {
    User user = DriverUser();
    user.StoreUserDataBytesInRegistry(kSubKey, kDatabase, false, PasscodeDatabase::Write(m_entries), true);
  } catch (TalmoException const&) {
  }
}

CXString PasscodeManager::GetSecurePrintPasscode(int family) { return GetPasscode(kJobPassword, family); }

CXString PasscodeManager::GetSavedJobPasscode(int family) { return GetPasscode(kSavePassword, family); }

CXString PasscodeManager::GetPasscode(LONG feature, int family) {
  if (m_databaseIndex >= 0) {
    for (PasscodeEntry const& entry : m_entries) {
      if (entry.index != static_cast<std::uint32_t>(m_databaseIndex)) continue;
      CXString const text = Unseal(entry.passcode);
      return m_source.IsPasscodeValid(feature, text) ? text : CXString();
    }
    return CXString();
  }
  if (m_mode == kModeSingle && !m_entries.empty()) {
    CXString const text = Unseal(m_entries.front().passcode);
    if (m_source.IsPasscodeValid(feature, text)) return text;
  }
  if (m_mode != kModeNothingFound) {
    ByteBuffer const value = ReadFamilyPasscode(feature, family);
    if (!value.empty()) {
      if (m_mode != kModePerPrinter) m_mode = kModeSingle;
      StorePasscode(CXString(), value, m_mode, feature, false);
      return Unseal(value);
    }
    m_mode = kModeNothingFound;
  }
  return CXString();
}

ByteBuffer PasscodeManager::ReadFamilyPasscode(LONG feature, int family) {
  for (FamilyValues const& values : kFamilies) {
    if (values.family != family) continue;
    User user = DriverUser();
    ByteBuffer value;
    if (feature == kSavePassword) value = user.GetUserDataBytesFromRegistry(kSubKey, values.savedJob, ByteBuffer(), true);
    if (value.empty()) value = user.GetUserDataBytesFromRegistry(kSubKey, values.general, ByteBuffer(), true);
    if (value.empty()) return ByteBuffer();
    CXString const text = Unseal(value);
    return m_source.IsPasscodeValid(feature, text) ? value : ByteBuffer();
  }
  return ByteBuffer();
}

void PasscodeManager::StorePasscode(CXString const& name, ByteBuffer const& passcode, int mode, LONG feature,
                                    bool recordTime) {
  try {
    User user = DriverUser();
    if (mode == 0) mode = m_mode;
    if (mode == kModePerPrinter) {
      long const next = user.GetUserDataLongFromRegistry(kSubKey, kNextIndex, 1, true);
      user.StoreUserDataLongInRegistry(kSubKey, kNextIndex, false, next + 1, true);
      std::uint32_t const index = static_cast<std::uint32_t>(next);
      m_entries.push_back(PasscodeEntry{index, MakeEntryName(name, index), passcode});
      user.StoreUserDataLongInRegistry(kSubKey, kManagement, false, 1, true);
      m_mode = kModePerPrinter;
      m_databaseIndex = static_cast<int>(index);
      for (PasscodeEntry& entry : m_entries) {
        if (entry.index != 0) continue;
        entry.name = MakeEntryName(entry.name, 0);
        break;
      }
    } else {
      if (!m_entries.empty())
        m_entries.front().passcode = passcode;
      else
        m_entries.push_back(PasscodeEntry{0, name, passcode});
      user.StoreUserDataLongInRegistry(kSubKey, kManagement, false, 0, true);
      m_mode = kModeSingle;
      m_databaseIndex = 0;
    }
    if (!m_printerName.IsEmpty())
      user.StoreUserDataLongInRegistry(PrinterKey(), kDatabaseIndex, false, m_databaseIndex, true);
    if (feature == kJobPassword && recordTime) {
      FILETIME now{};
      GetSystemTimeAsFileTime(&now);
      std::uint64_t const time = static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
      ByteBuffer bytes;
      for (int shift = 0; shift < 64; shift += 8) bytes.push_back(static_cast<unsigned char>(time >> shift & 0xFF));
      user.StoreUserDataBytesInRegistry(kSubKey, kTime, false, bytes, true);
    }
  } catch (TalmoException const&) {
  }
  SaveDatabase();
}

std::uint64_t PasscodeManager::GetPasscodeTime() {
  try {
    User user = DriverUser();
    ByteBuffer const bytes = user.GetUserDataBytesFromRegistry(kSubKey, kTime, ByteBuffer(), true);
    if (bytes.size() < 8) return 0;
    std::uint64_t time = 0;
    for (int i = 7; i >= 0; --i) time = time << 8 | bytes[static_cast<std::size_t>(i)];
    return time;
  } catch (TalmoException const&) {
    return 0;
  }
}

CXString PasscodeManager::MakeEntryName(CXString const& name, std::uint32_t index) const {
  if (!name.IsEmpty()) return name;
  CXString text = TextResourceLoader::LoadStringW(kUnnamedEntryText);
  text += CXString(std::to_string(index).c_str());
  return text;
}
