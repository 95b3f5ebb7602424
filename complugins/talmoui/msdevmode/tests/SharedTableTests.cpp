// The base driver's core helper and the plug-in's reading of the DEVMODE's bytes take the places
// and values of the base driver's own features from one table: what one sets, the other reads,
// on both base drivers and in both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseDriverKind.h"
#include "CoreHelper.h"
#include "MsDevmodeBase.h"
#include "PrivatePart.h"
#include "TableFeatures.h"

namespace {

// A DEVMODE of the kind with its private part at its defaults, as the base driver makes it.
std::vector<BYTE> DriverDevmode(BaseDriverKind const& kind) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + kind.privateSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kind.privateSize;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmDuplex = DMDUP_SIMPLEX;
  dm->dmPrintQuality = 600;
  BYTE* part = bytes.data() + sizeof(DEVMODEW);
  WriteDword(part + BaseDriverKind::kSignatureOffset, kind.signature);
  WriteWord(part + BaseDriverKind::kSizeOffset, kind.privateSize);
  WriteWord(part + BaseDriverKind::kVersionOffset, BaseDriverKind::kVersion);
  for (std::size_t i = 0; i < kind.features.size(); ++i) part[kind.optionsOffset + i] = kind.features[i].defaultOption;
  TableFeatures::WriteDefaults(kind, part);
  return bytes;
}

struct Case {
  char const* keyword;
  int feature;
  char const* option;
  int value;
};

TEST(SharedTableTest, TheCoreHelperAndTheDevmodesBytesAgree) {
  std::vector<Case> const pcl = {{"%PageOrder", 21, "BackToFront", 5121}, {"TlmHalftone", 33, "HighContrast", 5241},
                                 {"%MetafileSpooling", 23, "False", 5150}, {"Duplex", 10, "VERTICAL", 5421},
                                 {"PageOrientation", 3, "LANDSCAPE_CC90", 5011}, {"Resolution", 8, "1200dpi", 5026}};
  std::vector<Case> const ps = {{"%OutputPSLevel", 25, "2", 5171}, {"%Mirroring", 27, "True", 5191},
                                {"%OutputFormat", 24, "EPS", 5162}, {"%Negative", 28, "True", 5201},
                                {"%Orientation", 3, "LANDSCAPE_CC90", 5011}};
  for (BaseDriverKind const* kind : {&BaseDriverKind::Pcl(), &BaseDriverKind::PostScript()}) {
    bool const postScript = kind == &BaseDriverKind::PostScript();
    std::vector<BYTE> dm = DriverDevmode(*kind);
    auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
    auto* helper = new CoreHelper(*kind);
    MsDevmodeBase::DriverWords const words{postScript ? 0x200u : 0x40u, 0, 0};
    MsDevmodeUsingReverseEngineering bytes(nullptr, devmode, words, 5);
    DWORD const size = static_cast<DWORD>(dm.size());
    for (Case const& c : postScript ? ps : pcl) {
      PCSTR option = nullptr;
      ASSERT_EQ(helper->GetOption(devmode, size, c.keyword, &option), S_OK) << c.keyword;
      // The defaults agree, and the default is the table's first row.
      EXPECT_STREQ(option, bytes.GetIPrintCoreHelperValueFromFeatureValue_Helper(c.feature, bytes.GetMsFeatureValue(c.feature)))
          << c.keyword;
      EXPECT_EQ(bytes.GetMsFeatureValue(c.feature), static_cast<int>(bytes.GetDmValueTable_Helper(c.feature)[0]->value))
          << c.keyword;
      PRINT_FEATURE_OPTION pair{c.keyword, c.option};
      DWORD written = 0, result = 0;
      ASSERT_EQ(helper->SetOptions(devmode, size, TRUE, &pair, 1, &written, &result), S_OK) << c.keyword;
      EXPECT_EQ(bytes.GetMsFeatureValue(c.feature), c.value) << c.keyword;
      // And back: what the bytes are given, the helper answers.
      int const first = static_cast<int>(bytes.GetDmValueTable_Helper(c.feature)[0]->value);
      bytes.SetMsFeatureValue(c.feature, first);
      ASSERT_EQ(helper->GetOption(devmode, size, c.keyword, &option), S_OK);
      EXPECT_STREQ(option, bytes.GetDmValueTable_Helper(c.feature)[0]->option) << c.keyword;
      PRINT_FEATURE_OPTION unknown{c.keyword, "Sideways"};
      EXPECT_EQ(helper->SetOptions(devmode, size, TRUE, &unknown, 1, &written, &result), E_INVALIDARG) << c.keyword;
    }
    helper->Release();
  }
}

}  // namespace
