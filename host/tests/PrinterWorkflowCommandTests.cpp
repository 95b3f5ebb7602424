// tlmhost printer workflow and model settings --plugin: the workflow the plug-in binds for a
// printer of a sample model, the data sources it hands that workflow, the configuration policy's
// records, and the model the workflow builds, which is the one model settings builds, with the
// LAN-fax feature's settings for a printer that sends faxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "KeptDevmode.h"
#include "TlmhostRun.h"
#include "tlmwin/SystemRoot.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Talmo Model 31";
/// The sample model that sends faxes over the network.
constexpr char kFaxModel[] = "Talmo Model 33";

class PrinterWorkflowCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv"))
      GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "add", kPrinter, "--model", kPrinter}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  tlm::testing::TempRoot m_root;
};

TEST_F(PrinterWorkflowCommand, ShowsTheChosenLibrary) {
  struct Case {
    char const* stored;  // "XWorkflowDLL" set before; null leaves the driver's file to choose
    char const* type;
    char const* line;
  } const cases[] = {
      {nullptr, nullptr, "library\t1\ttlmflow.dll\tloaded\n"},
      {"1", "REG_DWORD", "library\t1\ttlmflow.dll\tloaded\n"},
      // The outside engines make no object.
      {"2", "REG_DWORD", "library\t2\ttlmwfwuKq.dll\tnot loaded\n"},
      {"3", "REG_DWORD", "library\t3\ttlmwfuvKq.dll\tnot loaded\n"},
      // A stored value outside 1 to 3 loads nothing, whatever the driver names.
      {"5", "REG_DWORD", "library\t5\t(none)\tnot loaded\n"},
      // A value of another type or 0 leaves the choice to the driver's file, which stores it.
      {"0", "REG_DWORD", "library\t1\ttlmflow.dll\tloaded\n"},
      {"2", "REG_SZ", "library\t1\ttlmflow.dll\tloaded\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.stored) {
      ASSERT_EQ(Tlmhost({"printer", "data", "set", kPrinter, "XWorkflowDLL", c.stored, "--type", c.type}).exitCode, 0);
    } else {
      Tlmhost({"printer", "data", "delete", kPrinter, "XWorkflowDLL"});
    }
    TlmhostRun run = Tlmhost({"printer", "workflow", kPrinter});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.line);
  }
  Tlmhost({"printer", "data", "delete", kPrinter, "XWorkflowDLL"});
  ASSERT_EQ(Tlmhost({"printer", "workflow", kPrinter}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"printer", "data", "get", kPrinter, "XWorkflowDLL"}).out, "1\n") << "the choice is stored";
}

TEST_F(PrinterWorkflowCommand, ListsTheDataSourcesInTheWorkflowsOrder) {
  TlmhostRun run = Tlmhost({"printer", "workflow", kPrinter, "--sources"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "library\t1\ttlmflow.dll\tloaded\n"
            "source\t4\tMSDeviceCapabilities\n"
            "source\t2\tLayoutFeatureManager\n"
            "source\t3\tJobAccountingVerticalFeature\n"
            "source\t10\tAdvSecurePrintVerticalFeature\n"
            "source\t5\tUserPreferenceVerticalFeature\n"
            "source\t9\tFinishingVerticalFeature\n"
            "source\t0\tWatermarkVerticalFeature\n"
            "source\t6\tLanFaxVerticalFeature\n");
}

TEST_F(PrinterWorkflowCommand, ListsThePolicysRecords) {
  EXPECT_EQ(Tlmhost({"printer", "workflow", kPrinter, "--policies"}).out, "library\t1\ttlmflow.dll\tloaded\n")
      << "no policy, no records";
  ASSERT_EQ(Tlmhost({"reg", "add", "HKLM\\Software\\Talmo\\PrinterDriver\\V5.0\\Configuration", "/v",
                     "RepositoryUNCPath", "/d", "C:\\Repo", "/f"})
                .exitCode,
            0);
  fs::create_directories(m_root.Path() / "c" / "Repo");
  std::ofstream(m_root.Path() / "c" / "Repo" / "CommonConfiguration.xml")
      << "<ConfigurationPolicy><Feature Name=\"DeviceCommunication\"><Queue Name=\"*\"><Setting Name=\"DisableBiDi\" "
         "Behavior=\"EnforcedSetting\"/></Queue></Feature><Feature Name=\"Color\"><Queue Name=\"*\"><Setting "
         "Name=\"Monochrome\" Behavior=\"EnforcedDefault\"/></Queue></Feature></ConfigurationPolicy>";
  TlmhostRun run = Tlmhost({"printer", "workflow", kPrinter, "--policies"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "library\t1\ttlmflow.dll\tloaded\n"
            "policy\t2\t750\t2\t9681\t2\n"
            "policy\t2\t256\t2\t7751\t2\n"
            "policy\t1\t115\t2\t5971\t1\n"
            "policy\t1\t673\t2\t6018\t1\n");
}

TEST_F(PrinterWorkflowCommand, WrongUseIsRefused) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    char const* err;
  } const cases[] = {
      {{"printer", "workflow"}, 2, "usage: tlmhost printer workflow PRINTER [--sources] [--policies]"},
      {{"printer", "workflow", kPrinter, "--other"}, 2, "usage: tlmhost printer workflow"},
      {{"printer", "workflow", "Nowhere"}, 1, "cannot open printer 'Nowhere'"},
      {{"model", "settings", kPrinter, "--plugin", "--from-state", "state"}, 2, "not from a state FILE"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.err);
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

/// Whether a listed setting is the LAN-fax feature's: the fax and directory collections, its
/// own features and its private interface features.
bool IsLanFaxName(std::string const& name) {
  for (char const* prefix : {"fax-out-col", "ldap-col", "tlmd-lanfax-", "tlmd-priv-ui-lanfax-"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

/// Whether a feature's name is one the watermark feature makes or fills.
bool IsWatermarkFeature(std::string const& name) {
  return name.rfind("tlmd-watermark", 0) == 0 || name.rfind("tlmd-priv-ui-select-watermark-", 0) == 0;
}

/// A listing without the settings `drop` names: their lines, and their names in list values.
std::string WithoutSettings(std::string const& listing, bool (*drop)(std::string const&)) {
  std::string kept;
  for (std::string const& line : tlm::testing::Lines(listing)) {
    std::string const path = line.substr(0, line.find('\t'));
    if (drop(path)) continue;
    std::vector<std::string> cells;
    for (std::size_t start = 0;;) {
      std::size_t const tab = line.find('\t', start);
      cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (cells.size() > 3 && cells[1] == "AVTE_LISTOFVALUES") {
      std::string values;
      for (std::size_t start = 0; start <= cells[3].size();) {
        std::size_t comma = cells[3].find(',', start);
        if (comma == std::string::npos) comma = cells[3].size();
        std::string const value = cells[3].substr(start, comma - start);
        if (!drop(value)) values += (values.empty() ? "" : ",") + value;
        start = comma + 1;
      }
      // A list that named only dropped settings is their own.
      if (values.empty() && !cells[3].empty()) continue;
      cells[3] = values;
    }
    std::string joined;
    for (std::size_t i = 0; i < cells.size(); ++i) joined += (i ? "\t" : "") + cells[i];
    kept += joined + "\n";
  }
  return kept;
}

// The model the workflow builds from the plug-in's data sources and the host's settings table is
// the one model settings builds, for every sample model: settings and capabilities. The plug-in's
// model has the watermark feature among its sources besides, and a model that sends faxes also
// gets the plug-in's LAN-fax settings; the rest stays the same.
TEST_F(PrinterWorkflowCommand, ThePluginsModelIsTheModelSettingsModel) {
  std::ifstream list(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv");
  std::string line;
  std::getline(list, line);  // the header
  while (std::getline(list, line)) {
    std::string const model = line.substr(0, line.find('\t'));
    SCOPED_TRACE(model);
    std::string const printer = "W " + model;
    ASSERT_EQ(Tlmhost({"printer", "add", printer, "--model", model}).exitCode, 0);
    // Both models from the product tables: the plug-in's maps a DEVMODE the printer keeps with the
    // base driver's features, which model settings does not list.
    ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(printer));
    for (std::vector<std::string> extra : {std::vector<std::string>{}, std::vector<std::string>{"--capabilities"}}) {
      std::vector<std::string> direct = {"model", "settings", printer};
      direct.insert(direct.end(), extra.begin(), extra.end());
      std::vector<std::string> plugin = direct;
      plugin.push_back("--plugin");
      TlmhostRun expected = Tlmhost(direct), run = Tlmhost(plugin);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_FALSE(run.out.empty());
      EXPECT_NE(run.out.find("tlmd-watermark"), std::string::npos) << "the plug-in lists the user's watermarks";
      std::string const got = WithoutSettings(run.out, IsWatermarkFeature);
      if (model == kFaxModel) {
        EXPECT_NE(got, WithoutSettings(got, IsLanFaxName)) << "the fax model has the LAN-fax settings";
        EXPECT_EQ(WithoutSettings(got, IsLanFaxName), WithoutSettings(expected.out, IsLanFaxName));
      } else {
        EXPECT_EQ(got, expected.out);
      }
    }
  }
}

// A sample printer that sends faxes, in the model its workflow builds: the LAN-fax feature's
// private features with their values and defaults, the fax features it offers and their
// defaults, and among the capabilities the lists it replaces and the private features it adds to
// the job and to each recipient. The credit-card switch is made but not offered: the model takes
// no charge number.
TEST_F(PrinterWorkflowCommand, AFaxPrintersModelHasTheLanFaxFeaturesSettings) {
  tlm::platform::HostProfile::Set("locale", "measurement", "imperial");  // a Letter cover sheet
  ASSERT_EQ(Tlmhost({"printer", "add", "Fax Desk", "--model", kFaxModel}).exitCode, 0);
  TlmhostRun settings = Tlmhost({"model", "settings", "Fax Desk", "--plugin"});
  ASSERT_EQ(settings.exitCode, 0) << settings.err;
  std::string const cover = "fax-out-col/tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-";
  std::vector<std::string> const current = {
      "tlmd-priv-ui-lanfax-default-phonebook-options\tAVTE_OPTION\tspecified\ttlmd-priv-ui-default-phonebook-personal\t",
      "tlmd-priv-ui-lanfax-phonebook-options\tAVTE_OPTION\tspecified\ttlmd-priv-ui-phonebook-personal\t",
      "tlmd-priv-ui-lanfax-ldap-status\tAVTE_OPTION\tspecified\ttlmd-priv-ui-lanfax-ldap-status-disabled\t",
      "tlmd-priv-ui-lanfax-personal-phonebook\tAVTE_STRING\tspecified\t\t",
      "tlmd-priv-ui-lanfax-shared-phonebook\tAVTE_STRING\tspecified\t\t",
      "tlmd-priv-ui-lanfax-useprefix\tAVTE_BOOLEAN\tspecified\tfalse\t",
      "tlmd-lanfax-add-duplicate-recipients-prompt\tAVTE_BOOLEAN\tspecified\ttrue\t",
      "tlmd-lanfax-remove-recipient-prompt\tAVTE_BOOLEAN\tspecified\ttrue\t",
      "tlmd-lanfax-persist-recipients\tAVTE_BOOLEAN\tspecified\tfalse\t",
      "tlmd-lanfax-persist-coversheet-notes\tAVTE_BOOLEAN\tspecified\tfalse\t",
      "fax-out-col/tlmd-lanfax-firsttime\tAVTE_BOOLEAN\tspecified\ttrue\t",
      "fax-out-col/tlmd-lanfax-coversheet\tAVTE_OPTION\tspecified\tlanfax-coversheet-off\t",
      "fax-out-col/tlmd-lanfax-recipientinfo\tAVTE_OPTION\tspecified\tlanfax-recipientinfo-show\t",
      "fax-out-col/tlmd-lanfax-senderinfo\tAVTE_OPTION\tspecified\tlanfax-senderinfo-show\t",
      cover + "watermark\tAVTE_OPTION\tspecified\t0\t",
      cover + "watermark-drawmode\tAVTE_OPTION\tspecified\tblended\t",
      cover + "watermark-type\tAVTE_OPTION\tspecified\twm-type-none\t",
      cover + "media-size\tAVTE_OPTION\tspecified\tna-letter\tLetter (8.5 x 11 in)",
      cover + "media-size-x\tAVTE_INTEGER\tspecified\t2159\t",
      cover + "media-size-y\tAVTE_INTEGER\tspecified\t2794\t",
      cover + "notes\tAVTE_STRING\tspecified\t\t",
      "ldap-col/ldap-search-root\tAVTE_STRING\tspecified\t\t",
  };
  for (std::string const& line : current)
    EXPECT_NE(settings.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << settings.out;
  EXPECT_EQ(settings.out.find("tlmd-priv-ui-lanfax-usecreditcard"), std::string::npos);

  TlmhostRun capabilities = Tlmhost({"model", "settings", "Fax Desk", "--plugin", "--capabilities"});
  ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
  std::vector<std::string> const offered = {
      "tlmd-job-type-supported\tAVTE_LISTOFVALUES\tspecified\tnormal-print,secure-print,proof-print,fax,personal-saved-print,hold-job\tJob Type",
      "tlmd-priv-ui-lanfax-default-phonebook-options-supported\tAVTE_LISTOFVALUES\tspecified\t"
      "tlmd-priv-ui-default-phonebook-ldap,tlmd-priv-ui-default-phonebook-personal,tlmd-priv-ui-default-phonebook-shared\t",
      "tlmd-priv-ui-lanfax-phonebook-options-supported\tAVTE_LISTOFVALUES\tspecified\t"
      "tlmd-priv-ui-phonebook-ldap,tlmd-priv-ui-phonebook-personal,tlmd-priv-ui-phonebook-shared\t",
      "tlmd-priv-ui-lanfax-ldap-status-supported\tAVTE_LISTOFVALUES\tspecified\ttlmd-priv-ui-lanfax-ldap-status-disabled,"
      "tlmd-priv-ui-lanfax-ldap-status-enabled,tlmd-priv-ui-lanfax-ldap-status-unavailable\t",
      "fax-out-col/recipients-col-supported\tAVTE_LISTOFVALUES\tspecified\t"
      "tlmd-priv-ui-lanfax-recipient-id,tlmd-priv-ui-lanfax-recipient-type\t",
      cover + "media-size-supported\tAVTE_LISTOFVALUES\tspecified\tna-letter,iso-a4\t",
      // The list that starts at the cover-sheet collection, its last value unspecified.
      "tlmd-lanfax-coversheet-col/tlmd-lanfax-coversheet-media-size-supported\tAVTE_LISTOFVALUES\tspecified\t"
      "iso-a4,iso-a3,iso-a5,iso-b4,iso-b5,invoice,na-letter,folio,na-legal,ledger,\t",
      // No watermark file yet: the no-watermark value alone.
      cover + "watermark-supported\tAVTE_LISTOFVALUES\tspecified\t0\t",
  };
  for (std::string const& line : offered)
    EXPECT_NE(capabilities.out.find("\n" + line + "\n"), std::string::npos) << line;
  // The private features of the job, among its features.
  std::size_t const start = capabilities.out.find("\njob-creation-attributes-supported\t");
  ASSERT_NE(start, std::string::npos);
  std::string const job = capabilities.out.substr(start, capabilities.out.find('\n', start + 1) - start);
  for (char const* name : {"tlmd-priv-ui-lanfax-useprefix", "tlmd-priv-ui-lanfax-personal-phonebook",
                           "tlmd-priv-ui-lanfax-shared-phonebook", "tlmd-priv-ui-lanfax-phonebook-options",
                           "tlmd-priv-ui-lanfax-default-phonebook-options", "tlmd-priv-ui-lanfax-ldap-status",
                           "tlmd-priv-ui-lanfax-cs-watermark-edit", "tlmd-priv-ui-lanfax-cs-watermark-delete"})
    EXPECT_NE(job.find(std::string(",") + name + ","), std::string::npos) << name;
  EXPECT_EQ(job.find("tlmd-priv-ui-lanfax-usecreditcard"), std::string::npos);

  // A printer of a model without fax gets none of it.
  TlmhostRun plain = Tlmhost({"model", "settings", kPrinter, "--plugin", "--capabilities"});
  ASSERT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out.find("lanfax"), std::string::npos);
  EXPECT_EQ(plain.out.find("fax-out-col"), std::string::npos);
}

}  // namespace
