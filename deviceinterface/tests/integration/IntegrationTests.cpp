// The device data that integration adds to the model: the device-identity, device-connection and
// job features with their values and defaults over product-data fixtures, the tray names that
// follow the input trays, and the capabilities document of the product data imported (none, and
// no translator, without one).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CapabilitiesManager.h"
#include "CurrentBuildDriverVersion.h"
#include "DeviceModel.h"
#include "IntegerFeatureRef.h"
#include "JotfParseException.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "VcdlTranslator.h"
#include "tlmwin/paths.h"

namespace {

using namespace devicemodel;
using Values = std::vector<LONG>;

/// Integrator interfaces that count the capabilities-document translators asked for.
class CountingIntegrator : public RecordingIntegrator {
 public:
  using RecordingIntegrator::RecordingIntegrator;
  std::unique_ptr<VcdlTranslator> GetVcdlTranslator(VcdlTranslator::VcdlContentsOfInterestEnum contents) override {
    ++translators;
    return RecordingIntegrator::GetVcdlTranslator(contents);
  }
  int translators = 0;
};

/// What the source that plays the rest of the driver declares before the device interface.
struct Driver {
  bool jobSheets = false;   // 706
  bool inputTrays = false;  // 192 with 193 and 710
  bool quality = false;     // 52 with 5470 as its default
};

/// A model of a driver source and the device interface over the product data of `mapping`
/// (empty: no product data) and the driver language `pdl`.
struct IntegratedModel : ManagerFixture {
  IntegratedModel(std::string const& mapping, Driver const& driver, std::u16string const& pdl = u"pclxl",
                  std::string const& vcdlFile = std::string())
      : printer(mapping.empty() ? "Model: Other\nCONTROLLERFAMILY: Y\n" : mapping, pdl) {
    if (!mapping.empty()) {
      product = std::make_unique<ProductData>(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME,
                                              CXString());
      EXPECT_TRUE(product->IsValidated());
      if (!vcdlFile.empty()) PlaceInProductFolder(vcdlFile);
    }
    TracingDataSource source("driver", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      FeatureIdWithContext const job;
      if (driver.jobSheets) caps.AddSupportedFeature(job, F(706), true);
      if (driver.inputTrays) {
        caps.AddSupportedFeature(job, F(192), true);
        caps.AddSupportedFeatures(Path({192}), {F(193), F(710)}, true);
        caps.SetSupportedValues(Path({192, 193}), {V(7155), V(7156)}, false);
      }
      if (driver.quality) {
        caps.AddSupportedFeature(job, F(52), true);
        caps.SetSupportedValues(Path({52}), {V(5470), V(5471), V(5472)}, false);
        integrator.GetDefaultSettings().GetOptionFeature(F(52)).SetValue(V(5470), true, false);
      }
    };
    DeviceInterface device(printer.Name().c_str(), u"", printer.Handle(), DeviceInterface::BIDI_NONE, 0, product.get(),
                           nullptr, u"", u"");
    TracingDataSource interface("interface", trace);
    interface.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      CountingIntegrator counting(integrator);
      device.IntegrateSourceData(counting);
      translators = counting.translators;
    };
    std::vector<DataSource*> sources{&source, &interface};
    manager->PopulateFromSourceData(sources, false);
  }

  static FeatureIdWithContext Path(std::initializer_list<LONG> features) {
    auto it = features.begin();
    FeatureIdWithContext path(F(*it));
    for (++it; it != features.end(); ++it) path.PushFeature(F(*it));
    return path;
  }
  /// Copies the file (a path below the source tree) to the model's product-data folder.
  void PlaceInProductFolder(std::string const& file) {
    std::filesystem::path const folder =
        tlm::platform::MapPath(static_cast<LPCWSTR>(product->GetPrinterModelProductDataFolder()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(TLM_SOURCE_DIR) + "/" + file, folder / "Fixture.vcdl",
                               std::filesystem::copy_options::overwrite_existing);
  }

  bool Supported(FeatureIdWithContext const& path) {
    return manager->GetCapabilitiesIntegrator().IsFeatureSupported(path, true, true);
  }
  bool Supported(LONG feature) { return Supported(Path({feature})); }
  Values SupportedValues(FeatureIdWithContext const& path) {
    std::vector<ValueId> values;
    manager->GetCapabilitiesIntegrator().GetSupportedValues(path, values);
    Values numbers;
    for (ValueId const& value : values) numbers.push_back(value.GetValueEnum());
    return numbers;
  }
  Values SupportedValues(LONG feature) { return SupportedValues(Path({feature})); }
  LONG Default(LONG feature) { return manager->GetDefaultSettings().GetOptionFeature(F(feature)).GetValue().GetValueEnum(); }
  std::string Text(LONG feature) {
    CXString text;
    manager->GetDefaultSettings().GetStringFeature(F(feature)).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return tlm::platform::Utf16ToUtf8(std::u16string(static_cast<LPCWSTR>(text)));
  }
  int Integer(LONG feature) {
    int value = -1;
    manager->GetDefaultSettings().GetIntegerFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }

  std::vector<std::string> trace;
  FixturePrinter printer;
  std::unique_ptr<ProductData> product;
  int translators = -1;
};

std::string Model(std::string const& lines) { return "Model: Fixture Model\n" + lines; }

}  // namespace

// The family and the company come from the product data (5001 and the maker's name without it);
// the binding edge goes with "ZVTK_SUPPORT" or the Olvarin family, true-gray graphics with four
// products only. 840 and 663 are required where they are supported.
TEST(DeviceIntegration, IdentityFeaturesValuesAndDefaultsFollowTheProductData) {
  tlm::testing::TempRoot root;
  struct Case {
    char const* device;
    std::string mapping;  // empty: no product data
    LONG family, company;
    bool bindingEdge, trueGray;
    std::string modelName, productId;
  };
  Case const cases[] = {
      {"no product data", "", 5001, 8725, false, false, "", ""},
      {"Sorvik of the maker", Model("FAMPATH: QKAV\nCONTROLLERFAMILY: Y\nCOMPANYNAME: TM\n"), 8434, 8725, false, false,
       "Fixture Model", "QKAV"},
      {"no company: the maker's", Model("FAMPATH: QKAV\nCONTROLLERFAMILY: Y\n"), 8434, 8725, false, false,
       "Fixture Model", "QKAV"},
      {"Pendra of Vessani, ZVTK", Model("FAMPATH: QKBN\nCONTROLLERFAMILY: M\nCOMPANYNAME: VS\nZVTK_SUPPORT: 1.0\n"),
       8430, 8726, true, false, "Fixture Model", "QKBN"},
      {"Olvarin of Corvey: the binding edge by family", Model("FAMPATH: QKBD\nCONTROLLERFAMILY: G\nCOMPANYNAME: CV\n"),
       8433, 8727, true, false, "Fixture Model", "QKBD"},
      {"Cavrel", Model("FAMPATH: QKAE\nCONTROLLERFAMILY: E\n"), 8431, 8725, false, false, "Fixture Model", "QKAE"},
      {"Morvane", Model("FAMPATH: QKBP\nCONTROLLERFAMILY: D\n"), 8432, 8725, false, false, "Fixture Model", "QKBP"},
      {"QKAL", Model("FAMPATH: QKAL\nCONTROLLERFAMILY: Y\n"), 8434, 8725, false, true, "Fixture Model", "QKAL"},
      {"QKAB", Model("FAMPATH: QKAB\nCONTROLLERFAMILY: Y\n"), 8434, 8725, false, true, "Fixture Model", "QKAB"},
      {"QKAF", Model("FAMPATH: QKAF\nCONTROLLERFAMILY: Y\n"), 8434, 8725, false, true, "Fixture Model", "QKAF"},
      {"QKAQ", Model("FAMPATH: QKAQ\nCONTROLLERFAMILY: Y\n"), 8434, 8725, false, true, "Fixture Model", "QKAQ"},
      {"Quellis, of no family", Model("FAMPATH: QLIS\n"), 5001, 8725, false, false, "Fixture Model", "QLIS"},
  };
  DWORD high = 0, low = 0;
  gkoCurrentBuildDriverVersion.GetLongComponents(high, low);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.device);
    IntegratedModel model(c.mapping, {});
    EXPECT_EQ(model.SupportedValues(285), Values{c.family});
    EXPECT_EQ(model.Default(285), c.family);
    EXPECT_EQ(model.SupportedValues(607), Values{c.company});
    EXPECT_EQ(model.Default(607), c.company);
    EXPECT_EQ(model.Text(542), c.modelName);
    EXPECT_EQ(model.Text(543), c.productId);
    EXPECT_EQ(model.Integer(544), 1);  // no model version stored for the printer
    EXPECT_EQ(model.Integer(594), static_cast<int>(high));
    EXPECT_EQ(model.Integer(595), static_cast<int>(low));
    EXPECT_EQ(model.Text(596), "tlmKq");

    EXPECT_EQ(model.Supported(840), c.bindingEdge);
    EXPECT_EQ(model.manager->GetCapabilitiesIntegrator().IsFeatureRequired(IntegratedModel::Path({840})),
              c.bindingEdge);
    if (c.bindingEdge) {
      EXPECT_EQ(model.SupportedValues(840), (Values{9841, 9842, 9843}));
      EXPECT_EQ(model.Default(840), 9841);
    }
    EXPECT_EQ(model.Supported(663), c.trueGray);
    if (c.trueGray) {
      EXPECT_EQ(model.SupportedValues(663), (Values{9471, 9470}));
      EXPECT_EQ(model.Default(663), 9470);
    }
  }
}

// Whatever the device: the connection, notification, print-rate and job-identification
// features with their values and defaults; the banner sheet only where job sheets are.
TEST(DeviceIntegration, ConnectionNotificationPrintRateAndJobIdentification) {
  tlm::testing::TempRoot root;
  for (bool jobSheets : {false, true}) {
    SCOPED_TRACE(jobSheets ? "job sheets" : "no job sheets");
    IntegratedModel model(Model("FAMPATH: QKAV\nCONTROLLERFAMILY: Y\n"), {jobSheets, false, false});
    for (LONG feature : {421, 750, 542, 543, 544, 594, 595, 596, 285, 607, 871, 249, 250, 251, 931})
      EXPECT_TRUE(model.Supported(feature)) << feature;
    EXPECT_EQ(model.SupportedValues(421), (Values{8200, 8201, 8202, 8203}));
    EXPECT_EQ(model.Default(421), 8200);
    EXPECT_EQ(model.SupportedValues(750), (Values{9680, 9681}));
    EXPECT_EQ(model.Default(750), 9680);
    EXPECT_EQ(model.SupportedValues(251), Values{7700});
    bool separator = true;
    model.manager->GetDefaultSettings().GetBooleanFeature(F(490)).GetValue(separator,
                                                                           FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_FALSE(separator);
    if (jobSheets) {
      EXPECT_EQ(model.SupportedValues(931), (Values{10184, 10185, 10186}));
      EXPECT_EQ(model.Default(931), 10184);
    } else {
      EXPECT_EQ(model.SupportedValues(931), (Values{10185, 10186}));
    }
  }
}

// Standard quality is the default only of the Pendra product QKBN with a PCL 5 driver.
TEST(DeviceIntegration, StandardQualityForThePcl5DriverOfQKBN) {
  tlm::testing::TempRoot root;
  struct Case {
    std::string mapping;
    std::u16string pdl;
    LONG quality;
  };
  Case const cases[] = {
      {Model("FAMPATH: QKBN\nCONTROLLERFAMILY: M\n"), u"hpgl2", 5471},
      {Model("FAMPATH: QKBN\nCONTROLLERFAMILY: M\n"), u"pclxl", 5470},
      {Model("FAMPATH: QKBN\nCONTROLLERFAMILY: M\n"), u"postscript", 5470},
      {Model("FAMPATH: QKBN\nCONTROLLERFAMILY: Y\n"), u"hpgl2", 5470},
      {Model("FAMPATH: QKBD\nCONTROLLERFAMILY: M\n"), u"hpgl2", 5470},
  };
  for (Case const& c : cases) {
    IntegratedModel model(c.mapping, {false, false, true}, c.pdl);
    EXPECT_EQ(model.Default(52), c.quality) << c.mapping << tlm::platform::Utf16ToUtf8(c.pdl);
  }
}

// The name of a tray offers the values of its input tray once the driver has input trays.
TEST(DeviceIntegration, TheTrayNameFollowsTheInputTray) {
  tlm::testing::TempRoot root;
  IntegratedModel model("", {false, true, false});
  EXPECT_EQ(model.SupportedValues(IntegratedModel::Path({192, 710})), (Values{7155, 7156}));
  IntegratedModel without("", {});
  EXPECT_TRUE(without.SupportedValues(IntegratedModel::Path({192, 710})).empty());
}

// The product data's capabilities document is imported through one translator; without a
// document no translator is made.
TEST(DeviceIntegration, TheCapabilitiesDocumentOfTheProductDataIsImported) {
  tlm::testing::TempRoot root;
  {
    IntegratedModel none(Model("FAMPATH: QKBN\nCONTROLLERFAMILY: M\n"), {});
    EXPECT_EQ(none.translators, 0);
    EXPECT_FALSE(none.Supported(46));
  }
  IntegratedModel model(Model("FAMPATH: QKBN\nCONTROLLERFAMILY: M\nVCDL: QKBN\\Fixture.vcdl\n"), {}, u"pclxl",
                        "data/products/QKBN/V5.0/QKBN/Model24.vcdl");
  EXPECT_EQ(model.translators, 1);
  // The sample's print qualities and sides.
  EXPECT_EQ(model.SupportedValues(52).size(), 3u);
  EXPECT_TRUE(model.Supported(46));
}

// A damaged capabilities document in the product data is a clear error of the import that reaches
// the caller, and the device interface is free again afterwards; a FIFO in its place is no
// document and does not stall integration.
TEST(DeviceIntegration, ADamagedOrFifoCapabilitiesDocument) {
  tlm::testing::TempRoot root;
  std::string const mapping = Model("FAMPATH: QKBN\nCONTROLLERFAMILY: M\nVCDL: QKBN\\Fixture.vcdl\n");
  {
    FixturePrinter printer(mapping, u"pclxl");
    ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    std::filesystem::path const folder =
        tlm::platform::MapPath(static_cast<LPCWSTR>(product.GetPrinterModelProductDataFolder()));
    std::filesystem::create_directories(folder);
    std::ifstream in(std::string(TLM_SOURCE_DIR) + "/data/products/QKBN/V5.0/QKBN/Model24.vcdl", std::ios::binary);
    std::string const whole((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(folder / "Fixture.vcdl", std::ios::binary) << whole.substr(0, whole.size() / 2);
    ManagerFixture model;
    DeviceInterface device(printer.Name().c_str(), u"", printer.Handle(), DeviceInterface::BIDI_NONE, 0, &product,
                           nullptr, u"", u"");
    std::vector<DataSource*> sources{&device};
    EXPECT_THROW(model.manager->PopulateFromSourceData(sources, false), JotfParseException);
    std::thread other([&] { EXPECT_TRUE(device.GetPort().IsEmpty()); });
    other.join();
  }
  FixturePrinter printer(mapping, u"pclxl");
  ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  std::filesystem::path const folder =
      tlm::platform::MapPath(static_cast<LPCWSTR>(product.GetPrinterModelProductDataFolder()));
  std::filesystem::create_directories(folder);
  std::filesystem::remove(folder / "Fixture.vcdl");
  ASSERT_EQ(mkfifo((folder / "Fixture.vcdl").c_str(), 0600), 0);
  IntegratedModel model(mapping, {});
  EXPECT_EQ(model.translators, 0);
}
