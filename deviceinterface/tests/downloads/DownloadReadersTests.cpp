// Tests of what the download helpers read from a device and from their cache records: the
// custom-paper-types, permissions, CIM-XML colour-mode and stored-jobs documents, the cache bytes
// as golden hex, round trips and every truncation, and which devices each helper serves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "DeviceCredentialDefaults.h"
#include "K47ColorPin.h"
#include "K47CustomType.h"
#include "PrintWith.h"
#include "TalmoException.h"
#include "TempRoot.h"
#include "VelmoorVCDs.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

using Vcd = VelmoorVCDs::_VCD;

ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}
std::string Hex(ByteBuffer const& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out;
}
std::string U8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
std::vector<std::string> U8(std::vector<CXString> const& texts) {
  std::vector<std::string> out;
  for (CXString const& text : texts) out.push_back(U8(text));
  return out;
}
std::string Describe(std::vector<Vcd> const& modes) {
  std::string out;
  for (Vcd const& m : modes)
    out += U8(m.name) + "/" + std::to_string(m.type) + "/" + std::to_string(m.order) + "/" + std::to_string(m.slot) + " ";
  return out;
}

std::string Papers(std::string const& version, std::string const& body) {
  return "<?xml version=\"1.0\"?><device><customPaperTypes><version>" + version + "</version><printer>" + body +
         "</printer></customPaperTypes></device>";
}

}  // namespace

TEST(DownloadReaders, CustomPaperTypesOnlyFromVersion01a) {
  struct Case {
    char const* what;
    std::string answer;
    bool isAnswer;
    std::vector<std::string> names;
  } const cases[] = {
      {"names in order, an empty one kept, one without a name skipped",
       Papers("0.1a",
              "<customPaperType><name>Custom Type 3</name></customPaperType><customPaperType><id>9</id>"
              "</customPaperType><other><name>x</name></other><customPaperType><name>Glossy 200</name>"
              "</customPaperType><customPaperType><name/></customPaperType>"),
       true,
       {"Custom Type 3", "Glossy 200", ""}},
      {"version 0.1", Papers("0.1", "<customPaperType><name>A</name></customPaperType>"), true, {}},
      {"version with spaces", Papers(" 0.1a", "<customPaperType><name>A</name></customPaperType>"), true, {}},
      {"no version", "<customPaperTypes><printer><customPaperType><name>A</name></customPaperType></printer>"
                     "</customPaperTypes>", true, {}},
      {"no marker", "<device><customPaperType><name>A</name></customPaperType></device>", false, {}},
      {"empty", "", false, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CXString> names;
    EXPECT_EQ(K47CustomType::ReadCustomPaperTypes(Bytes(c.answer), names), c.isAnswer);
    EXPECT_EQ(U8(names), c.names);
  }
  std::vector<CXString> names;
  EXPECT_ANY_THROW(K47CustomType::ReadCustomPaperTypes(Bytes("<customPaperTypes><version>"), names));
}

TEST(DownloadReaders, CustomTypeCacheBytes) {
  ByteBuffer bytes;
  K47CustomType::WriteCacheBytes({CXString(u"A"), CXString(u"\u00e9\u4e2d"), CXString()}, bytes);
  // count 3; "A" (2 bytes); U+00E9 U+4E2D (4 bytes); the empty name (0 bytes)
  EXPECT_EQ(Hex(bytes), "03000000" "02004100" "0400e9002d4e" "0000");
  std::vector<CXString> names;
  K47CustomType::ReadCacheBytes(bytes, names);
  EXPECT_EQ(U8(names), (std::vector<std::string>{"A", "\u00e9\u4e2d", ""}));
  // Cut anywhere, only the whole entries before the cut are read.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::vector<CXString> read;
    K47CustomType::ReadCacheBytes(ByteBuffer(bytes.begin(), bytes.begin() + static_cast<long>(length)), read);
    std::size_t const whole = length < 8 ? 0 : length < 14 ? 1 : 2;
    EXPECT_EQ(read.size(), whole) << length;
  }
  // A count far beyond the entries, and a name length beyond the end.
  std::vector<CXString> read;
  K47CustomType::ReadCacheBytes(Bytes(std::string("\xff\xff\xff\xff\x02\x00" "A\x00" "\xff\xff" "B", 11)), read);
  EXPECT_EQ(U8(read), std::vector<std::string>{"A"});
}

namespace {

std::string Instance(std::string const& cls, std::string const& properties) {
  return "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"" + cls + "\"/><INSTANCE CLASSNAME=\"" + cls + "\">" +
         properties + "</INSTANCE></VALUE.NAMEDINSTANCE>";
}
std::string Property(std::string const& name, std::string const& value) {
  return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\"><VALUE>" + value + "</VALUE></PROPERTY>";
}
std::string Mode(std::string const& name, std::string const& type, std::string const& slot) {
  return Instance("TalmoCIM_DownloadedColorMode",
                  Property("ColorModeName", name) + Property("VCDType", type) +
                      (slot.empty() ? "" : Property("ColorModeSlotIndex", slot)));
}
std::string Cim(std::string const& responses) {
  return "<?xml version=\"1.0\"?><CIM CIMVERSION=\"2.0\"><MESSAGE ID=\"1\"><MULTIRSP>" + responses +
         "</MULTIRSP></MESSAGE><!-- ColorModeCount --></CIM>";
}

}  // namespace

TEST(DownloadReaders, ColorModesFromCimXml) {
  struct Case {
    char const* what;
    std::string answer;
    bool isAnswer;
    char const* modes;
  } const cases[] = {
      {"modes in order; another class and a mode without slot use up no order number",
       Cim("<SIMPLERSP>" + Mode("Proof", "CMYK", "2") + "</SIMPLERSP>" +
           Instance("TalmoCIM_Other", Property("ColorModeSlotIndex", "4")) + Mode("Vivid", "RGB", "5") +
           Mode("Lost", "RGB", "") + Mode("Lab", "LAB", "3")),
       true, "Proof/0/1/2 Vivid/1/2/5 Lab/0/3/3 "},
      {"slots outside 1 to 10 are no slots", Cim(Mode("Zero", "RGB", "0") + Mode("Eleven", "CMYK", "11")), true, ""},
      {"no MULTIRSP", "<CIM><!-- ColorModeCount --></CIM>", true, ""},
      {"marker missing", "<CIM><MULTIRSP>" + Mode("Proof", "CMYK", "2") + "</MULTIRSP></CIM>", false, ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Vcd> modes;
    EXPECT_EQ(VelmoorVCDs::ReadColorModes(Bytes(c.answer), modes), c.isAnswer);
    EXPECT_EQ(Describe(modes), c.modes);
  }
}

TEST(DownloadReaders, ColorModeCacheBytesCarrySlots) {
  std::vector<Vcd> const modes{{CXString(u"P"), 0, 1, 2}, {CXString(u"V"), 1, 2, 5}};
  ByteBuffer bytes;
  VelmoorVCDs::WriteCacheBytes(modes, bytes);
  // 0, the tag "VCD" 2, count 2; then name, type, slot per mode
  EXPECT_EQ(Hex(bytes), "00000000" "56434402" "02000000" "02005000" "00000000" "02000000" "02005600" "01000000"
                        "05000000");
  std::vector<Vcd> read;
  VelmoorVCDs::ReadCacheBytes(bytes, read);
  EXPECT_EQ(Describe(read), "P/0/1/2 V/1/2/5 ");
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::vector<Vcd> cut;
    VelmoorVCDs::ReadCacheBytes(ByteBuffer(bytes.begin(), bytes.begin() + static_cast<long>(length)), cut);
    EXPECT_EQ(cut.size(), length < 24 ? 0u : 1u) << length;
  }
  // The older form (count, then name and type) still reads; its slots come from the order.
  ByteBuffer old = Bytes(std::string("\x02\x00\x00\x00" "\x02\x00" "P\x00" "\x00\x00\x00\x00" "\x02\x00" "V\x00"
                                     "\x01\x00\x00\x00", 20));
  std::vector<Vcd> older;
  VelmoorVCDs::ReadCacheBytes(old, older);
  EXPECT_EQ(Describe(older), "P/0/1/1 V/1/2/2 ");
}

TEST(DownloadReaders, PermissionsAnswer) {
  auto answer = [](std::string const& version, std::string const& printer) {
    return "<?xml version=\"1.0\"?><permissionSupport><version>" + version + "</version><printer>" + printer +
           "</printer></permissionSupport>";
  };
  struct Case {
    char const* what;
    std::string answer;
    bool before;
    bool isAnswer;
    bool after;
  } const cases[] = {
      {"no PIN on the device: colour for everyone",
       answer("0.1", "<colorAccessPinSet>No</colorAccessPinSet><userColorPermissions>No</userColorPermissions>"), false,
       true, true},
      {"PIN set, user permitted",
       answer("0.1", "<colorAccessPinSet>Yes</colorAccessPinSet><userColorPermissions>Yes</userColorPermissions>"),
       false, true, true},
      {"PIN set, user refused",
       answer("0.1", "<colorAccessPinSet>Yes</colorAccessPinSet><userColorPermissions>No</userColorPermissions>"), true,
       true, false},
      {"PIN set, no user answer: unchanged", answer("0.1", "<colorAccessPinSet>Yes</colorAccessPinSet>"), true, true,
       true},
      {"another version: an answer that changes nothing", answer("0.2", "<colorAccessPinSet>No</colorAccessPinSet>"),
       false, true, false},
      {"no colorAccessPinSet", answer("0.1", "<userColorPermissions>Yes</userColorPermissions>"), false, true, false},
      {"no marker", "<permissions><version>0.1</version></permissions>", false, false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    bool permitted = c.before;
    EXPECT_EQ(K47ColorPin::ReadPermissions(Bytes(c.answer), permitted), c.isAnswer);
    EXPECT_EQ(permitted, c.after);
  }
}

TEST(DownloadReaders, StoredJobsDocument) {
  auto document = [](std::string const& version, std::string const& lists) {
    return "<?xml version=\"1.0\"?><storedJobs><version>" + version + "</version>" + lists + "</storedJobs>";
  };
  auto describe = [](std::vector<PrintWith::StoredJob> const& jobs) {
    std::string out;
    for (auto const& job : jobs) out += U8(job.name) + "=" + U8(job.id) + " ";
    return out;
  };
  struct Case {
    char const* what;
    std::string answer;
    bool isAnswer;
    char const* personal;
    char const* shared;
  } const cases[] = {
      {"both lists; a job without id has an empty key",
       document("0.1",
                "<personalJobs><job><name>Report</name><id>17</id></job><job><name>No key</name></job>"
                "<note/></personalJobs><lists><sharedJobs><job><id>3</id><name>Form</name></job></sharedJobs></lists>"),
       true, "Report=17 No key= ", "Form=3 "},
      {"empty lists empty both", document("0.1", "<personalJobs/><sharedJobs/>"), true, "", ""},
      {"version 0.2 changes nothing", document("0.2", "<personalJobs/><sharedJobs/>"), true, "Old=1 ", "Old=2 "},
      {"no marker", "<jobs><version>0.1</version></jobs>", false, "Old=1 ", "Old=2 "},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PrintWith::StoredJob> personal{{CXString(u"Old"), CXString(u"1")}};
    std::vector<PrintWith::StoredJob> shared{{CXString(u"Old"), CXString(u"2")}};
    EXPECT_EQ(PrintWith::ReadStoredJobs(Bytes(c.answer), personal, shared), c.isAnswer);
    EXPECT_EQ(describe(personal), c.personal);
    EXPECT_EQ(describe(shared), c.shared);
  }
}

TEST(DownloadReaders, WhichDevicesEachHelperServes) {
  struct Case {
    int family;
    double platform;
    bool customTypes;
    bool colorPin;
  } const cases[] = {
      {8430, 3.4, false, false}, {8430, 3.5, true, true}, {8430, 3.6, true, true},
      {8430, 3.7, true, false},  {8434, 3.5, false, false}, {5001, 9.0, false, false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(K47CustomType::IsCustomTypeDevice(c.family, c.platform), c.customTypes) << c.family << " " << c.platform;
    EXPECT_EQ(K47ColorPin::IsColorPinDevice(c.family, c.platform), c.colorPin) << c.family << " " << c.platform;
  }
}

// The placeholder credentials are settings of the machine, the built-in texts their defaults.
TEST(DownloadReaders, PlaceholderCredentialsAreSettings) {
  tlm::testing::TempRoot root;
  auto set = [](char16_t const* name, char16_t const* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Talmo\\utility\\credentials", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto bytes = static_cast<DWORD>((std::char_traits<char16_t>::length(value) + 1) * sizeof(char16_t));
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<BYTE const*>(value), bytes), ERROR_SUCCESS);
    RegCloseKey(key);
  };
  EXPECT_EQ(U8(device_credential_defaults::UnsetCredential()), "UNSET_CREDENTIAL");
  EXPECT_EQ(U8(device_credential_defaults::ClearedColorPin()), "----");
  set(u"UnsetCredential", u"guest-secret");
  set(u"ClearedColorPin", u"");  // empty: the default stands
  EXPECT_EQ(U8(device_credential_defaults::UnsetCredential()), "guest-secret");
  EXPECT_EQ(U8(device_credential_defaults::ClearedColorPin()), "----");
}
