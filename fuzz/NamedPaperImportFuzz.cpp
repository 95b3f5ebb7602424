// Fuzz target of the named papers' stock-file import: the input is placed as both the user's and
// the printer's stock file, and named-paper services of a data model over empty product data
// import them as a dialog's first look does (the size and path checks, the translators, the
// media handler's clean-up, the list rebuilt with the device check and the used-in-job marks);
// the papers are then listed and written back. Only the library's exceptions may leave the
// import. Links tlmmodel.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "ICapabilitiesIntegrator.h"
#include "Settings.h"
#include "NamedPaperFeatures.h"
#include "NamedPaperItemList.h"
#include "NamedPaperServices.h"
#include "NamedPaperStockFiles.h"
#include "TalmoException.h"
#include "User.h"
#include "VcdlTranslator.h"
#include "tlmwin/paths.h"

namespace {

using namespace named_paper;

/// The input as a file of the user's "Talmo" folder.
void Place(std::filesystem::path const& file, std::uint8_t const* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
}

std::unique_ptr<VcdlTranslator> Translator(DataModelManager& model, VcdlTranslator::VcdlContentsOfInterestEnum contents) {
  return model.CreateVcdlTranslator(contents, {}, Value(kUnspecifiedValue), DataModelIds::DEFAULT_SETTINGS_STANDARD,
                                    VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT);
}

/// One model for every input, built once with "media" supported (so that the services import)
/// and the device's address set; each input starts from empty paper lists.
DataModelManager& Model() {
  static ManagerFixture* fixture = [] {
    auto* made = new ManagerFixture;
    std::vector<DataSource*> none;
    made->manager->PopulateFromSourceData(none, true);
    made->manager->GetCapabilitiesIntegrator().AddSupportedFeature(FeatureIdWithContext(), Feature(kMedia), true);
    made->manager->GetCurrentSettingsRef().SetOptionValue(PathOf(kActiveNamedPaperList), Value(kNamedPaperUser));
    made->manager->GetCurrentSettingsRef().SetStringValue(PathOf(kDeviceAddress), CXString(u"10.1.2.3"));
    return made;
  }();
  Settings& settings = fixture->manager->GetCurrentSettingsRef();
  for (bool user : {false, true}) settings.DeleteAllListItems(ListPath(user));
  fixture->manager->NotifyObservers();
  return *fixture->manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DataModelManager& model = Model();
  std::filesystem::path const folder = tlm::platform::MapPath(std::u16string(StockFolder()));
  std::filesystem::create_directories(folder);
  Place(folder / "TlmUserStocks.vdp", data, size);
  Place(folder / "TlmPrinterStocks_10_1_2_3.vdp", data, size);
  {
    NamedPaperServices services(FeatureRefComponents(model, model.GetCurrentSettingsRef(), model.GetFeaturePoliciesRef(),
                                                     model.GetCapabilitiesRef(), model.GetDefaultSettingsRef()),
                                Translator(model, VcdlTranslator::EVCDL_PRINTER_STOCKS),
                                Translator(model, VcdlTranslator::EVCDL_USER_STOCKS));
    try {
      NamedPaperItemList& list = services.GetNamedPaperItemList();
      for (std::size_t i = 0; i < list.GetSize(); ++i) {
        NamedPaperItem& paper = list.GetItem(i);
        (void)paper.IsNameOnly();
        (void)paper.GetDumpDisplayString(false);
      }
      ByteBuffer out;
      Translator(model, VcdlTranslator::EVCDL_USER_STOCKS)
          ->ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    } catch (TalmoException const&) {
      // Not a stock file, or one that no settings of ours could be: the expected answer.
    }
  }
  return 0;
}
