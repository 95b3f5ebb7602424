// The LAN-fax and directory-server values the device interface writes to the user's registry: in
// the table's names and types, device texts bounded and stored as plain strings, and nothing at
// all from a device without a status object; and, from an SNMP device (snmpd) and a VONT device
// (nginx serving its printer-attributes answer) on the loopback, the values as `tlmhost reg
// query` reads them back.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "../../../host/tests/TlmhostRun.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "LoopbackDevice.h"
#include "TextResourceLoader.h"
#include "status/SnmpAgentObjects.h"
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

namespace {

/// "TYPE data" of each value below `key` (a path below HKEY_CURRENT_USER), as `tlmhost reg query`
/// shows it; its error output in "!error" when it fails.
std::map<std::string, std::string> RegQuery(std::filesystem::path const& folder, std::string const& key) {
  tlm::testing::TlmhostRun run = tlm::testing::RunTlmhost(folder, {"reg", "query", "HKCU\\" + key});
  if (run.exitCode != 0) return {{"!error", run.err}};
  std::map<std::string, std::string> values;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    ", 0) != 0) continue;
    line = line.substr(4);
    std::size_t const name = line.find("    ");
    if (name == std::string::npos) continue;
    std::string rest = line.substr(name + 4);
    std::size_t const type = rest.find("    ");
    values[line.substr(0, name)] =
        type == std::string::npos ? rest : rest.substr(0, type) + " " + rest.substr(type + 4);
  }
  return values;
}

std::string Text(std::string const& data) { return "REG_SZ " + data; }

}  // namespace

// Event 21049 on an identified device: its status object reads the directory data from the device
// (SNMP objects, or the VONT service's printer attributes), and every value stands below the
// printer's key as reg query reads it: numbers as DWORDs, device texts bounded and as they came.
TEST(DeviceLanFax, ValuesFromTheDeviceReadBackWithRegQuery) {
  if (!devicemodel::LoopbackDevice::Available()) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  tlm::testing::TempRoot root;
  TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
  std::ofstream(nginx.Document("get-printer-attributes"), std::ios::binary)
      << "<?xml version=\"1.0\"?>\n<GetPrinterElementsResponse>\n  <printer-attributes><ldap-col>"
         "<ldap-primary-host>" << std::string(5000, 'h') << "</ldap-primary-host>"
         "<ldap-primary-ipv4>10.1.2.3</ldap-primary-ipv4><ldap-primary-port>389</ldap-primary-port>"
         "<ldap-backup-host>backup.example</ldap-backup-host><ldap-backup-port>636.6</ldap-backup-port>"
         "<ldap-search-root>dc=example</ldap-search-root><ldap-email-address>mail</ldap-email-address>"
         "<ldap-fax-number>%FAXATTRIBUTE%</ldap-fax-number></ldap-col></printer-attributes>"
         "</GetPrinterElementsResponse>";

  // The directory objects of an Exchange server kind, with the fax device's memory.
  std::string const snmpObjects = status_tests::DirectoryServerObjects("dc=%USERDOMAIN%,dc=com");

  struct Case {
    char const* name;
    bool vont;
    std::map<std::string, std::string> expected;  // the values that differ from an empty text
  };
  Case const cases[] = {
      {"SNMP",
       false,
       {{"XLANFaxMem", "REG_DWORD 0x3"},
        {"XLDAPPriPort", "REG_DWORD 0x185"},
        {"XLDAPBackPort", "REG_DWORD 0x0"},
        {"XLDAPServerFlag", "REG_DWORD 0x5"},
        {"XLDAPServerType", "REG_DWORD 0x4"},
        {"XLDAPAttribLoginName", Text("sAMAccountName")},
        {"XLDAPAttribName", Text("cn")},
        {"XLDAPAttribEmail", Text("mail")},
        {"XLDAPAttribPhone", Text("telephoneNumber")},
        {"XLDAPAttribFax", Text("facsimileTelephoneNumber")},
        {"XLDAPPriHostName", Text("ldap.example")},
        {"XLDAPPriIP", Text("10.1.2.3")},
        {"XLDAPBackIP", Text("0.0.0.0")},
        {"XLDAPDirRoot", Text("dc=%USERDOMAIN%,dc=com")}}},
      {"VONT",
       true,
       {{"XLANFaxMem", "REG_DWORD 0x0"},
        {"XLDAPPriPort", "REG_DWORD 0x185"},
        {"XLDAPBackPort", "REG_DWORD 0x27d"},
        {"XLDAPServerFlag", "REG_DWORD 0x0"},
        {"XLDAPServerType", "REG_DWORD 0x0"},
        {"XLDAPAttribEmail", Text("mail")},
        {"XLDAPAttribFax", Text("%FAXATTRIBUTE%")},
        {"XLDAPPriHostName", Text(std::string(1024, 'h'))},
        {"XLDAPBackHostName", Text("backup.example")},
        {"XLDAPPriIP", Text("10.1.2.3")},
        {"XLDAPDirRoot", Text("dc=example")}}},
  };
  char const* const names[] = {"XLANFaxMem", "XLDAPPriPort", "XLDAPBackPort", "XLDAPServerFlag", "XLDAPServerType",
                               "XLDAPAttribLoginName", "XLDAPAttribName", "XLDAPAttribEmail", "XLDAPAttribPhone",
                               "XLDAPAttribAddress", "XLDAPAttribOffice", "XLDAPAttribCity", "XLDAPAttribState",
                               "XLDAPAttribZip", "XLDAPAttribCountry", "XLDAPAttribFax", "XLDAPPriHostName",
                               "XLDAPBackHostName", "XLDAPPriIP", "XLDAPBackIP", "XLDAPDirRoot"};
  int agents = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    devicemodel::LoopbackDevice device(root.Path() / ("snmpd" + std::to_string(++agents)),
                                       devicemodel::LoopbackDevice::kIdentity, c.vont ? "" : snmpObjects,
                                       nginx.HttpPort());
    ASSERT_TRUE(device.Ready()) << "snmpd did not start";
    std::string mapping = std::string("Model: Fixture Model, ") + devicemodel::LoopbackDevice::kIdentity +
                          "\nCONTROLLERFAMILY: Y\n" + (c.vont ? "VONT_SUPPORT: 1.0\n" : "");
    devicemodel::FixturePrinter printer(mapping, u"pclxl");
    ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    DeviceInterface lanFax(printer.Name().c_str(), u"127.0.0.1", printer.Handle(), DeviceInterface::BIDI_FULL, 0,
                           &product, nullptr, CXString(u"tlmsecret"), CXString(u"private"));
    ASSERT_EQ(lanFax.GetStatusKind(), c.vont ? DeviceInterface::STATUS_VONT : DeviceInterface::STATUS_SNMP);
    lanFax.ProcessNotification(EventNotification(DataModelIds::EVENT_OBTAIN_LANFAX_REGISTRY_VALUES), 26022);

    // The key of the printer's name and its spooler port.
    CXString const key = TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(
        CXString(printer.Name().c_str()), CXString(u"FILE:"), printer.Handle());
    std::string const path =
        tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(User(CXString(u"PrinterDriver")).BuildRegistryPath(key, true)));
    std::map<std::string, std::string> const shown = RegQuery(root.Path(), path);
    std::map<std::string, std::string> expected;
    for (char const* name : names) expected[name] = "REG_SZ ";
    for (auto const& [name, value] : c.expected) expected[name] = value;
    EXPECT_EQ(shown, expected);
  }
}
