// DriverVersionAttributes read from a settings tree: specified values only, the context members,
// the requested attributes, and a driver version only from both halves.
#include <gtest/gtest.h>

#include "DriverVersionAttributes.h"
#include "TranslatorModel.h"

namespace {

using namespace translator_model;
using DVA = DriverVersionAttributes;

constexpr LONG kControllerFamily = 285;
constexpr LONG kVondar = 8432;
constexpr LONG kPrinterName = 620;
constexpr LONG kModelVersion = 544;
constexpr LONG kVersionHigh = 594;
constexpr LONG kVersionLow = 595;
constexpr LONG kContext = 610;
constexpr LONG kUserName = 611;
constexpr LONG kApplications = 612;
constexpr LONG kExplorer = 8836;
constexpr LONG kRequested = 863;
constexpr LONG kMyJobs = 862;

TEST(DriverVersionAttributesFromSettingsTest, ReadsWhatTheTreeSpecifies) {
  Model model;
  Settings& s = model.settings;
  s.SetOptionValue(Path({kControllerFamily}), V(kVondar));
  s.SetStringValue(Path({kPrinterName}), CXString(u"Front desk"));
  s.SetIntegerValue(Path({kModelVersion}), 7);
  s.SetIsSpecified(Path({kModelVersion}), false);  // unspecified: absent
  s.SetIntegerValue(Path({kVersionHigh}), (5091 << 16) | 3);
  s.SetStringValue(Path({kContext, kUserName}), CXString(u"avery"));
  s.SetValueIdList(Path({kContext, kApplications}), {V(kExplorer)});
  s.SetStringValue(Path({kRequested, -1}), CXString(u"all"));
  s.SetStringValue(Path({kRequested, -2}), CXString(u"copies"));
  s.SetStringValue(Path({kRequested, -3}), CXString(u"no-such-attribute"));
  s.SetBooleanValue(Path({kMyJobs}), false);

  const DVA read(s, DVA::E_QNMF_DRIVER_DATA);
  bool present = true;
  EXPECT_EQ(read.GetKindOfDriverData(), DVA::E_QNMF_DRIVER_DATA);
  EXPECT_EQ(read.GetPrinterControllerFamily().GetValueEnum(), kVondar);
  EXPECT_EQ(read.GetDriverPdl().GetValueEnum(), ValueId::kWildcardValue);
  EXPECT_EQ(Utf8(read.GetPrinterName()), "Front desk");
  EXPECT_EQ(read.GetPrinterModelVersion(present), 0);
  EXPECT_FALSE(present);
  // Only one half of the version is there: no version.
  read.GetDriverVersion(present);
  EXPECT_FALSE(present);
  EXPECT_EQ(Utf8(read.GetUserNameW()), "avery");
  ASSERT_EQ(read.GetCbrApplicationsAsStrings().size(), 1u);
  EXPECT_EQ(read.GetCbrApplicationsAsStrings()[0].GetValueEnum(), kExplorer);
  ASSERT_EQ(read.GetRequestedAttributesAsStrings().size(), 1u);
  EXPECT_EQ(Utf8(read.GetRequestedAttributesAsStrings()[0]), "copies");
  EXPECT_EQ(read.GetRequestedAttributes().size(), 1u);
  EXPECT_FALSE(read.GetMyJobOpAttr(present));
  EXPECT_TRUE(present);
  read.GetJobLimitOpAttr(present);  // "limit" never set
  EXPECT_FALSE(present);

  s.SetIntegerValue(Path({kVersionLow}), (4 << 16) | 1);
  EXPECT_EQ(DVA(s, DVA::E_ANY_DRIVER_DATA).GetDriverVersion(present), DriverVersion(5091, 3, 4, 1));
  EXPECT_TRUE(present);
}

}  // namespace
