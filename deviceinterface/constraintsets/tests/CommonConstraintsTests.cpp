// The common constraint set's frame over a table of devices: which of its 164 rows each device
// gets, where the sets it calls come, which questions it asks the device and in which order, and
// every row reached by some device of the table.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CommonConstraints.h"
#include "ConstraintMkIIDefinition.h"
#include "DeviceRowGuards.h"
#include "RecordingConstraintsIntegrator.h"
#include "SharedPtr.h"
#include "tlmwin/unicode.h"

namespace {

using recording_integrator::RecordingConstraintsIntegrator;

/// The called sets leave one marker definition each where they are called.
class MarkerCalls : public commonconstraints::CommonSetCalls {
 public:
  explicit MarkerCalls(RecordingConstraintsIntegrator& integrator) : m_integrator(integrator) {}
  void AddCollationFeatureSyncConstraints() override { Mark(u"collation"); }
  void AddCommonZVTKConstraints() override { Mark(u"zvtk"); }
  void AddXpsDriverConstraints() override { Mark(u"xps"); }

 private:
  void Mark(char16_t const* name) {
    SharedPtr<ConstraintMkIIDefinition> marker(new ConstraintMkIIDefinition());
    marker->SetDebugOriginLocationString(CXString(name));
    m_integrator.AddConstraintDefinition(marker);
  }
  RecordingConstraintsIntegrator& m_integrator;
};

constexpr LONG kSendJobTicket = 58, kMediaCol = 210, kClientDefaults = 753;
constexpr LONG kMediaColor = 174, kMediaWeightMetric = 179, kMediaType = 175;

/// A device on which every guard holds: job ticket supported, the three media features only in
/// the job's media collection, every driver bit the set tests, an id other than QKAU and an
/// auto-configuration file.
DeviceRowFacts EveryGuardTrue() {
  DeviceRowFacts facts;
  facts.supported[kSendJobTicket] = true;
  for (LONG feature : {kMediaColor, kMediaWeightMetric, kMediaType}) {
    facts.supportedPaths[{kMediaCol, feature}] = true;
    facts.supportedPaths[{kClientDefaults, kMediaCol, feature}] = false;
  }
  facts.pdlBits = 0x80 | 0x200 | 0x400;
  facts.productUniqueId = CXString(u"QKAE");
  facts.autoConfiguration = true;
  return facts;
}

/// The labels first..last, as the listing names them.
std::vector<std::string> Labels(int first, int last) {
  std::vector<std::string> labels;
  for (int label = first; label <= last; ++label) labels.push_back("Common#" + std::to_string(label));
  return labels;
}

/// The sequence of an every-guard-true device without the rows or markers in `without`.
std::vector<std::string> AllBut(std::set<std::string> const& without) {
  std::vector<std::string> all = {"collation", "zvtk"};
  for (std::string const& label : Labels(1, 157)) all.push_back(label);
  all.push_back("xps");
  for (std::string const& label : Labels(158, 164)) all.push_back(label);
  std::vector<std::string> kept;
  for (std::string const& item : all)
    if (!without.count(item)) kept.push_back(item);
  return kept;
}

std::set<std::string> Range(int first, int last) {
  std::vector<std::string> const labels = Labels(first, last);
  return {labels.begin(), labels.end()};
}

std::set<std::string> Join(std::set<std::string> a, std::set<std::string> const& b) {
  a.insert(b.begin(), b.end());
  return a;
}

struct Run {
  std::vector<std::string> origins;
  std::vector<std::string> queries;
};

/// The frame over a device with `facts` and no product data object of its own.
Run Populate(DeviceRowFacts facts) {
  std::vector<std::string> queries;
  facts.queries = &queries;
  RecordingConstraintsIntegrator integrator;
  DeviceRowGuards device(nullptr, 0, nullptr, nullptr, integrator, &facts);
  MarkerCalls calls(integrator);
  commonconstraints::AddCommonConstraintRows(integrator, device, calls);
  Run run;
  for (auto const& definition : integrator.definitions)
    run.origins.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())));
  run.queries = queries;
  return run;
}

struct DeviceCase {
  char const* name;
  std::function<void(DeviceRowFacts&)> change;
  std::set<std::string> missing;  // of the every-guard-true sequence
};

std::set<std::string> const kJobTicketRows = Range(1, 30);
std::set<std::string> const kInstallableRows = Range(142, 156);

std::vector<DeviceCase> DeviceTable() {
  auto pdl = [](std::uint64_t bits) { return [bits](DeviceRowFacts& f) { f.pdlBits = bits; }; };
  auto id = [](char16_t const* text) { return [text](DeviceRowFacts& f) { f.productUniqueId = CXString(text); }; };
  auto noAutoConfig = [](char16_t const* vont) {
    return [vont](DeviceRowFacts& f) {
      f.autoConfiguration = false;
      f.productInfo["VONT_SUPPORT"] = CXString(vont);
    };
  };
  std::set<std::string> const pclRows = {"Common#96", "Common#97"};
  std::set<std::string> const postScriptRows = {"Common#99", "Common#100", "Common#159"};
  std::vector<DeviceCase> cases = {
      {"every guard true", [](DeviceRowFacts&) {}, {}},
      // Without the job-ticket switch none of rows 1-30 comes, and rows 10-12 are not asked.
      {"job ticket unsupported", [](DeviceRowFacts& f) { f.supported[kSendJobTicket] = false; }, kJobTicketRows},
      // The driver bits: HP-GL/2 or PCL XL for rows 96-97, PostScript for 99, 100 and 159, XPS for its set.
      {"no driver language", pdl(0), Join(Join(pclRows, postScriptRows), {"xps"})},
      {"PCL XL", pdl(0x40), Join(postScriptRows, {"xps"})},
      {"HP-GL/2", pdl(0x80), Join(postScriptRows, {"xps"})},
      {"PCL XL and HP-GL/2", pdl(0xC0), Join(postScriptRows, {"xps"})},
      {"raster", pdl(0x100), Join(Join(pclRows, postScriptRows), {"xps"})},
      {"PostScript", pdl(0x200), Join(pclRows, {"xps"})},
      {"XPS", pdl(0x400), Join(pclRows, postScriptRows)},
      // Only QKAU, exactly, goes without row 120.
      {"id QKAU", id(u"QKAU"), {"Common#120"}},
      {"id qkau", id(u"qkau"), {}},
      {"empty id", id(u""), {}},
      {"id QKAUX", id(u"QKAUX"), {}},
      // The auto-configuration file, else a non-blank VONT_SUPPORT.
      {"auto-configuration file, blank VONT_SUPPORT", [](DeviceRowFacts& f) { f.productInfo["VONT_SUPPORT"] = CXString(u""); }, {}},
      {"no auto-configuration file, VONT_SUPPORT empty", noAutoConfig(u""), kInstallableRows},
      {"no auto-configuration file, VONT_SUPPORT spaces", noAutoConfig(u"   "), kInstallableRows},
      {"no auto-configuration file, VONT_SUPPORT a value", noAutoConfig(u"1"), {}},
      // Without product data the id reads empty (row 120 comes) and the information blank.
      {"no product data",
       [](DeviceRowFacts& f) {
         f.productUniqueId.reset();
         f.autoConfiguration.reset();
         f.noProductData = true;
       },
       kInstallableRows},
  };
  // Rows 10-12: supported in the job's media collection, not in the client defaults' one.
  struct MediaRow {
    LONG feature;
    char const* label;
  };
  for (MediaRow row : {MediaRow{kMediaColor, "Common#10"}, MediaRow{kMediaWeightMetric, "Common#11"},
                       MediaRow{kMediaType, "Common#12"}}) {
    for (bool first : {true, false})
      for (bool second : {true, false}) {
        std::set<std::string> missing;
        if (!(first && !second)) missing.insert(row.label);
        cases.push_back({row.label, [row, first, second](DeviceRowFacts& f) {
                           f.supportedPaths[{kMediaCol, row.feature}] = first;
                           f.supportedPaths[{kClientDefaults, kMediaCol, row.feature}] = second;
                         },
                         missing});
      }
  }
  return cases;
}

TEST(CommonConstraintSet, EachDeviceGetsTheRowsItsGuardsAllow) {
  for (DeviceCase const& c : DeviceTable()) {
    DeviceRowFacts facts = EveryGuardTrue();
    c.change(facts);
    EXPECT_EQ(Populate(facts).origins, AllBut(c.missing)) << c.name;
  }
}

TEST(CommonConstraintSet, EveryRowIsReachedOverTheDeviceTable) {
  std::set<std::string> reached;
  for (DeviceCase const& c : DeviceTable()) {
    DeviceRowFacts facts = EveryGuardTrue();
    c.change(facts);
    for (std::string const& origin : Populate(facts).origins) reached.insert(origin);
  }
  std::set<std::string> expected = Range(1, 164);
  expected.insert({"collation", "zvtk", "xps"});
  EXPECT_EQ(reached, expected);
}

TEST(CommonConstraintSet, TheQuestionsComeInOrderAndOnlyWhenNeeded) {
  std::vector<std::string> const everyGuard = {
      "supported\ttlmd-send-talmo-job-ticket=yes",
      "supported\tmedia-col/media-color=yes",
      "supported\tclient-default-attributes-col/media-col/media-color=no",
      "supported\tmedia-col/media-weight-metric=yes",
      "supported\tclient-default-attributes-col/media-col/media-weight-metric=no",
      "supported\tmedia-col/media-type=yes",
      "supported\tclient-default-attributes-col/media-col/media-type=no",
      // Rows 96-97 read the bits once; rows 99 and 100 each read them again.
      "pdl\t1664",
      "pdl\t1664",
      "pdl\t1664",
      "id\tQKAE",
      // With an auto-configuration file VONT_SUPPORT is not asked.
      "autoconfig\tyes",
      "pdl\t1664",
      "pdl\t1664",
  };
  EXPECT_EQ(Populate(EveryGuardTrue()).queries, everyGuard);

  // Without the job-ticket switch the media questions are not asked.
  DeviceRowFacts noTicket = EveryGuardTrue();
  noTicket.supported[kSendJobTicket] = false;
  std::vector<std::string> expected = {"supported\ttlmd-send-talmo-job-ticket=no"};
  expected.insert(expected.end(), everyGuard.begin() + 7, everyGuard.end());
  EXPECT_EQ(Populate(noTicket).queries, expected);

  // A false first answer asks no second question.
  DeviceRowFacts firstFalse = EveryGuardTrue();
  firstFalse.supportedPaths[{kMediaCol, kMediaColor}] = false;
  std::vector<std::string> const asked = Populate(firstFalse).queries;
  EXPECT_EQ(asked[1], "supported\tmedia-col/media-color=no");
  EXPECT_EQ(asked[2], "supported\tmedia-col/media-weight-metric=yes");

  // No auto-configuration file: VONT_SUPPORT is asked right after it.
  DeviceRowFacts vont = EveryGuardTrue();
  vont.autoConfiguration = false;
  vont.productInfo["VONT_SUPPORT"] = CXString(u"  ");
  std::vector<std::string> const withVont = Populate(vont).queries;
  ASSERT_EQ(withVont.size(), everyGuard.size() + 1);
  EXPECT_EQ(withVont[11], "autoconfig\tno");
  EXPECT_EQ(withVont[12], "info\tVONT_SUPPORT=  ");

  // Without product data: the id empty, no file, the information blank; nothing else is read.
  DeviceRowFacts none = EveryGuardTrue();
  none.productUniqueId.reset();
  none.autoConfiguration.reset();
  none.noProductData = true;
  std::vector<std::string> const withoutProduct = Populate(none).queries;
  EXPECT_EQ(withoutProduct[10], "id\t");
  EXPECT_EQ(withoutProduct[11], "autoconfig\tno");
  EXPECT_EQ(withoutProduct[12], "info\tVONT_SUPPORT=");
}

}  // namespace
