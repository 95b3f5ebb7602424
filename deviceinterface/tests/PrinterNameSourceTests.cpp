// PrinterNameSource: a model over it names its printer by the queue's name, the value whose text
// per-printer data is kept under; a model without a name has no printer name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "OptionFeatureRef.h"
#include "PrinterNameSource.h"
#include "TempRoot.h"
#include "ValueId.h"

namespace {

// "tlmd-printer-name"
FeatureIdWithContext PrinterNamePath() {
  return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(255)));
}

}  // namespace

// Two printers' models, each named by its own queue (spaces, a slash, letters beyond ASCII), side
// by side on one thread: the value's text is that printer's name, and it is the only value.
TEST(PrinterNameSource, EachModelNamesItsOwnPrinter) {
  tlm::testing::TempRoot root;
  std::vector<std::u16string> const names{u"Front Desk", u"B\u00fcro 2/Ost"};
  std::vector<std::unique_ptr<ManagerFixture>> models;
  std::vector<std::unique_ptr<PrinterNameSource>> sources;
  for (std::u16string const& name : names) {
    models.push_back(std::make_unique<ManagerFixture>());
    sources.push_back(std::make_unique<PrinterNameSource>(CXString(name.c_str())));
    std::vector<DataSource*> list{sources.back().get()};
    models.back()->manager->PopulateFromSourceData(list, false);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    FeatureServices& services = models[i]->manager->GetFeatureServices();
    ASSERT_TRUE(services.IsFeatureSupported(PrinterNamePath(), true));
    ValueId const value = services.GetOptionFeature(PrinterNamePath()).GetValue();
    EXPECT_EQ(value.GetDisplayString(), CXString(names[i].c_str()));
  }
}

// Without a name the model offers no printer name at all.
TEST(PrinterNameSource, AnEmptyNameAddsNothing) {
  tlm::testing::TempRoot root;
  ManagerFixture model;
  PrinterNameSource source{CXString()};
  std::vector<DataSource*> list{&source};
  model.manager->PopulateFromSourceData(list, false);
  EXPECT_FALSE(model.manager->GetFeatureServices().IsFeatureSupported(PrinterNamePath(), true));
}
