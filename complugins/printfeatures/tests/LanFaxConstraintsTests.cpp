// The LAN-fax feature's constraint sets over a real data model whose device offers the guards'
// features through the capability store: the family tables as the fax rules list them, the rows
// each device gets in order (dispatch and guards as one device table), every row reached over
// that table, and the fax paper sizes and the preferred one each device's rows carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "../../../datamodel/datamodeldll/manager/tests/RecordingIntegrator.h"
#include "BooleanFeatureRef.h"
#include "ConstraintDefinitionText.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintRows.h"
#include "IStateInfoManager.h"
#include "InterpretedState.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "ValueId.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

constexpr LONG kColorAdjustmentSet = 673, kJobOffset = 147, kPageDelivery = 154, kMargins = 311, kDarkness = 152;
constexpr LONG kFaxOut = 332, kMediaCol = 210, kSizeOption = 168;
constexpr LONG kIsoA4 = 6436, kNaLetter = 6430, kIsoA3 = 6438;
constexpr std::uint64_t kPs = 0x200, kHpgl2 = 0x80, kPclXl = 0x40;

// ---- The family tables, transcribed from the fax rules' lists ------------------------------------

struct Entry {
  char const* feature;
  char const* value;  // a value's keyword, or the integer
  bool clear;
  std::uint32_t message;
};

std::string Name(LONG feature) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(F(feature).GetUniqueName())); }

std::vector<std::string> Rendered(std::span<constraintrows::TableEntry const> entries) {
  std::vector<std::string> lines;
  for (constraintrows::TableEntry const& e : entries) {
    std::string value = e.operand == constraintrows::OperandKind::Integer
                            ? std::to_string(e.value)
                            : tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(V(e.value).GetValueName()));
    if (e.value == 5001 && e.operand == constraintrows::OperandKind::Value) value = "unspecified";
    lines.push_back(Name(e.feature) + " = " + value + (e.clear ? ", clear" : "") +
                    (e.message ? ", message " + std::to_string(e.message) : ""));
  }
  return lines;
}

std::vector<std::string> Rendered(std::vector<Entry> const& entries) {
  std::vector<std::string> lines;
  for (Entry const& e : entries)
    lines.push_back(std::string(e.feature) + " = " + e.value + (e.clear ? ", clear" : "") +
                    (e.message ? ", message " + std::to_string(e.message) : ""));
  return lines;
}

std::vector<std::string> SizeNames(std::span<constraintrows::TableEntry const> entries) {
  std::vector<std::string> names;
  for (constraintrows::TableEntry const& e : entries)
    names.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(V(e.value).GetValueName())));
  return names;
}

TEST(LanFaxFamilyTables, EntriesAreTheListsInOrder) {
  using constraintrows::EntryTableOf;
  std::vector<std::string> const cavrelLong = {"iso-a4", "iso-a3", "iso-a5", "iso-b4", "iso-b5",
                                               "invoice", "na-letter", "folio", "na-legal", "ledger"};
  EXPECT_EQ(SizeNames(EntryTableOf("sizes", "Pendra")), (std::vector<std::string>{"na-letter", "na-legal", "iso-a4"}));
  EXPECT_EQ(SizeNames(EntryTableOf("sizes", "CavrelShort")),
            (std::vector<std::string>{"iso-a4", "iso-a3", "iso-b4", "iso-b5", "na-letter", "folio", "na-8.5x13.4",
                                      "na-legal", "ledger"}));
  EXPECT_EQ(SizeNames(EntryTableOf("sizes", "CavrelLong")), cavrelLong);
  EXPECT_EQ(SizeNames(EntryTableOf("sizes", "Sorvik")), cavrelLong);

  std::vector<Entry> const pendra = {{"input-tray", "automatic", true, 0},
                                     {"tray-feed", "stack", true, 0},
                                     {"tlmd-cover-options", "cover-none", true, 0},
                                     {"tlmd-pendra-separator", "unspecified", true, 0},
                                     {"separator-sheets", "unspecified", true, 0},
                                     {"sides", "one-sided", false, 15001},
                                     {"media-color", "unspecified", true, 15000},
                                     {"color-effects-type", "monochrome-grayscale", true, 0},
                                     {"tlmd-ms-collation", "uncollated", false, 0}};
  std::vector<Entry> const cavrel = {{"input-tray", "automatic", true, 0},
                                     {"cover-front", "unspecified", true, 0},
                                     {"cover-back", "unspecified", true, 0},
                                     {"insert-sheet", "unspecified", true, 0},
                                     {"page-overrides", "unspecified", true, 0},
                                     {"tlmd-transparency-separator", "unspecified", true, 0},
                                     {"sides", "one-sided", false, 15001},
                                     {"media-color", "unspecified", true, 15000},
                                     {"color-effects-type", "monochrome-grayscale", true, 0},
                                     {"page-rotation", "rotate-0", true, 0},
                                     {"toner-saver", "none", true, 15010},
                                     {"tlmd-cover-options", "cover-none", true, 0},
                                     {"tlmd-pendra-separator", "unspecified", true, 0}};
  std::vector<Entry> const olvarin = {{"input-tray", "automatic", true, 0},
                                      {"tlmd-ms-collation", "uncollated", false, 0},
                                      {"tlmd-transparency-separator", "unspecified", true, 0},
                                      {"sides", "one-sided", false, 15001},
                                      {"media-color", "unspecified", true, 15000},
                                      {"color-effects-type", "monochrome-grayscale", true, 15002},
                                      {"toner-saver", "none", false, 15010},
                                      {"tlmd-ui-offset", "tlmd-ui-offset-none", false, 0},
                                      {"tlmd-cover-options", "cover-none", true, 0},
                                      {"tlmd-pendra-separator", "unspecified", true, 0}};
  EXPECT_EQ(Rendered(EntryTableOf("value", "Pendra")), Rendered(pendra));
  EXPECT_EQ(Rendered(EntryTableOf("value", "Cavrel")), Rendered(cavrel));
  EXPECT_EQ(Rendered(EntryTableOf("value", "Sorvik")), Rendered(cavrel));
  EXPECT_EQ(Rendered(EntryTableOf("value", "Olvarin")), Rendered(olvarin));
  EXPECT_EQ(Rendered(EntryTableOf("number", "Pendra")),
            Rendered({{"tlmd-ms-copies", "1", false, 0}, {"tlmd-ms-scale", "100", false, 0}}));
  std::vector<Entry> const cavrelNumbers = {{"tlmd-ms-copies", "1", false, 0},
                                            {"adjust-bw-darkness-value", "0", true, 15008}};
  EXPECT_EQ(Rendered(EntryTableOf("number", "Cavrel")), Rendered(cavrelNumbers));
  EXPECT_EQ(Rendered(EntryTableOf("number", "Sorvik")), Rendered(cavrelNumbers));
  EXPECT_EQ(Rendered(EntryTableOf("number", "Olvarin")), Rendered({{"tlmd-ms-copies", "1", false, 0}}));
  // Every family's switch table holds only its end entry.
  for (char const* family : {"Pendra", "Cavrel", "Olvarin", "Sorvik"})
    EXPECT_TRUE(EntryTableOf("switch", family).empty()) << family;
  // The Sorvik tables are arrays of their own.
  EXPECT_NE(EntryTableOf("value", "Sorvik").data(), EntryTableOf("value", "Cavrel").data());
}

// ---- The rows each device gets ----------------------------------------------------------------

/// What a device offers and what its product data and driver say.
struct Device {
  int family = 0;
  std::string id = "QFIX";
  std::uint64_t pdl = 0;
  bool advanced = true;
  bool metric = true;
  bool productData = true;
  bool interfaces = true;
  std::optional<std::string> zvtk;  // the product information "ZVTK_SUPPORT"
  std::set<LONG> supported;         // job-level features
  bool entryFeatures = true;        // every table entry's feature supported
  std::optional<std::vector<LONG>> faxSizes;  // the fax paper-size path supported, with these values
};

/// Every feature the family tables name.
std::set<LONG> EntryFeatures() {
  std::set<LONG> features;
  for (constraintrows::EntryTable const& table : constraintrows::GeneratedEntryTables())
    if (std::string_view(table.kind) != "sizes")
      for (constraintrows::TableEntry const& entry : table.entries) features.insert(entry.feature);
  return features;
}

/// The data model of the device, the LAN-fax feature's sets handed to a recording integrator.
struct LanFaxModel {
  explicit LanFaxModel(Device const& device,
                       std::function<void(LanFaxVerticalFeature&)> const& run = &LanFaxVerticalFeature::AddLanFaxConstraintSets) {
    TracingDataSource source("device", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) { Offer(integrator, device); };
    std::vector<DataSource*> sources{&source};
    fixture.manager->PopulateFromSourceData(sources, false);
    recording = std::make_unique<RecordingIntegrator>(*fixture.manager);

    DeviceRowFacts facts;
    facts.family = device.family;
    facts.productUniqueId = CXString(tlm::platform::Utf8ToUtf16(device.id).c_str());
    facts.pdlBits = device.pdl;
    facts.metric = device.metric;
    if (device.zvtk) facts.productInfo["ZVTK_SUPPORT"] = CXString(tlm::platform::Utf8ToUtf16(*device.zvtk).c_str());
    else facts.productInfo["ZVTK_SUPPORT"] = CXString();
    facts.queries = &queries;
    if (!device.productData) facts = DeviceRowFacts{.pdlBits = device.pdl, .metric = device.metric,
                                                    .noProductData = true, .queries = &queries};
    feature.Initialize(nullptr, device.productData ? &fixture.product : nullptr, device.advanced);
    feature.SetConstraintRowFacts(facts);
    if (device.interfaces) feature.IntegrateSourceData(*recording);
    run(feature);
  }

  static void Offer(SourceDataIntegratorInterfaces& integrator, Device const& device) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    FeatureIdWithContext const job;
    std::set<LONG> features = device.supported;
    if (device.entryFeatures) features.merge(EntryFeatures());
    for (LONG feature : features) caps.AddSupportedFeature(job, F(feature), true);
    if (device.faxSizes) {
      caps.AddSupportedFeature(job, F(kFaxOut), true);
      caps.AddSupportedFeature(FeatureIdWithContext(F(kFaxOut)), F(kMediaCol), true);
      FeatureIdWithContext media(F(kFaxOut));
      media.PushSetting(F(kMediaCol));
      caps.AddSupportedFeature(media, F(kSizeOption), true);
      FeatureIdWithContext size = media;
      size.PushSetting(F(kSizeOption));
      std::vector<ValueId> values;
      for (LONG value : *device.faxSizes) values.push_back(V(value));
      caps.SetSupportedValues(size, values, false);
    }
  }

  std::vector<std::string> Origins() const {
    std::vector<std::string> origins;
    for (auto const& definition : recording->constraints.definitions)
      origins.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())));
    return origins;
  }
  /// The target of the definition labelled `origin`, as listings show it.
  std::string Target(std::string const& origin) const {
    for (auto const& definition : recording->constraints.definitions)
      if (tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())) == origin)
        return ConstraintDefinitionFields(*definition.Get()).target;
    return "(none)";
  }

  std::vector<std::string> trace, queries;
  ManagerFixture fixture;
  std::unique_ptr<RecordingIntegrator> recording;
  LanFaxVerticalFeature feature;
};

/// "set#first" ... "set#last".
std::vector<std::string> Rows(std::string const& set, int first, int last) {
  std::vector<std::string> labels;
  for (int row = first; row <= last; ++row) labels.push_back(set + "#" + std::to_string(row));
  return labels;
}
std::vector<std::string> Entries(int row, int count) {
  std::vector<std::string> labels;
  for (int entry = 1; entry <= count; ++entry) labels.push_back("lanfax#" + std::to_string(row) + "." + std::to_string(entry));
  return labels;
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> joined;
  for (auto const& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

struct DeviceCase {
  char const* name;
  Device device;
  std::vector<std::string> origins;
};

std::vector<DeviceCase> DeviceTable() {
  std::set<LONG> const all = {kColorAdjustmentSet, kJobOffset, kPageDelivery, kMargins, kDarkness};
  auto const tail = Rows("lanfax", 24, 31);
  return {
      {"Pendra, PostScript", {.family = 8430, .pdl = kPs, .supported = all},
       Join({Rows("lanfax", 1, 13), Rows("lanfax", 16, 17), Entries(18, 9), Rows("lanfax", 19, 20), Entries(21, 2), Rows("lanfax", 23, 23),
             tail, Rows("lanfaxPendra", 1, 1), Rows("lanfaxPendra", 3, 6)})},
      {"Pendra, HP-GL/2, nothing else supported",
       {.family = 8430, .pdl = kHpgl2, .entryFeatures = false},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 6, 13), Rows("lanfax", 16, 17), Rows("lanfax", 23, 23), tail,
             Rows("lanfaxPendra", 1, 2)})},
      {"Pendra, PCL XL, advanced printing clear",
       {.family = 8430, .pdl = kPclXl, .advanced = false, .entryFeatures = false},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 9, 13), Rows("lanfax", 16, 17), Rows("lanfax", 23, 23), tail,
             Rows("lanfaxPendra", 1, 1)})},
      {"Cavrel QKAJ, ZVTK present", {.family = 8431, .id = "QKAJ", .pdl = kPs, .zvtk = "1.0", .supported = all},
       Join({Rows("lanfax", 1, 13), Rows("lanfax", 16, 17), Entries(18, 13), Rows("lanfax", 19, 20), Entries(21, 2),
             tail, Rows("lanfaxCavrel", 1, 1), Rows("lanfaxCavrel", 12, 13), Rows("lanfaxCavrel", 15, 17),
             Rows("lanfaxCavrel", 18, 19)})},
      {"Cavrel QKAX, ZVTK present, HP-GL/2", {.family = 8431, .id = "QKAX", .pdl = kHpgl2, .zvtk = "1.0"},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 6, 13), Rows("lanfax", 16, 17), Entries(18, 13), Entries(21, 2),
             tail, Rows("lanfaxCavrel", 1, 1), Rows("lanfaxCavrel", 4, 11), Rows("lanfaxCavrel", 14, 16),
             Rows("lanfaxCavrel", 18, 19)})},
      // Compared whole and with case: a lower-case five-list id counts as another product.
      {"Cavrel qkah, ZVTK 0.9", {.family = 8431, .id = "qkah", .pdl = kPclXl, .zvtk = "0.9", .entryFeatures = false},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 6, 13), Rows("lanfax", 16, 17), tail, Rows("lanfaxCavrel", 1, 1),
             Rows("lanfaxCavrel", 4, 11), Rows("lanfaxCavrel", 15, 16), Rows("lanfaxCavrel", 18, 19)})},
      {"Cavrel, ZVTK blank", {.family = 8431, .id = "QKAG", .pdl = kPclXl, .zvtk = "  ", .entryFeatures = false},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 6, 13), Rows("lanfax", 16, 17), Rows("lanfax", 23, 23), tail,
             Rows("lanfaxCavrel", 1, 3), Rows("lanfaxCavrel", 15, 16), Rows("lanfaxCavrel", 18, 19)})},
      // Without product data there is no controller family, so no set at all.
      {"no product data", {.family = 8431, .pdl = kPs, .productData = false, .entryFeatures = false}, {}},
      {"Morvane, fax paper sizes offered", {.family = 8432, .supported = all, .faxSizes = std::vector<LONG>{kIsoA4}},
       Join({Rows("lanfax", 1, 15), Rows("lanfax", 19, 20), Rows("lanfax", 23, 23), tail})},
      {"Morvane, no fax paper sizes", {.family = 8432, .zvtk = "1.0"},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 6, 13), tail})},
      {"Olvarin without a size list, PostScript", {.family = 8433, .pdl = kPs, .supported = all},
       Join({Rows("lanfax", 1, 13), Entries(18, 10), Rows("lanfax", 19, 20), Entries(21, 1), Rows("lanfax", 23, 23),
             tail, Rows("lanfaxOlvarin", 1, 2)})},
      {"Olvarin, PostScript, darkness not supported", {.family = 8433, .pdl = kPs, .entryFeatures = false},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 6, 13), Rows("lanfax", 23, 23), tail, Rows("lanfaxOlvarin", 1, 1)})},
      {"Sorvik, PostScript with margins", {.family = 8434, .pdl = kPs, .supported = {kMargins}, .entryFeatures = false},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 6, 13), Rows("lanfax", 16, 17), Rows("lanfax", 23, 23), tail,
             Rows("lanfaxSorvik", 1, 9), Rows("lanfaxSorvik", 11, 13)})},
      {"Sorvik, HP-GL/2, fax path with no value",
       {.family = 8434, .pdl = kHpgl2, .entryFeatures = false, .faxSizes = std::vector<LONG>{}},
       Join({Rows("lanfax", 1, 3), Rows("lanfax", 6, 15), Rows("lanfax", 23, 23), tail, Rows("lanfaxSorvik", 1, 10),
             Rows("lanfaxSorvik", 12, 13)})},
      {"no source-data interfaces", {.family = 8434, .pdl = kPs, .interfaces = false}, {}},
      {"another family", {.family = 5001, .pdl = kPs}, {}},
  };
}

TEST(LanFaxConstraintSets, EachDeviceGetsItsRowsInOrder) {
  for (DeviceCase const& c : DeviceTable()) {
    LanFaxModel const model(c.device);
    EXPECT_EQ(model.Origins(), c.origins) << c.name;
  }
}

// The Cavrel set on a device without product data: no resolution group, the PDL's rows only.
TEST(LanFaxConstraintSets, CavrelRowsWithoutProductData) {
  struct Case {
    std::uint64_t pdl;
    std::vector<std::string> origins;
  };
  Case const cases[] = {
      {kPs, Join({Rows("lanfaxCavrel", 1, 1), Rows("lanfaxCavrel", 15, 19)})},
      {kHpgl2, Join({Rows("lanfaxCavrel", 1, 1), Rows("lanfaxCavrel", 14, 16), Rows("lanfaxCavrel", 18, 19)})},
      {kPclXl, Join({Rows("lanfaxCavrel", 1, 1), Rows("lanfaxCavrel", 15, 16), Rows("lanfaxCavrel", 18, 19)})},
  };
  for (Case const& c : cases) {
    LanFaxModel const model({.pdl = c.pdl, .productData = false}, &LanFaxVerticalFeature::AddCavrelLanFaxConstraints);
    EXPECT_EQ(model.Origins(), c.origins) << c.pdl;
    EXPECT_EQ(std::count_if(model.queries.begin(), model.queries.end(),
                            [](std::string const& q) { return q.rfind("info\t", 0) == 0 || q.rfind("id\t", 0) == 0; }),
              0);
  }
}

// Over the device table, every row of the row file is built by some device, but row 22: every
// family's switch table holds only its end entry.
TEST(LanFaxConstraintSets, EveryRowIsReachedOverTheDeviceTable) {
  std::set<std::string> reached;
  for (DeviceCase const& c : DeviceTable())
    for (std::string const& origin : LanFaxModel(c.device).Origins())
      reached.insert(origin.substr(0, origin.find('.')));  // an entry's row by its row label
  std::set<std::string> labels;
  for (constraintrows::RowSetEntry const& set : constraintrows::GeneratedRowSets())
    // The job-type rows come with the private-feature step, not with the family's set.
    if (std::string_view(set.family) == "lanfax" && std::string_view(set.set) != "lanfaxJobType")
      for (constraintrows::RowRecord const& row : set.rows) labels.insert(std::string(set.set) + "#" + row.label);
  labels.erase("lanfax#22");
  EXPECT_EQ(reached, labels);
}

// S and P as each device's paper-size rows carry them: the device's fax sizes in preference to the
// family's list, iso-a4 preferred on a metric system and na-letter otherwise, an empty set kept.
TEST(LanFaxConstraintSets, TheFaxPaperSizesAndThePreferredOne) {
  struct Case {
    char const* name;
    Device device;
    char const* origin;
    std::string target;
  };
  std::string const effective = "tlmd-effective-col/media-col/tlmd-media-size-option = ";
  Case const cases[] = {
      {"Pendra list, metric", {.family = 8430}, "lanfax#16", effective + "{6430,6432,6436} [-,-,6436]"},
      {"Pendra list, inches", {.family = 8430, .metric = false}, "lanfax#16", effective + "{6430,6432,6436} [-,-,6430]"},
      {"the device's sizes first", {.family = 8430, .faxSizes = std::vector<LONG>{kIsoA3, kIsoA4}}, "lanfax#14",
       effective + "{6436,6438} [-,-,6436]"},
      {"an empty fax list", {.family = 8434, .metric = false, .faxSizes = std::vector<LONG>{}}, "lanfax#14",
       effective + "{} [-,-,6430]"},
  };
  for (Case const& c : cases) {
    LanFaxModel const model(c.device);
    EXPECT_EQ(model.Target(c.origin), c.target) << c.name;
  }
  // The Cavrel short list for QKAJ has na-8.5x13.4 and lacks iso-a5 and invoice; any other id the long one.
  LanFaxModel const shortList({.family = 8431, .id = "QKAJ"}), longList({.family = 8431, .id = "QKAX"});
  EXPECT_NE(shortList.Target("lanfax#16"), longList.Target("lanfax#16"));
}

// ---- The rows acting in a real data model with the real engine --------------------------------

constexpr LONG kJobType = 36, kCopies = 5, kScale = 4, kInserts = 417, kExceptions = 416, kSides = 46;
constexpr LONG kNormalPrint = 7890, kFax = 7894, kOneSided = 5420, kLongEdge = 5421;
constexpr LONG kMediaColor = 174;
constexpr LONG kCoverSheetCol = 363, kCoverSheetWatermark = 365, kWatermarkEdit = 2150, kWatermarkDelete = 2151;

/// A fax-capable device of `family` whose integration hands the LAN-fax sets to the model's own
/// engine (as the feature's constraint step does while the model populates).
struct FaxModel : ManagerFixture {
  /// `notifications`: how often the fax capability reaches the feature while the model populates;
  /// `watermarks`: the cover sheet offers the no-watermark value and one watermark.
  explicit FaxModel(int family, std::uint64_t pdl, int notifications = 1, bool watermarks = false) {
    TracingDataSource source("device", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      FeatureIdWithContext const job;
      for (LONG feature : {kJobType, kCopies, kScale, kInserts, kExceptions, kSides})
        caps.AddSupportedFeature(job, F(feature), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kJobType)), {V(kNormalPrint), V(kFax)}, false);
      caps.SetSupportedValues(FeatureIdWithContext(F(kSides)), {V(kOneSided), V(kLongEdge)}, false);
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      defaults.GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
      defaults.GetOptionFeature(F(kSides)).SetValue(V(kLongEdge), true, false);
      defaults.GetIntegerFeature(F(kCopies)).SetValue(3);
      defaults.GetIntegerFeature(F(kScale)).SetValue(80);
      defaults.GetBooleanFeature(F(kInserts)).SetValue(false);
      defaults.GetBooleanFeature(F(kExceptions)).SetValue(false);
      DeviceRowFacts facts;
      facts.family = family;
      facts.pdlBits = pdl;
      facts.productInfo["ZVTK_SUPPORT"] = CXString(u"1.0");
      lanFax.Initialize(nullptr, &product, true);
      lanFax.SetConstraintRowFacts(facts);
      lanFax.IntegrateSourceData(integrator);
      // The feature's own step rebuilds the cover-sheet list from the user's watermark file,
      // which this root has not: the test's list is offered after it.
      for (int i = 0; i < notifications; ++i) lanFax.AddPrivateFeatures();
      if (watermarks) {
        FeatureIdWithContext coverSheet(F(kFaxOut));
        caps.AddSupportedFeature(job, F(kFaxOut), true);
        caps.AddSupportedFeature(coverSheet, F(kCoverSheetCol), true);
        coverSheet.PushSetting(F(kCoverSheetCol));
        caps.AddSupportedFeature(coverSheet, F(kCoverSheetWatermark), true);
        FeatureIdWithContext watermark = coverSheet;
        watermark.PushSetting(F(kCoverSheetWatermark));
        noWatermark = lanFax.GetNoWatermarkValue();
        aWatermark = ValueId::CreateNewValue(F(kCoverSheetWatermark), CXString(u"1"),
                                             static_cast<tagValueEnum>(ValueId::kWildcardValue))
                         .GetValueEnum();
        caps.SetSupportedValues(watermark, {V(noWatermark), V(aWatermark)}, false);
        defaults.GetOptionFeature(watermark).SetValue(V(noWatermark), true, false);
      }
    };
    std::vector<DataSource*> sources{&source};
    manager->PopulateFromSourceData(sources, false);
  }
  LONG Option(LONG feature) { return manager->GetFeatures().GetOptionFeature(F(feature)).GetValue().GetValueEnum(); }
  int Integer(LONG feature) {
    int value = 0;
    manager->GetFeatures().GetIntegerFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    return value;
  }
  void SetOption(LONG feature, LONG value) {
    manager->GetFeatures().GetOptionFeature(F(feature)).SetValue(V(value), true, false);
  }
  void SetBoolean(LONG feature, bool value) { manager->GetFeatures().GetBooleanFeature(F(feature)).SetValue(value); }
  SharedPtr<InterpretedState> State(LONG feature) {
    return manager->GetStateInfoManagerPtr()->GetInterpretedState(FeatureIdWithContext(F(feature)));
  }
  /// The engine's LAN-fax definitions.
  std::size_t LanFaxDefinitions() {
    std::size_t count = 0;
    if (ConstraintEngineMkII* engine = manager->GetConstraintEngineMkII())
      for (auto const& definition : engine->GetDefinitions())
        count += tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString()))
                     .rfind("lanfax", 0) == 0;
    return count;
  }
  std::vector<std::string> trace;
  LanFaxVerticalFeature lanFax;
  LONG noWatermark = 0, aWatermark = 0;
};

// Pendra: a fax job holds one copy at 100 per cent and prints one-sided (table rows 21 and 18).
TEST(LanFaxConstraintsAct, AFaxJobHoldsCopiesScaleAndSides) {
  FaxModel model(8430, kPs);
  EXPECT_EQ(model.Integer(kCopies), 3);
  EXPECT_EQ(model.Integer(kScale), 80);
  model.SetOption(kJobType, kFax);
  EXPECT_EQ(model.Option(kJobType), kFax);
  EXPECT_EQ(model.Integer(kCopies), 1);
  EXPECT_EQ(model.Integer(kScale), 100);
  EXPECT_EQ(model.Option(kSides), kOneSided);
}

// Sorvik: a job with inserts or exceptions cannot be a fax job (rows 12 and 13).
TEST(LanFaxConstraintsAct, InsertsOrExceptionsRefuseAFaxJobOnSorvik) {
  for (LONG special : {kInserts, kExceptions}) {
    FaxModel model(8434, kPs);
    model.SetOption(kJobType, kFax);
    ASSERT_EQ(model.Option(kJobType), kFax);
    model.SetBoolean(special, true);
    EXPECT_NE(model.Option(kJobType), kFax) << special;
  }
}

// The cover sheet's watermark buttons are disabled while the no-watermark value is chosen
// (rows 28 and 29), and enabled for a watermark.
TEST(LanFaxConstraintsAct, TheWatermarkButtonsFollowTheNoWatermarkValue) {
  FaxModel model(8432, 0, 1, true);
  // The cover sheet belongs to a fax job: another job type leaves the fax collection unspecified.
  model.SetOption(kJobType, kFax);
  FeatureIdWithContext watermark(F(kFaxOut));
  watermark.PushSetting(F(kCoverSheetCol));
  watermark.PushSetting(F(kCoverSheetWatermark));
  for (LONG button : {kWatermarkEdit, kWatermarkDelete}) {
    SharedPtr<InterpretedState> const state = model.State(button);
    EXPECT_TRUE(state.Get() && state->IsDisabled()) << button;
  }
  model.manager->GetFeatures().GetOptionFeature(watermark).SetValue(V(model.aWatermark), true, false);
  for (LONG button : {kWatermarkEdit, kWatermarkDelete}) {
    SharedPtr<InterpretedState> const state = model.State(button);
    EXPECT_FALSE(state.Get() && state->IsDisabled()) << button;
  }
}

// A second fax capability notification while the model populates hands a fresh set over again;
// the settings after a user change are those of one notification. Once the engine is built, a
// further set leaves no trace.
TEST(LanFaxConstraintsAct, ASecondNotificationHandsTheSetOverAgain) {
  FaxModel once(8430, kPs), twice(8430, kPs, 2);
  ASSERT_GT(once.LanFaxDefinitions(), 0u);
  EXPECT_EQ(twice.LanFaxDefinitions(), 2 * once.LanFaxDefinitions());
  for (FaxModel* model : {&once, &twice}) model->SetOption(kJobType, kFax);
  for (LONG feature : {kCopies, kScale}) EXPECT_EQ(twice.Integer(feature), once.Integer(feature)) << feature;
  EXPECT_EQ(twice.Option(kSides), once.Option(kSides));
  EXPECT_EQ(twice.Option(kJobType), once.Option(kJobType));
  std::size_t const built = once.LanFaxDefinitions();
  once.lanFax.AddPrivateFeatures();
  EXPECT_EQ(once.LanFaxDefinitions(), built);
}

// ---- Every row acts ------------------------------------------------------------------------------

/// Keeps what it is given.
class Keeping : public IConstraintsIntegratorMkII {
 public:
  bool IsMkIIEngineInUse() override { return true; }
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    definitions.push_back(definition);
  }
  void AddContextSet(SharedPtr<ContextSet>) override {}
  std::vector<SharedPtr<ConstraintMkIIDefinition>> definitions;
};

/// Every LAN-fax row as a listing builds it (variables as declared, each table row once per entry).
std::vector<SharedPtr<ConstraintMkIIDefinition>> EveryLanFaxRow(SourceDataIntegratorInterfaces& model) {
  Keeping keep;
  DeviceRowGuards guards(nullptr, 0, &model, &model.GetCapabilitiesIntegrator(), keep);
  for (constraintrows::RowSetEntry const& set : constraintrows::GeneratedRowSets())
    if (std::string_view(set.family) == "lanfax")
      constraintrows::AddRows(keep, set.rows, guards, constraintrows::DeclaredBindings(set),
                              constraintrows::Guards::SetAside);
  return keep.definitions;
}

std::string Origin(ConstraintMkIIDefinition const& definition) {
  return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition.GetDebugOriginLocationString()));
}

/// A row a fax job drives on its own: "tlmd-job-type = fax => F = operand", F a job-level option,
/// integer or boolean feature.
struct DrivenRow {
  std::string origin;
  LONG feature;
  std::string operand;  // the value's number, "int:n", "true" or "false"
};

/// One row of the sets in a model that offers the job types, the row's feature and its value
/// plus one more, the feature's default being that other value.
struct OneRowModel : ManagerFixture {
  explicit OneRowModel(DrivenRow const& row) {
    TracingDataSource source("device", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      FeatureIdWithContext const job;
      ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
      caps.AddSupportedFeature(job, F(kJobType), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kJobType)), {V(kNormalPrint), V(kFax)}, false);
      defaults.GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
      caps.AddSupportedFeature(job, F(row.feature), true);
      FeatureIdWithContext const feature{F(row.feature)};
      if (row.operand.rfind("int:", 0) == 0) {
        int const n = std::stoi(row.operand.substr(4));
        caps.SetIntegerRange(feature, n - 10, n + 10);
        defaults.GetIntegerFeature(F(row.feature)).SetValue(n + 7);
      } else if (row.operand == "true" || row.operand == "false") {
        defaults.GetBooleanFeature(F(row.feature)).SetValue(row.operand == "false");
      } else {
        CXString const keyword(u"lanfax-test-other");
        other = (ValueId::DoesValueIdExist(F(row.feature), keyword)
                     ? ValueId::GetValueIdForStringValue(F(row.feature), keyword)
                     : ValueId::CreateNewValue(F(row.feature), keyword, static_cast<tagValueEnum>(ValueId::kWildcardValue)))
                    .GetValueEnum();
        LONG const value = std::stol(row.operand);
        std::vector<ValueId> values{V(other)};
        if (value != 5001) values.push_back(V(value));
        caps.SetSupportedValues(feature, values, false);
        defaults.GetOptionFeature(F(row.feature)).SetValue(V(other), true, false);
      }
      for (auto const& definition : EveryLanFaxRow(integrator))
        if (Origin(*definition.Get()) == row.origin) integrator.GetConstraintsIntegrator().AddConstraintDefinition(definition);
    };
    std::vector<DataSource*> sources{&source};
    manager->PopulateFromSourceData(sources, false);
  }
  /// The feature's value as the rows' operands write it.
  std::string Value(LONG feature) {
    FeatureIdWithContext const path{F(feature)};
    if (F(feature).GetSyntax() == AttributeValue::AVTE_INTEGER) {
      int value = 0;
      manager->GetFeatures().GetIntegerFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      return "int:" + std::to_string(value);
    }
    if (F(feature).GetSyntax() == AttributeValue::AVTE_BOOLEAN) {
      bool value = false;
      manager->GetFeatures().GetBooleanFeature(F(feature)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      return value ? "true" : "false";
    }
    return std::to_string(manager->GetFeatures().GetOptionFeature(F(feature)).GetValue().GetValueEnum());
  }
  std::vector<std::string> trace;
  LONG other = 0;
};

// Each row a fax job drives alone is driven: with the job type at fax its target holds. The rows
// it cannot drive alone are named, each with the scenario that covers it or why none does.
TEST(LanFaxConstraintsAct, EveryRowActsOrIsNamed) {
  ManagerFixture listing;
  std::vector<DataSource*> none;
  listing.manager->PopulateFromSourceData(none, false);
  std::regex const single(R"(^([a-z0-9-]+) = \{?(\d+|int:-?\d+|true|false)\}? \[-,-,-\]$)");
  std::vector<DrivenRow> driven;
  std::set<std::string> named;
  for (auto const& definition : EveryLanFaxRow(*listing.manager)) {
    ConstraintDefinitionFieldTexts const fields = ConstraintDefinitionFields(*definition.Get());
    std::smatch match;
    std::string const origin = Origin(*definition.Get());
    LONG feature = 0;
    if (fields.trigger == "tlmd-job-type = 7894 [-,-,-]" && std::regex_match(fields.target, match, single) &&
        FeatureId::DoesFeatureIdExist(CXString(tlm::platform::Utf8ToUtf16(match[1].str()).c_str()))) {
      feature = FeatureId(CXString(tlm::platform::Utf8ToUtf16(match[1].str()).c_str())).GetFeatureEnum();
      auto const syntax = F(feature).GetSyntax();
      if (syntax != AttributeValue::AVTE_OPTION && syntax != AttributeValue::AVTE_INTEGER &&
          syntax != AttributeValue::AVTE_BOOLEAN)
        feature = 0;
      // media-color is a member of the media collection: the model keeps no job-level value of
      // it, so its table entry acts only where a device offers it there.
      if (feature == kMediaColor) feature = 0;
    }
    if (feature) driven.push_back({origin, feature, match[2].str()});
    else named.insert(origin.substr(0, origin.find('.')));
  }
  ASSERT_GT(driven.size(), 40u);
  for (DrivenRow const& row : driven) {
    OneRowModel model(row);
    EXPECT_NE(model.Value(row.feature), row.operand) << row.origin << ": the default already holds the target";
    model.manager->GetFeatures().GetOptionFeature(F(kJobType)).SetValue(V(kFax), true, false);
    EXPECT_EQ(model.Value(row.feature), row.operand) << row.origin;
  }
  // Not driven alone, and where each is covered.
  std::set<std::string> const expected = {
      // Paths into collections (the effective and application media, the installable options,
      // the separator and fax collections): the device table and the listings check them.
      "lanfax#1", "lanfax#2", "lanfax#9", "lanfax#13", "lanfax#14", "lanfax#15", "lanfax#16", "lanfax#17",
      "lanfaxPendra#1",
      // Table entries that leave a collection unspecified (cover-front, cover-back, insert-sheet,
      // page-overrides), and media-color's.
      "lanfax#18",
      // Triggers other than the fax job alone: the driver language or the fax quality joined in,
      // a job that is not a fax job, the private switches and the cover sheet (rows 28 and 29 by
      // TheWatermarkButtonsFollowTheNoWatermarkValue; inserts and exceptions by
      // InsertsOrExceptionsRefuseAFaxJobOnSorvik).
      "lanfax#5", "lanfax#8", "lanfax#24", "lanfax#25", "lanfax#26", "lanfax#27", "lanfax#28", "lanfax#29",
      "lanfax#30", "lanfax#31", "lanfaxCavrel#4", "lanfaxCavrel#5", "lanfaxCavrel#6", "lanfaxCavrel#7",
      "lanfaxCavrel#8", "lanfaxCavrel#9", "lanfaxCavrel#10", "lanfaxCavrel#11", "lanfaxCavrel#14", "lanfaxCavrel#18",
      "lanfaxCavrel#19", "lanfaxSorvik#2", "lanfaxSorvik#3", "lanfaxSorvik#4", "lanfaxSorvik#5", "lanfaxSorvik#6",
      "lanfaxSorvik#7", "lanfaxSorvik#8", "lanfaxSorvik#9", "lanfaxSorvik#10", "lanfaxSorvik#11", "lanfaxSorvik#12",
      "lanfaxSorvik#13", "lanfaxOlvarin#2",
      // Disable targets: the control's state, not a value.
      "lanfax#20", "lanfaxCavrel#15", "lanfaxCavrel#16",
      // The fax collection tied to the job type: LanFaxPrivateFeatureModel checks both rows.
      "lanfaxJobType#1", "lanfaxJobType#2",
  };
  EXPECT_EQ(named, expected);
}

}  // namespace
