// The job types of the sample printers: what a model's capabilities document lists and the job
// types its device is configured for are what its data model offers, and each can be chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::Split;
using tlm::testing::TlmhostRun;

/// The job type each of the device's job-type configuration switches stands for.
struct Switch {
  char const* name;
  char const* jobType;
};
constexpr Switch kSwitches[] = {
    {"normal", "normal-print"},
    {"secure-print", "secure-print"},
    {"proof-print", "proof-print"},
    {"delayed-print", "delayed-print"},
    {"fax", "fax"},
    {"personal-print", "personal-print"},
    {"print-with", "print-with"},
    {"hold", "hold-job"},
    {"create-background-form", "create-background-form"},
    {"saved-job", "save"},
    {"print-and-save", "print-and-save"},
    {"personal-saved-print", "personal-saved-print"},
    {"saved-print", "saved-print"},
};

/// The keywords of the capabilities document's list of supported job types.
std::set<std::string> ListedJobTypes(std::string const& document) {
  std::smatch list;
  static std::regex const listed("<tlmd-job-type syntax=\"1setOf\" type=\"values\">([\\s\\S]*?)</tlmd-job-type>");
  if (!std::regex_search(document, list, listed)) return {};
  std::set<std::string> types;
  static std::regex const value("<value syntax=\"keyword\">([^<]+)</value>");
  std::string const body = list[1];
  for (auto it = std::sregex_iterator(body.begin(), body.end(), value); it != std::sregex_iterator(); ++it)
    types.insert((*it)[1]);
  return types;
}

class SampleJobTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  /// The installed product file `name` of the test's root, whole.
  std::string ProductFile(std::string const& name) {
    for (auto const& entry : fs::recursive_directory_iterator(m_root.Path()))
      if (entry.path().filename() == name) return tlm::testing::ReadWholeFile(entry.path());
    return {};
  }
  tlm::testing::TempRoot m_root;
};

}  // namespace

// A job type the document lists but the data model does not offer cannot be chosen; one the data
// model offers that the document does not list is a job the device was never said to take.
TEST_F(SampleJobTypes, WhatTheDocumentListsTheDeviceIsConfiguredForAndThePrinterOffers) {
  struct Case {
    char const* model;
    char const* document;
  };
  for (Case const& sample : {Case{"Talmo Model 22", "Model22.vcdl"}, Case{"Talmo Model 23", "Model23.vcdl"},
                             Case{"Talmo Model 33", "Model33.vcdl"}, Case{"Talmo Model 07", "Model07.vcdl"},
                             Case{"Talmo Model 09", "Model09.vcdl"}}) {
    SCOPED_TRACE(sample.model);
    ASSERT_EQ(Tlmhost({"printer", "add", sample.model, "--model", sample.model}).exitCode, 0);
    std::set<std::string> const listed = ListedJobTypes(ProductFile(sample.document));
    ASSERT_FALSE(listed.empty()) << sample.document << " lists no job types";

    std::set<std::string> offered, configured;
    TlmhostRun const capabilities = Tlmhost({"model", "settings", sample.model, "--capabilities"});
    ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
    for (std::string const& line : Lines(capabilities.out)) {
      std::vector<std::string> const cells = Split(line, '\t');
      if (cells.size() > 3 && cells[0] == "tlmd-job-type-supported")
        for (std::string const& type : Split(cells[3], ',')) offered.insert(type);
    }
    TlmhostRun const settings = Tlmhost({"model", "settings", sample.model});
    ASSERT_EQ(settings.exitCode, 0) << settings.err;
    for (std::string const& line : Lines(settings.out)) {
      std::vector<std::string> const cells = Split(line, '\t');
      for (Switch const& configuration : kSwitches)
        if (cells.size() > 3 && cells[0] == std::string("tlmd-device-configure-job-type-") + configuration.name &&
            cells[3] == "true")
          configured.insert(configuration.jobType);
    }
    EXPECT_EQ(offered, listed);
    EXPECT_EQ(configured, listed);

    // Each job type the printer offers is one a user can choose, and it stands.
    for (std::string const& type : offered) {
      TlmhostRun const chosen = Tlmhost({"model", "set", sample.model, "tlmd-job-type=" + type});
      EXPECT_EQ(chosen.exitCode, 0) << type << ": " << chosen.err;
    }
  }
}
