// The LAN-fax and directory-server values the device interface writes to the user's registry: in
// the table's names and types, device texts bounded and stored as plain strings, and nothing at
// all from a device without a status object.
#include <gtest/gtest.h>

#include <string>

#include "DeviceInterfaceTestAccess.h"
#include "EventNotification.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "User.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

CXString const kPrinter(u"Fax Printer"), kPort(u"10.0.0.9");

CXString Key() { return TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(kPrinter, kPort, nullptr); }

/// The type and text of one value below the printer's key; REG_NONE when it is missing.
std::pair<DWORD, std::u16string> Value(char16_t const* name) {
  User user(CXString(u"PrinterDriver"));
  HKEY key = nullptr;
  CXString const path = user.BuildRegistryPath(Key(), true);
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {REG_NONE, {}};
  std::u16string text(4096, u'\0');
  DWORD size = static_cast<DWORD>(text.size() * sizeof(char16_t)), type = REG_NONE;
  LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return {REG_NONE, {}};
  text.resize(type == REG_DWORD ? 0 : size / sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return {type, text};
}

}  // namespace

TEST(DeviceLanFax, ValuesAreWrittenInTheirTypesAndTextsAreBoundedPlainStrings) {
  tlm::testing::TempRoot root;
  DeviceStatus::_LDAPServerData data;
  data.lanFaxMemory = 1;
  data.primaryPort = 389;
  data.backupPort = 3268;
  data.serverFlags = 5;
  data.serverKind = 4;
  data.loginNameAttribute = CXString(u"sAMAccountName");
  data.faxNumberAttribute = CXString(u"%SystemRoot%\\fax");  // a device's text, never expanded
  data.primaryHost = CXString(std::u16string(5000, u'h').c_str());
  data.searchRoot = CXString(u"dc=example,dc=test");
  DeviceInterfaceTestAccess::WriteLanFax(kPrinter, kPort, data);

  struct Number {
    char16_t const* name;
    DWORD value;
  } const numbers[] = {{u"XLANFaxMem", 1}, {u"XLDAPPriPort", 389}, {u"XLDAPBackPort", 3268},
                       {u"XLDAPServerFlag", 5}, {u"XLDAPServerType", 4}};
  User user(CXString(u"PrinterDriver"));
  for (Number const& n : numbers) {
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), Value(n.name).first) << tlm::platform::Utf16ToUtf8(n.name);
    EXPECT_EQ(n.value, static_cast<DWORD>(user.GetUserDataLongFromRegistry(Key(), CXString(n.name), -1, true)));
  }
  struct Text {
    char16_t const* name;
    std::u16string value;
  } const texts[] = {{u"XLDAPAttribLoginName", u"sAMAccountName"},
                     {u"XLDAPAttribFax", u"%SystemRoot%\\fax"},
                     {u"XLDAPPriHostName", std::u16string(1024, u'h')},
                     {u"XLDAPDirRoot", u"dc=example,dc=test"},
                     {u"XLDAPAttribCountry", u""}};
  for (Text const& t : texts) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(t.name));
    auto [type, text] = Value(t.name);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(t.value, text);
  }
}

TEST(DeviceLanFax, ADeviceWithoutStatusObjectWritesNothing) {
  tlm::testing::TempRoot root;
  DeviceInterface device(kPrinter, kPort, nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
  device.ProcessNotification(EventNotification(DataModelIds::EVENT_OBTAIN_LANFAX_REGISTRY_VALUES), 26022);
  EXPECT_EQ(static_cast<DWORD>(REG_NONE), Value(u"XLANFaxMem").first);
}
