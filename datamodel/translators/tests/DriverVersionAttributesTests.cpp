// DriverVersionAttributes: the identification set of each kind, reading from attribute bytes,
// requested-attribute names and the multi-line display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeBytesIndexedList.h"
#include "CapabilityId.h"
#include "CurrentBuildDriverVersion.h"
#include "DriverVersionAttributes.h"
#include "FeatureIdWithContext.h"
#include "tlmwin/unicode.h"

namespace {

using DVA = DriverVersionAttributes;
using namespace DataModelIds;

std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

FeatureId Feature(char16_t const* name) { return FeatureId(CXString(name)); }

/// The kinds 0 to 7 for which a feature counts, as a string of '1' and '0' (kind 0 first).
std::string KindsOf(SettingId const& setting) {
  std::string kinds;
  for (LONG kind = 0; kind <= 7; ++kind)
    kinds += DVA::IsDriverVersionAttributeFeature(setting, static_cast<DVA::KindOfDriverDataEnum>(kind)) ? '1' : '0';
  return kinds;
}

TEST(DriverVersionAttributesTest, IdentificationSetOfEachKind) {
  struct Case {
    char16_t const* feature;
    char const* kinds;  // kinds 0..7
  } const cases[] = {
      // The attributes creator counts for every kind, even those without a name.
      {u"creator-name-attributes", "11111111"},
      {u"creator-version-attributes", "11111111"},
      {u"creator-name-pdl", "01110010"},
      {u"host-address", "01110010"},
      {u"host-address-col-context", "01110010"},
      {u"tlmd-driver-pdl", "01100010"},
      {u"tlmd-driver-version-low", "01100010"},
      {u"tlmd-device-printrateppm", "01100010"},
      {u"printer-name", "01101100"},
      {u"job-originating-user-domain", "01101100"},
      {u"requesting-user-name", "01001100"},
      {u"date-time-at-creation", "01001100"},
      {u"context", "01001000"},
      {u"applications-all-but", "01001000"},
      {u"user-domain", "01001000"},
      {u"requested-attributes", "01000100"},
      {u"which-jobs", "01000100"},
      {u"job-password", "01000100"},
      // Settings proper count for no kind.
      {u"copies", "00000000"},
      {u"media-col", "00000000"},
  };
  for (Case const& c : cases) EXPECT_EQ(KindsOf(Feature(c.feature)), c.kinds) << Utf8(CXString(c.feature));
}

TEST(DriverVersionAttributesTest, OnlyFeatureIdsAreInTheSet) {
  CapabilityId capability(Feature(u"creator-name-attributes").GetFeatureEnum(), CAPTYPE_SUPPORTED_VALUES);
  EXPECT_EQ(KindsOf(capability), "00000000");
}

TEST(DriverVersionAttributesTest, OutermostFeatureOfAPathDecides) {
  FeatureIdWithContext contextUser(Feature(u"context"));
  contextUser.PushFeature(Feature(u"user-name"));
  FeatureIdWithContext itemsOnly;
  itemsOnly.PushListOfValuesItemId(ListOfValuesItemId(0));
  itemsOnly.PushListOfValuesItemId(ListOfValuesItemId(1));
  FeatureIdWithContext mediaName(Feature(u"media-col"));
  mediaName.PushFeature(Feature(u"printer-name"));

  struct Case {
    SettingIdWithContext const* path;
    char const* kinds;
  } const cases[] = {
      {&contextUser, "01001000"},
      {&itemsOnly, "00000000"},
      // An identification feature inside a collection of settings proper is not identification.
      {&mediaName, "00000000"},
  };
  for (Case const& c : cases) {
    std::string kinds;
    for (LONG kind = 0; kind <= 7; ++kind)
      kinds += DVA::IsDriverVersionAttributeFeatureOrChildOfOne(*c.path, static_cast<DVA::KindOfDriverDataEnum>(kind)) ? '1' : '0';
    EXPECT_EQ(kinds, c.kinds);
  }
}

// ---- Reading attribute bytes ---------------------------------------------------------------

AttributeBytesFeatureId Ab(char16_t const* name) { return AttributeBytesFeatureId(Feature(name).GetFeatureEnum()); }

class AttributeBytesIdentificationTest : public ::testing::Test {
 protected:
  void Option(char16_t const* feature, LONG value) {
    m_list.SetAttributeBytes(Ab(feature), AttributeBytesOptionValue(AttributeBytesValueId(value)));
  }
  void Integer(char16_t const* feature, LONG value, bool specified = true) {
    m_list.SetAttributeBytes(Ab(feature), AttributeBytesIntegerValue(value, specified));
  }
  void Text(char16_t const* feature, char16_t const* value) {
    m_list.SetAttributeBytes(Ab(feature), AttributeBytesStringValue(CXString(value)));
  }

  AttributeBytesIndexedList m_list;
};

TEST_F(AttributeBytesIdentificationTest, ReadsTheFeaturesAListCarries) {
  Option(u"tlmd-printer-controller-family", 8432);
  m_list.SetAttributeBytes(Ab(u"creator-name-attributes"),
                           AttributeBytesOptionValue(AttributeBytesNewValueId(CXString(u"made-at-run-time"))));
  Text(u"tlmd-printer-model-id", u"M-17");
  Text(u"creator-version-pdl", u"2.1");
  Integer(u"tlmd-printer-model-version", 3);
  Integer(u"tlmd-device-printrateppm", 45, false);  // unspecified: absent
  Integer(u"tlmd-driver-version-high", (5091 << 16) | 2);
  Integer(u"tlmd-driver-version-low", (7 << 16) | 9);
  // Not among what an attribute-bytes list carries: stays absent.
  Text(u"printer-name", u"Front desk");

  DVA attributes(m_list);
  bool present = false;
  EXPECT_EQ(attributes.GetKindOfDriverData(), DVA::E_ATTRIBUTE_BYTES_DRIVER_DATA);
  EXPECT_EQ(attributes.GetPrinterControllerFamily().GetValueEnum(), 8432);
  EXPECT_EQ(attributes.GetCreatorNameAttributes().GetValueEnum(), ValueId::kFirstDynamicValue);
  EXPECT_EQ(attributes.GetDriverPdl().GetValueEnum(), ValueId::kWildcardValue);
  EXPECT_EQ(Utf8(attributes.GetPrinterModelId()), "M-17");
  EXPECT_EQ(Utf8(attributes.GetCreatorVersionPdl()), "2.1");
  EXPECT_EQ(attributes.GetPrinterModelVersion(present), 3);
  EXPECT_TRUE(present);
  EXPECT_EQ(attributes.GetDevCapabilityPrintRatePpm(present), 0);
  EXPECT_FALSE(present);
  EXPECT_TRUE(attributes.GetPrinterName().IsEmpty());
  EXPECT_EQ(attributes.GetDriverVersion(present), DriverVersion(5091, 2, 7, 9));
  EXPECT_TRUE(present);
  EXPECT_NE(Utf8(attributes.GetMultiLineDisplayString(DVA::E_ANY_DRIVER_DATA)).find("\tPDL:\t\t<Unspecified>\r\n"),
            std::string::npos);
}

TEST_F(AttributeBytesIdentificationTest, ADriverVersionNeedsBothHalves) {
  Integer(u"tlmd-driver-version-high", 5092 << 16);
  bool present = true;
  EXPECT_EQ(DVA(m_list).GetDriverVersion(present), DriverVersion());
  EXPECT_FALSE(present);
}

TEST(DriverVersionAttributesTest, CopiesAreIndependent) {
  AttributeBytesIndexedList list;
  list.SetAttributeBytes(Ab(u"tlmd-printer-model-version"), AttributeBytesIntegerValue(12));
  DVA original(list);
  DVA copy(original);
  DVA assigned(DVA::E_JOTF_DRIVER_DATA);
  assigned = original;
  original = DVA(DVA::E_CBR_DRIVER_DATA);
  bool present = false;
  for (DVA const* kept : {&copy, &assigned}) {
    EXPECT_EQ(kept->GetKindOfDriverData(), DVA::E_ATTRIBUTE_BYTES_DRIVER_DATA);
    EXPECT_EQ(kept->GetPrinterModelVersion(present), 12);
    EXPECT_TRUE(present);
  }
  EXPECT_EQ(original.GetPrinterModelVersion(present), 0);
  EXPECT_FALSE(present);
}

TEST(DriverVersionAttributesTest, RequestedNamesKeepOnlyThoseThatBecomeIds) {
  std::vector<CXString> names = {CXString(u"all"), CXString(u"copies"), CXString(u"no-such-attribute"),
                                 CXString(u"job-template"), CXString(u"creator-name-attributes-supported")};
  auto ids = DVA::ProcessRequestedAttributeStringsToGetIds(names);
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(Utf8(names[0]), "copies");
  EXPECT_EQ(ids[0].Get()->GetAttributeIdType(), AttributeId::AIE_FEATUREID);
  EXPECT_EQ(Utf8(names[1]), "creator-name-attributes-supported");
  EXPECT_EQ(ids[1].Get()->GetAttributeIdType(), AttributeId::AIE_CAPABILITYID);
}

// ---- Display --------------------------------------------------------------------------------

std::vector<std::string> Lines(CXString const& text) {
  std::vector<std::string> lines;
  std::string all = Utf8(text);
  std::size_t start = 0;
  for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(all.substr(start, end - start));
  if (start < all.size()) lines.push_back(all.substr(start) + "<no CR LF>");
  return lines;
}

TEST(DriverVersionAttributesTest, DefaultObjectShowsTheAttributeBytesLayout) {
  const std::vector<std::string> lines = Lines(DVA().GetMultiLineDisplayString(DVA::E_ANY_DRIVER_DATA));
  const std::string current = Utf8(gkoCurrentBuildDriverVersion.GetVersionDisplayString());
  const std::vector<std::string> expected = {
      "AttributeBytes created by:",
      "\tDriver Version:\t<Unspecified>",
      "\t\t(Note: Importing into driver version " + current + ") <-- *DIFFERENT*",
      "\tModel ID:\t\t<Unspecified>\tProduct UID:\t<Unspecified>",
      "\tCompany:\t<Unspecified>",
      "\tPDL:\t\t<Unspecified>",
      "\tIn-Box:\t\t<Unspecified>",
      "\tRenderer:\t<Unspecified>",
      "\tController:\t<Unspecified>",
      "\tUnique Characters:\t<Unspecified>",
      "\tAttributes Creator:\t<Unspecified>\t\tVersion:\t<Unspecified>",
      "\tPDL Creator:\t<Unspecified>\t\tVersion:\t<Unspecified>",
      "\tPrint Rate:\t0 <Unspecified>\tModel Version:\t0 <Unspecified>",
      "\tPrinter Name:\t<Unspecified>\t\tURI:\t\t<Unspecified>",
      "\tJob Originating User|Domain:\t<Unspecified> @ <Unspecified>",
      "\tPrinter Make|Model:\t<Unspecified>",
  };
  EXPECT_EQ(lines, expected);
}

TEST(DriverVersionAttributesTest, HeadingAndLengthOfEachKind) {
  struct Case {
    DVA::KindOfDriverDataEnum kind;
    char const* heading;
    std::size_t lines;  // the heading included
  } const cases[] = {
      {DVA::E_ATTRIBUTE_BYTES_WITH_PRINTER_DATA, "AttributeBytes created by:", 16},
      {DVA::E_JOTF_DRIVER_DATA, "JOTF created by:", 5},
      // The context line has no tab of its own; the three context lines follow it.
      {DVA::E_CBR_DRIVER_DATA, "CBRs created by:", 14},
      // The requested attributes end with an empty line.
      {DVA::E_QNMF_DRIVER_DATA, "QNMF created by:", 16},
      {DVA::E_ATTRIBUTE_BYTES_DRIVER_DATA, "AttributeBytes created by:", 13},
  };
  for (Case const& c : cases) {
    const std::vector<std::string> lines = Lines(DVA().GetMultiLineDisplayString(c.kind));
    ASSERT_EQ(lines.size(), c.lines) << c.heading;
    EXPECT_EQ(lines[0], c.heading);
  }
  const std::vector<std::string> cbr = Lines(DVA().GetMultiLineDisplayString(DVA::E_CBR_DRIVER_DATA));
  EXPECT_EQ(cbr[10], "\tContext:");
  EXPECT_EQ(cbr[12], "\t\tApplications:\t\tNone");
  const std::vector<std::string> qnmf = Lines(DVA().GetMultiLineDisplayString(DVA::E_QNMF_DRIVER_DATA));
  EXPECT_EQ(qnmf[14], "\tRequested Attributes (0 items)):\t");
  EXPECT_EQ(qnmf[15], "");
  EXPECT_TRUE(DVA().GetMultiLineDisplayString(static_cast<DVA::KindOfDriverDataEnum>(7)).IsEmpty());
  EXPECT_TRUE(DVA().GetMultiLineDisplayString(static_cast<DVA::KindOfDriverDataEnum>(0)).IsEmpty());
}

TEST(DriverVersionAttributesTest, RunningBuildsVersionIsNotMarkedDifferent) {
  WORD w0 = 0, w1 = 0, w2 = 0, w3 = 0;
  gkoCurrentBuildDriverVersion.GetWordComponents(w0, w1, w2, w3);
  AttributeBytesIndexedList list;
  list.SetAttributeBytes(Ab(u"tlmd-driver-version-high"), AttributeBytesIntegerValue((LONG(w0) << 16) | w1));
  list.SetAttributeBytes(Ab(u"tlmd-driver-version-low"), AttributeBytesIntegerValue((LONG(w2) << 16) | w3));
  const std::vector<std::string> lines = Lines(DVA(list).GetMultiLineDisplayString(DVA::E_ANY_DRIVER_DATA));
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[2].back(), ')');
}

}  // namespace
