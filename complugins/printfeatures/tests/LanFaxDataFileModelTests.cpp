// The fax data file over a real data model: written from the current settings' recipients and
// cover-sheet note (and reported as written), read back by another feature of the printer, and
// the imported recipients put back into the settings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "ValueId.h"
#include "tlmwin/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
FeatureIdWithContext P(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  for (LONG f : features) path.PushSetting(F(f));
  return path;
}

constexpr LONG kFax = 7894;

/// A fax device's model with the feature of a printer of the test's own root.
struct FaxPrinterModel {
  FaxPrinterModel() : printer(u"Fax Model", u"Fax Driver"), device("device", trace) {
    setenv("XDG_DATA_HOME", (root.Path() / "xdgdata").c_str(), 1);
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(36), true);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(332), true);
      caps.AddSupportedFeature(P({332}), F(377), true);
      caps.AddSupportedFeatures(P({332, 377}), {F(379), F(380), F(381), F(382), F(383), F(384)}, true);
      caps.SetSupportedValues(P({36}), {V(7890), V(kFax)}, false);
    };
    feature.Initialize(printer.Get(), &fixture.product, false);
    std::vector<DataSource*> sources{&feature, &device};
    fixture.manager->PopulateFromSourceData(sources, false);
  }
  ~FaxPrinterModel() { unsetenv("XDG_DATA_HOME"); }
  FeatureServices& Services() { return fixture.manager->GetFeatureServices(); }
  void AddRecipient(char16_t const* name, char16_t const* fax, int mailbox) {
    ListOfFeaturesRef item = Services().GetListOfValues(P({332, 377})).CreateListOfFeatures();
    item.GetStringFeature(F(379)).SetValue(CXString(name));
    item.GetStringFeature(F(380)).SetValue(CXString(fax));
    item.GetIntegerFeature(F(384)).SetValue(mailbox);
    item.GetOptionFeature(F(2317)).SetValue(V(20251), true, false);
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  std::vector<std::string> trace;
  ManagerFixture fixture;
  TracingDataSource device;
  LanFaxVerticalFeature feature;
};

std::vector<std::u16string> Names(LanFaxVerticalFeature const& feature) {
  std::vector<std::u16string> names;
  for (RecipientRecord const& r : feature.GetImportedRecipients().Records())
    names.push_back(std::u16string(r.Get(RecipientRecord::kName)));
  return names;
}

}  // namespace

// WriteDataFile answers whether it wrote the file; another feature of the printer reads back the
// recipients, their types and mailboxes, and the note.
TEST(LanFaxDataFileModel, WrittenFromTheSettingsAndReadBack) {
  FaxPrinterModel model;
  ASSERT_TRUE(model.feature.IsFaxSupported());
  fs::path const file =
      tlm::platform::MapPath(std::u16string_view(model.feature.GetFaxDataFilePath(),
                                                 model.feature.GetFaxDataFilePath().GetLength()));
  model.AddRecipient(u"Ann", u"555 0100", 7);
  model.AddRecipient(u"Bob", u"555 0101", 5001);
  model.Services().GetStringFeature(P({332, 363, 371})).SetValue(CXString(u"Please call"));
  EXPECT_TRUE(model.feature.WriteDataFile()) << "the file was written";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read);
  EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

  LanFaxVerticalFeature reader;
  reader.Initialize(model.printer.Get(), nullptr, false);
  EXPECT_TRUE(reader.CheckForRecipients());
  ASSERT_TRUE(reader.ImportDataFile(true, false));
  EXPECT_EQ(Names(reader), (std::vector<std::u16string>{u"Ann", u"Bob"}));
  EXPECT_EQ(std::u16string(reader.GetCoverSheetNote()), u"Please call");
  auto const& records = reader.GetImportedRecipients().Records();
  EXPECT_EQ(records[0].Get(RecipientRecord::kType), 20251);
  EXPECT_EQ(records[0].Get(RecipientRecord::kMailbox), 7);

  // The imported list goes back into the settings in place of what they held.
  model.Services().GetListOfValues(P({332, 377})).DeleteAllItems();
  model.AddRecipient(u"Old", u"1", 0);
  reader.ApplyImportedRecipients(model.Services());
  ListOfValuesRef const list = model.Services().GetListOfValues(P({332, 377}));
  ASSERT_EQ(list.GetNumItems(), 2u);
  CXString name;
  list.GetListOfFeatures(1).GetStringFeature(F(379)).GetValue(name, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  EXPECT_EQ(std::u16string(name), u"Bob");
}

// The file holds the recipients of its last write only: a shorter list leaves none of a longer
// list's records behind, read as text, not through the writer's own class.
TEST(LanFaxDataFileModel, AShorterListLeavesNoOldRecipientBehind) {
  FaxPrinterModel model;
  ASSERT_TRUE(model.feature.IsFaxSupported());
  fs::path const file =
      tlm::platform::MapPath(std::u16string_view(model.feature.GetFaxDataFilePath(),
                                                 model.feature.GetFaxDataFilePath().GetLength()));
  auto recipientKeys = [&] {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("Recipient_")) keys.push_back(line.substr(0, line.find('=')));
    return keys;
  };
  for (auto name : {u"Ann", u"Bob", u"Cid"}) model.AddRecipient(name, u"555 0100", 0);
  ASSERT_TRUE(model.feature.WriteDataFile());
  EXPECT_EQ(recipientKeys(), (std::vector<std::string>{"Recipient_1", "Recipient_2", "Recipient_3"}));

  model.Services().GetListOfValues(P({332, 377})).DeleteAllItems();
  model.AddRecipient(u"Dan", u"555 0104", 0);
  ASSERT_TRUE(model.feature.WriteDataFile());
  EXPECT_EQ(recipientKeys(), (std::vector<std::string>{"Recipient_1"}));
  LanFaxVerticalFeature reader;
  reader.Initialize(model.printer.Get(), nullptr, false);
  ASSERT_TRUE(reader.ImportDataFile(true, false));
  EXPECT_EQ(Names(reader), (std::vector<std::u16string>{u"Dan"}));
}
