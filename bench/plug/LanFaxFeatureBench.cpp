// The LAN-fax feature's share of a model: a data model of a fax-capable sample printer (Talmo
// Model 33's product) built with and without the LAN-fax feature among its sources, and the
// directory settings copied into a built model beside reading the same 20 stored values with one
// SQLite query over the user's hive.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationFeatureServices.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "LanFaxVerticalFeature.h"
#include "Printer.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "User.h"
#include "ValueId.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

namespace fs = std::filesystem;
using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

// The build folder: the benchmark program lives in its bin/ folder.
fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

/// A printer of the packed QKBD product (a fax-capable Olvarin model) in the current root.
class SamplePrinter {
 public:
  SamplePrinter() {
    fs::path const package = BuildFolder() / "share" / "tlm" / "driver";
    if (!fs::exists(package / "tlmQKBDKq.cab")) return;
    std::u16string driverName = u"Fax Bench Driver", environment = u"Windows x64", driver = u"unidrv.dll",
                   config = u"unidrvui.dll", data = tlm::platform::UnmapPath(package / "tQKBDKq5.gpd");
    std::u16string dependent = tlm::platform::UnmapPath(BuildFolder() / "bin" / "libtlmbase.so") + u'\0' +
                               tlm::platform::UnmapPath(package / "tlmQKBDKq.cab") + u'\0' + u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driverName.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driver.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    info.pDependentFiles = dependent.data();
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) return;
    std::u16string name = u"Fax Bench", port = u"FILE:", processor = u"winprint", datatype = u"RAW";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = name.data();
    printer.pPortName = port.data();
    printer.pDriverName = driverName.data();
    printer.pPrintProcessor = processor.data();
    printer.pDatatype = datatype.data();
    if (HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer))) ClosePrinter(added);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &handle_, &defaults)) return;
    std::u16string id = u"QKBD";
    SetPrinterDataExW(handle_, u"PrinterDriverData", u"xProdUID", REG_SZ, reinterpret_cast<BYTE*>(id.data()),
                      static_cast<DWORD>((id.size() + 1) * 2));
    product_ = std::make_unique<ProductData>(handle_, CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  }
  ~SamplePrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  SamplePrinter(SamplePrinter const&) = delete;
  SamplePrinter& operator=(SamplePrinter const&) = delete;
  HANDLE Get() const { return handle_; }
  ProductData* Product() const { return product_.get(); }

 private:
  HANDLE handle_ = nullptr;
  std::unique_ptr<ProductData> product_;
};

/// The device's side of a fax device: the job types with fax, the fax collection.
class FaxDeviceSource : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeature(FeatureIdWithContext(), F(36), true);   // tlmd-job-type
    caps.AddSupportedFeature(FeatureIdWithContext(), F(332), true);  // fax-out-col
    caps.AddSupportedFeature(FeatureIdWithContext(F(332)), F(377), true);
    caps.SetSupportedValues(FeatureIdWithContext(F(36)), {V(7890), V(7894)}, false);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

/// One built model of the sample printer; the LAN-fax feature among its sources when asked.
struct FaxModel {
  FaxModel(SamplePrinter const& printer, bool withLanFax)
      : loader(*printer.Product()),
        manager(DM_MODE_DOC_AND_DEVICE, printer.Product()->GetPrinterModelProductDataFolder(), loader, &application,
                false, false) {
    std::vector<DataSource*> sources{&device};
    if (withLanFax) {
      feature.Initialize(printer.Get(), printer.Product(), false);
      sources.insert(sources.begin(), &feature);
    }
    manager.PopulateFromSourceData(sources, false);
  }
  ApplicationFeatureServices application{nullptr, false};
  ProductStringLoader loader;
  DataModelManager manager;
  FaxDeviceSource device;
  LanFaxVerticalFeature feature;
};

/// A root with the sample printer; the benchmark is skipped without the driver package.
struct Fixture {
  tlm::testing::TempRoot root;
  SamplePrinter printer;
  bool Ready(benchmark::State& state) const {
    if (printer.Product()) return true;
    state.SkipWithError("the driver package is not built");
    return false;
  }
};

void BM_FaxSampleModelBuild(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.Ready(state)) return;
  bool const withLanFax = state.range(0) != 0;
  for (auto _ : state) {
    FaxModel model(fixture.printer, withLanFax);
    benchmark::DoNotOptimize(&model.manager);
  }
  state.SetLabel(withLanFax ? "with the LAN-fax feature" : "without it");
}
BENCHMARK(BM_FaxSampleModelBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The 20 values the device interface stores for the printer's directory settings.
void StoreDirectoryValues(HANDLE printer) {
  CXString name, port;
  Printer reader(printer);
  reader.GetPrinterName(printer, name);
  reader.GetPrinterPort(printer, port);
  CXString const key = TalmoUtilities::CombinePrinterNameAndPortIntoRegistryKey(name, port, nullptr);
  User user{CXString(u"PrinterDriver")};
  for (WCHAR const* text : {u"XLDAPPriHostName", u"XLDAPPriIP", u"XLDAPBackHostName", u"XLDAPBackIP", u"XLDAPDirRoot",
                            u"XLDAPAttribLoginName", u"XLDAPAttribName", u"XLDAPAttribEmail", u"XLDAPAttribPhone",
                            u"XLDAPAttribAddress", u"XLDAPAttribOffice", u"XLDAPAttribCity", u"XLDAPAttribState",
                            u"XLDAPAttribZip", u"XLDAPAttribCountry", u"XLDAPAttribFax"})
    user.StoreUserDataStringInRegistry(key, text, false, CXString(u"directory-value"), true);
  for (WCHAR const* number : {u"XLDAPPriPort", u"XLDAPBackPort", u"XLDAPServerType", u"XLANFaxMem"})
    user.StoreUserDataLongInRegistry(key, number, false, 389, true);
}

/// The user's hive and the id of its key that holds the directory values (the one with most).
struct DirectoryKeyInHive {
  explicit DirectoryKeyInHive(fs::path const& root) {
    fs::path const hive = root / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
    if (sqlite3_open_v2(hive.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT key FROM key_values GROUP BY key ORDER BY count(*) DESC LIMIT 1", -1, &find, nullptr);
    if (find && sqlite3_step(find) == SQLITE_ROW) key = sqlite3_column_int64(find, 0);
    sqlite3_finalize(find);
  }
  ~DirectoryKeyInHive() { sqlite3_close(db); }
  DirectoryKeyInHive(DirectoryKeyInHive const&) = delete;
  DirectoryKeyInHive& operator=(DirectoryKeyInHive const&) = delete;
  sqlite3* db = nullptr;
  sqlite3_int64 key = -1;
};

// The directory settings copied into a built model: the stored values read through the
// phonebook's settings and written into the fax dialog's features, per call.
void BM_UpdateLDAPSettings(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.Ready(state)) return;
  StoreDirectoryValues(fixture.printer.Get());
  FaxModel model(fixture.printer, true);
  for (auto _ : state) model.feature.UpdateLDAPSettings(20245);
}
BENCHMARK(BM_UpdateLDAPSettings)->Unit(benchmark::kMicrosecond);

// The peer: the same 20 values read with one query over the user's hive.
void BM_DirectoryValuesOneSqliteQuery(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.Ready(state)) return;
  StoreDirectoryValues(fixture.printer.Get());
  DirectoryKeyInHive hive(fixture.root.Path());
  sqlite3_stmt* query = nullptr;
  if (!hive.db || hive.key < 0 ||
      sqlite3_prepare_v2(hive.db, "SELECT name, type, data FROM key_values WHERE key = ?", -1, &query, nullptr) !=
          SQLITE_OK) {
    state.SkipWithError("the user's hive cannot be read");
    return;
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(query, 1, hive.key);
    rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(query, 2));
      ++rows;
    }
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  state.counters["values"] = static_cast<double>(rows);
}
BENCHMARK(BM_DirectoryValuesOneSqliteQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
