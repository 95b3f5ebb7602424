// Benchmarks of the saved-settings manager: a named setting saved and loaded through the UI's
// events beside the data model's own state export and import of the same settings, and the
// manager made and integrated over 50 named settings beside enumerating those registry values.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "ByteBuffer.h"
#include "DataModelManager.h"
#include "EventWithFeatureNotification.h"
#include "ICapabilitiesIntegrator.h"
#include "OptionFeatureRef.h"
#include "SavedSettingsMgr.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "User.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

using namespace DataModelIds;

// Times saving and loading a named setting through UI events against a bare export and import of
// the model's state, and making a manager over 50 stored settings against enumerating their
// registry values. SavedFixture prepares the printer and registry, and its Populate then creates
// the manager and feeds the device and the manager into the model. That second step is separate so
// that FiftySettings can write its values before the manager is made. Each benchmark builds its
// fixture ahead of the timed loop.
constexpr LONG kSides = 46, kPersonal = 220;

FeatureIdWithContext Path(LONG feature) { return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature))); }

/// A printer whose installation is complete, the user's maker key, and a model with one manager.
struct SavedFixture {
  SavedFixture() : printer(u"Saved Bench", u"Saved Bench driver"), device("device", trace) {
    std::u16string const yes = u"yes";
    // The size is in bytes and includes the terminator: "yes" is 3 characters plus 1, at 2 bytes
    // each, which makes 8.
    SetPrinterDataExW(printer.Get(), const_cast<LPWSTR>(u"PrinterDriverData"), const_cast<LPWSTR>(u"xInstallCompleted"),
                      REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(yes.c_str())), 8);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The key just has to exist, so the handle is closed at once without writing a value.
    RegCloseKey(key);
    // The model calls this back while it is being populated. It declares one feature under the
    // default context and then its two values, so that the model has a document setting to work
    // with.
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {FeatureId(static_cast<tagFeatureEnum>(kSides))}, true);
      caps.SetSupportedValues(Path(kSides),
                              {ValueId(static_cast<tagValueEnum>(5420)), ValueId(static_cast<tagValueEnum>(5421))}, false);
    };
  }
  void Populate() {
    manager = std::make_unique<SavedSettingsMgr>(CXString(u"winword.exe"), printer.Get(), 1, false);
    // The list holds plain pointers in a fixed order, the device ahead of the manager. The fixture
    // keeps ownership of both.
    std::vector<DataSource*> sources{&device, manager.get()};
    model.manager->PopulateFromSourceData(sources, true);
  }
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  std::vector<std::string> trace;
  // Constructed with trace, so trace has to be declared above it.
  TracingDataSource device;
  std::unique_ptr<SavedSettingsMgr> manager;
  // Declared last, the model is destroyed first, while the sources it was populated from still
  // exist.
  ManagerFixture model;
};

void BM_NamedSettingSaveAndLoad(benchmark::State& state) {
  SavedFixture fixture;
  fixture.Populate();
  FeatureServices& services = fixture.model.manager->GetFeatureServices();
  CXString const name(u"Bench setting");
  // Loading identifies the setting by value id and not by its text, so the name is turned into its
  // id once, outside the timing.
  tagValueEnum value = ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(kPersonal)), name)
                           .GetValueEnum();
  for (auto _ : state) {
    // The payload type depends on the event: adding passes a pointer to the name, loading a
    // pointer to the value id. Nothing here removes the setting between rounds, so from the second
    // round on the same name is added again.
    services.ProcessEvent(EventWithFeatureNotification(EventId(EVENT_DRIVER_UI_ADD), Path(kPersonal),
                                                       const_cast<CXString*>(&name)));
    services.ProcessEvent(EventWithFeatureNotification(EventId(EVENT_DRIVER_UI_LOAD), Path(kPersonal), &value));
  }
}
BENCHMARK(BM_NamedSettingSaveAndLoad)->Unit(benchmark::kMicrosecond);

void BM_ModelStateExportAndImportAlone(benchmark::State& state) {
  SavedFixture fixture;
  fixture.Populate();
  DataModelManager& manager = *fixture.model.manager;
  for (auto _ : state) {
    ByteBuffer bytes;
    manager.ExportDataModelState(bytes, FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Takes in exactly the bytes just exported. The feature set and both inclusion flags match
    // those of the export, so the two calls cover the same settings.
    manager.ImportDataModelState(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE, FPE_SAVED_SETTINGS_DOCUMENT_FEATURES,
                                 IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
  }
}
BENCHMARK(BM_ModelStateExportAndImportAlone)->Unit(benchmark::kMicrosecond);

/// The fixture with 50 named settings of the user.
struct FiftySettings : SavedFixture {
  FiftySettings() {
    HKEY key = nullptr;
    // NamedSettings is appended without a separator. The enumeration benchmark builds its path
    // with the same expression, and the two must stay alike for it to find these values.
    std::u16string const path = std::u16string(User::GetUserBasePathFromRegistry(true)) + u"NamedSettings";
    RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    BYTE const bytes[64] = {};
    for (int i = 0; i < 50; ++i) {
      // The letter and digit keep the names distinct: index 25 gives "Setting Z0", 26 gives
      // "Setting A1" and 49 gives "Setting X1". A repeated name would overwrite a value and leave
      // fewer than 50.
      std::u16string const name = u"Setting " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                  std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
      RegSetValueExW(key, name.c_str(), 0, REG_BINARY, bytes, sizeof bytes);
    }
    RegCloseKey(key);
    // Called after the values are written, so the fixture's own manager is made with all 50 in
    // place.
    Populate();
  }
};

void BM_ManagerMadeOverFiftySettings(benchmark::State& state) {
  FiftySettings fixture;
  for (auto _ : state) {
    SavedSettingsMgr manager(CXString(u"winword.exe"), fixture.printer.Get(), 1, false);
    // Integrates into the model the fixture has already populated, and the same model is used
    // again in each round.
    manager.IntegrateSourceData(*fixture.model.manager);
    benchmark::DoNotOptimize(manager.GetValueNames(static_cast<tagFeatureEnum>(kPersonal)).size());
  }
}
BENCHMARK(BM_ManagerMadeOverFiftySettings)->Unit(benchmark::kMicrosecond);

void BM_PeerRegEnumValueWFifty(benchmark::State& state) {
  FiftySettings fixture;
  std::u16string const path = std::u16string(User::GetUserBasePathFromRegistry(true)) + u"NamedSettings";
  for (auto _ : state) {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    WCHAR name[256];
    int count = 0;
    for (DWORD i = 0;; ++i) {
      // RegEnumValueW replaces the length with that of the name it returned, so it is reset for
      // each call. Left at 10 after "Setting A0", it would be too small for the next name and its
      // terminator, and the loop would end early.
      DWORD length = 256;
      // With 50 values the call at index 50 fails and ends the loop. The data pointers are null,
      // so names are read but not contents.
      if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      ++count;
    }
    RegCloseKey(key);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_PeerRegEnumValueWFifty)->Unit(benchmark::kMicrosecond);

}  // namespace
