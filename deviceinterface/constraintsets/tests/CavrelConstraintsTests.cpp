// The Cavrel family's frame over a table of devices: the whole sequence of rows and called sets
// each product id, model name and colour flag gets, every row reached by some device, the labels
// of each group without gaps, and the legend's feature and value numbers beside the dictionaries'.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "CavrelConstraints.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintRows.h"
#include "DeviceRowGuards.h"
#include "FeatureId.h"
#include "RecordingConstraintsIntegrator.h"
#include "SharedPtr.h"
#include "ValueId.h"
#include "tlmwin/unicode.h"

namespace {

using cavrelconstraints::Member;
using recording_integrator::RecordingConstraintsIntegrator;

/// The family's own sets build their rows; every other set leaves one marker, its member's name.
class MarkerCalls : public cavrelconstraints::CavrelSetCalls {
 public:
  MarkerCalls(RecordingConstraintsIntegrator& integrator, constraintrows::GuardEnv& identity)
      : m_integrator(integrator), m_identity(identity) {}
  void Call(Member member) override {
    if (cavrelconstraints::IsFamilySet(member)) return cavrelconstraints::AddFamilySet(member, m_integrator, m_identity, *this);
    SharedPtr<ConstraintMkIIDefinition> marker(new ConstraintMkIIDefinition());
    marker->SetDebugOriginLocationString(CXString(tlm::platform::Utf8ToUtf16(cavrelconstraints::MemberName(member)).c_str()));
    m_integrator.AddConstraintDefinition(marker);
  }

 private:
  RecordingConstraintsIntegrator& m_integrator;
  constraintrows::GuardEnv& m_identity;
};

/// The device's answers, with the media handler of a data model for the size conditions.
class HandlerDevice : public constraintrows::GuardEnv {
 public:
  HandlerDevice(constraintrows::GuardEnv& device, MediaHandler& handler) : m_device(device), m_handler(handler) {}
  CXString GetProductUniqueId() override { return m_device.GetProductUniqueId(); }
  CXString GetModelName() override { return m_device.GetModelName(); }
  bool IsColorDevice() override { return m_device.IsColorDevice(); }
  std::uint64_t GetPdlBits() override { return m_device.GetPdlBits(); }
  bool IsMkIIEngineInUse() override { return m_device.IsMkIIEngineInUse(); }
  bool IsFeatureSupported(DataModelIds::tagFeatureEnum feature) override { return m_device.IsFeatureSupported(feature); }
  MediaHandler& GetMediaHandler() override { return m_handler; }

 private:
  constraintrows::GuardEnv& m_device;
  MediaHandler& m_handler;
};

std::vector<std::string> Populate(char16_t const* id, bool colour, char16_t const* model = u"Fixture Model") {
  static ManagerFixture model_;
  RecordingConstraintsIntegrator integrator;
  // The product data says otherwise: the guards must read the recorded identity only.
  DeviceRowFacts facts;
  facts.productUniqueId = CXString(u"QKAB");
  facts.modelName = CXString(u"Talmo Model 22");
  facts.colour = !colour;
  DeviceRowGuards answers(nullptr, 0, nullptr, nullptr, integrator, &facts);
  HandlerDevice device(answers, model_.manager->GetMediaHandler());
  cavrelconstraints::CavrelIdentity const identity{CXString(id), CXString(model), colour};
  cavrelconstraints::IdentityGuards guards(identity, device);
  MarkerCalls calls(integrator, guards);
  cavrelconstraints::AddCavrelConstraintRows(integrator, guards, calls);
  std::vector<std::string> origins;
  for (auto const& definition : integrator.definitions)
    origins.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())));
  return origins;
}

/// Expands "A1-3 A5 AddX" into cavrel#A1 cavrel#A2 cavrel#A3 cavrel#A5 AddX; "A*" is the colour
/// rows of the first block (A20, or A21 and A22 on a monochrome device).
std::vector<std::string> Expand(std::string const& text, bool colour) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "A*") {
      for (char const* label : colour ? std::vector<char const*>{"A20"} : std::vector<char const*>{"A21", "A22"})
        out.push_back(std::string("cavrel#") + label);
    } else if (token.rfind("Add", 0) == 0) {
      out.push_back(token);
    } else {
      // m: a group of the per-model set.
      std::string const set = token.rfind("m:", 0) == 0 ? "cavrelModels#" : "cavrel#";
      if (token.rfind("m:", 0) == 0) token = token.substr(2);
      char const group = token[0];
      std::size_t const dash = token.find('-');
      int const first = std::stoi(token.substr(1, dash == std::string::npos ? std::string::npos : dash - 1));
      int const last = dash == std::string::npos ? first : std::stoi(token.substr(dash + 1));
      for (int label = first; label <= last; ++label) out.push_back(set + std::string(1, group) + std::to_string(label));
    }
  }
  return out;
}

struct DeviceCase {
  char16_t const* id;
  char16_t const* model;
  std::string first;   // blocks 1 and 2
  std::string third;   // block 3, its calls and rows
  std::string family;  // the family's installable options
  std::string rest;    // the entry's steps after them
};

constexpr char kAfterThird[] = " AddNewColorUIConstraints ";
constexpr char16_t kModel[] = u"Fixture Model";

// The Parts' per-product tables, each block as its own table gives it.
std::vector<DeviceCase> const kDevices = {
    {u"QKAB", kModel, "A1-3 A5-7 A13-18 A* B2-3 B5-7 B15",
     "m:D1-13 C1-16 C28 C42 C59", "D3 D6 D8",
     "m:V1-4 m:K1-3 m:P1-9 "
     "AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"QKAC", kModel, "A1-3 A5 A12-18 A* B5-10 B12-13",
     "m:G1-6 m:H1 m:I1-10 "
     "C17 C28 C39-42",
     "D3-4 D7-8",
     "m:Q1-2 m:M1 AddEnvelopeSizeTypeConstraintsBidirectional E1-3 G9-11"},
    {u"QKAD", kModel, "A1-3 A5 A13-18 A* B4-8 B14", "m:B1-13 m:C1 C28 C41-42",
     "D3-4 D7-8", "AddEnvelopeSizeTypeConstraintsBidirectional E1-3"},
    {u"QKAE", kModel, "A1-3 A5 A11 A13-18 A* B5-8 B11 B14", "C19 C28 C42", "D3 D7-8",
     "m:N1-3 m:A1-8 G7-8 AddEnvelopeSizeTypeConstraintsBidirectional E1-3"},
    {u"QKAE", u"Talmo Model 22", "A1-3 A5 A11 A13-18 A* B5-8 B11 B14", "C28 C42", "D3 D7-8",
     "m:N1-3 m:A1-8 G7-8 AddEnvelopeSizeTypeConstraintsBidirectional E1-3"},
    {u"QKAE", u"Talmo Model 23", "A1-3 A5 A11 A13-18 A* B5-8 B11 B14", "C28 C42", "D3 D7-8",
     "m:N1-3 m:A1-8 G7-8 AddEnvelopeSizeTypeConstraintsBidirectional E1-3"},
    // Compared with case: another model name gets row 19.
    {u"QKAE", u"talmo model 22", "A1-3 A5 A11 A13-18 A* B5-8 B11 B14", "C19 C28 C42", "D3 D7-8",
     "m:N1-3 m:A1-8 G7-8 AddEnvelopeSizeTypeConstraintsBidirectional E1-3"},
    {u"QKAF", kModel, "A1-3 A5-7 A13-18 A* B5-8 B14", "m:D1-13 C1-16 C18 C28 C42 C59",
     "D3 D6 D8",
     "m:U1 m:K1-3 m:P1-9 "
     "AddEnvelopeSizeTypeConstraintsUnidirectionalUsability"},
    {u"QKAG", kModel, "A1-5 A8 A13-19 A* B5-8", "C20-25 C27-28 C42-48", "D1 D8",
     "m:L1 AddEnvelopeSizeTypeConstraintsBidirectional"},
    // Steps 2 and 8 only of the entry.
    {u"QKAH", kModel, "A1-5 A8 A13-18 A* B5-8", "C20-22 C27-28 C42-48", "D8",
     "AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"QKAI", kModel, "A1-5 A8 A13-19 A* B5-8", "C20-22 C27-28 C42", "D1 D8",
     "AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"QKAJ", kModel, "A1-5 A8 A13-19 A* B5-8", "C20-22 C26-28 C42 C49-56", "D1 D8",
     "AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"QKAK", kModel, "A1-5 A8 A13-19 A* B5-8", "C20-25 C27-28 C42-48", "D1 D8",
     "m:L1 AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"QKAL", kModel, "A1-3 A5-7 A13-18 A* B5-6 B14", "m:E1-7 C28 C42", "D2 D5 D8",
     "m:T1 m:O1-2 G1-6 AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"QKAM", kModel, "A1-3 A5 A9-10 A13-18 A* B5-8", "C28 C42", "D8",
     "m:J1-29 AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"QKAN", kModel, "A1-3 A5 A13-18 A* B5-8", "C28 C31-38 C42", "D8", "AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"QKAO", kModel, "A1-3 A5 A13-18 A* B5-10", "m:F1-6 C28 C41-42", "D3 D8",
     "AddEnvelopeSizeTypeConstraintsBidirectional E1-3 G9-11"},
    {u"QKAP", kModel, "A1-3 A5 A12-18 A* B5-10 B12-13",
     "m:G1-6 m:H1 m:I1-10 "
     "C17 C28 C39-42 C60",
     "D3-4 D7-8",
     "m:Q1-2 m:M1 AddEnvelopeSizeTypeConstraintsBidirectional F1-6 G9-11"},
    // QKAQ as QKAL, with rows 57 and 58 of its own.
    {u"QKAQ", kModel, "A1-3 A5-7 A13-18 A* B5-8 B14", "m:E1-7 C28 C42 C57-58", "D2 D5 D8",
     "m:T1 m:O1-2 G1-6 AddEnvelopeSizeTypeConstraintsBidirectional"},
    // QKAR as QKAE, without row 14 of block 2 and row 19 of block 3.
    {u"QKAR", kModel, "A1-3 A5 A11 A13-18 A* B5-8 B11", "C28 C42", "D3 D7-8",
     "m:N1-3 m:A1-8 G7-8 AddEnvelopeSizeTypeConstraintsBidirectional E1-3"},
    {u"QLIS", kModel, "A1-3 A5 A13-18 A* B1 B5-8", "C28-30 C42", "D8", "AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"Z104", kModel, "A1-2 A5 A8 A13-18 A* B5-8", "C28 C42", "D8",
     "m:R1 m:W1-15 AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"Z105", kModel, "A1-2 A5 A8 A13-18 A* B5-8", "C28 C42", "D8",
     "m:S1-6 m:X1-18 AddEnvelopeSizeTypeConstraintsBidirectional"},
    // Another id, and a listed one in other case: neither matches anything.
    {u"QKZZ", kModel, "A1-3 A5 A13-18 A* B5-8", "C28 C42", "D8", "AddEnvelopeSizeTypeConstraintsBidirectional"},
    {u"qkab", kModel, "A1-3 A5 A13-18 A* B5-8", "C28 C42", "D8", "AddEnvelopeSizeTypeConstraintsBidirectional"},
    // A model name alone selects nothing on another id.
    {u"QKAH", u"Talmo Model 23", "A1-5 A8 A13-18 A* B5-8", "C20-22 C27-28 C42-48", "D8",
     "AddEnvelopeSizeTypeConstraintsBidirectional"},
};

std::string Narrow(char16_t const* text) { return tlm::platform::Utf16ToUtf8(text); }

TEST(CavrelConstraintSet, EachDeviceGetsItsWholeSequenceInOrder) {
  for (DeviceCase const& c : kDevices)
    for (bool colour : {true, false}) {
      SCOPED_TRACE(Narrow(c.id) + " " + Narrow(c.model) + (colour ? " colour" : " monochrome"));
      std::string const text = c.first + " " + c.third + kAfterThird + c.family + " " + c.rest;
      EXPECT_EQ(Populate(c.id, colour, c.model), Expand(text, colour));
    }
}

// Every row of the set is reached by some device of the table.
TEST(CavrelConstraintSet, EveryRowIsReachedOverTheDeviceTable) {
  std::set<std::string> reached;
  for (DeviceCase const& c : kDevices)
    for (bool colour : {true, false})
      for (std::string const& origin : Populate(c.id, colour, c.model))
        if (origin.rfind("cavrel", 0) == 0) reached.insert(origin);
  std::set<std::string> all;
  for (char const* set : {"cavrel", "cavrelModels"})
    for (constraintrows::RowRecord const& row : constraintrows::RowSet(set)) all.insert(std::string(set) + "#" + row.label);
  EXPECT_EQ(reached, all);
}

// The groups in file order, each numbered from 1 without gaps: the family's blocks, and the
// per-model set's members.
TEST(CavrelConstraintSet, EveryGroupIsNumberedWithoutGaps) {
  auto labels = [](char const* set) {
    std::vector<std::string> found;
    for (constraintrows::RowRecord const& row : constraintrows::RowSet(set)) found.push_back(std::string(set) + "#" + row.label);
    return found;
  };
  EXPECT_EQ(labels("cavrel"), Expand("A1-22 B1-15 C1-60 D1-8 E1-3 F1-6 G1-11", true));
  EXPECT_EQ(labels("cavrelModels"), Expand("m:A1-8 m:B1-13 m:C1 m:D1-13 m:E1-7 m:F1-6 m:G1-6 m:H1 m:I1-10 m:J1-29 m:K1-3 "
                                            "m:L1 m:M1 m:N1-3 m:O1-2 m:P1-9 m:Q1-2 m:R1 m:S1-6 m:T1 m:U1 m:V1-4 m:W1-15 "
                                            "m:X1-18",
                                            true));
}

/// Every feature and value the rows name, with the number the legend gives it.
std::map<LONG, std::string> const kLegendFeatures = {
    {673, "color-adjustment-set"}, {115, "color-effects-type"}, {186, "cover-type"}, {48, "feed-orientation"},
    {193, "input-tray"}, {266, "installable-fax-out-actual"}, {264, "installable-hole-punch-unit-actual"},
    {262, "installable-input-paper-trays-actual"}, {267, "installable-job-storage-actual"},
    {926, "installable-options-actual-col"}, {263, "installable-output-delivery-unit-actual"}, {162, "media"},
    {210, "media-col"}, {175, "media-type"}, {139, "output-bin"}, {154, "page-delivery"}, {52, "print-quality-level"},
    {46, "sides"}, {143, "tlmd-color-output-correction"}, {272, "tlmd-cover-options"},
    {250, "tlmd-device-printrateppm"}, {231, "tlmd-driver-pdl"}, {477, "tlmd-effective-col"}, {36, "tlmd-job-type"},
    {311, "tlmd-margins"}, {168, "tlmd-media-size-option"}, {6, "tlmd-ms-collation"}, {9, "tlmd-ms-color-mode"},
    {5, "tlmd-ms-copies"}, {8, "tlmd-ms-resolution"}, {33, "tlmd-ms-uni-halftone"},
    {416, "tlmd-one-or-more-exceptions"}, {417, "tlmd-one-or-more-inserts"}, {470, "tlmd-printer-resolution-option"},
    {663, "tlmd-true-gray-graphics"}, {147, "job-offset"}, {131, "undefined-source-cmyk-text"}, {125, "undefined-source-rgb-text"},
    // The single models' sets.
    {271, "installable-duplex-unit-actual"}, {270, "installable-hard-drive-actual"},
    {239, "installable-job-accounting-system-actual"}, {494, "installable-productivity-pack-actual"},
    {651, "installable-tri-fold-actual"}, {174, "media-color"}, {216, "tlmd-booklet"}, {51, "tlmd-booklet-image-order"},
    {314, "tlmd-ui-finshing-simple-staple"},
};
std::map<LONG, std::string> const kLegendValues = {
    {6015, "vivid-rgb"}, {6017, "none"}, {6087, "tlmd-custom-color-correction"}, {5970, "color"},
    {5971, "monochrome-grayscale"}, {5950, "print-none"}, {5951, "print-front"}, {5441, "short-edge-first"},
    {7151, "bypass-tray"}, {7153, "tray-1"}, {7154, "tray-2"}, {7155, "tray-3"}, {7156, "tray-4"}, {7157, "tray-5"},
    {7158, "tray-6"}, {7920, "not-installed"}, {7830, "punch-unknown"}, {7831, "not-installed"}, {7782, "2-trays"},
    {7783, "4-trays"}, {7867, "5-trays"}, {7871, "3-trays"}, {8881, "1-tray"}, {9422, "3-trays-high-capacity"},
    {8310, "not-installed"}, {7788, "not-installed"}, {7789, "offset-catch-tray"}, {7790, "simple-catch-tray"},
    {7795, "basic-office-finisher"}, {7796, "office-finisher"}, {7797, "advanced-office-finisher"},
    {7799, "professional-finisher"}, {5001, "unspecified"}, {6800, "stationery"}, {6801, "transparency"},
    {6803, "pre-cut-tabs"}, {6806, "envelope"}, {6808, "bond"}, {6809, "other"}, {6810, "system-default"},
    {6820, "cardstock-glossy"}, {6822, "cardstock"}, {6823, "cardstock-lightweight"}, {6832, "stationery-lightweight"},
    {6834, "stationery-pre-printed"}, {6840, "custom1"}, {6841, "custom2"}, {6842, "custom3"}, {6843, "custom4"},
    {6844, "custom5"}, {6845, "custom6"}, {6846, "custom7"}, {6851, "cardstock-reloaded"},
    {6853, "cardstock-heavyweight-reloaded"}, {6854, "labels-heavyweight"}, {6855, "labels-extra-heavyweight"},
    {6856, "cardstock-lightweight-glossy"}, {6857, "cardstock-lightweight-glossy-reloaded"},
    {6859, "cardstock-glossy-reloaded"}, {6860, "cardstock-heavyweight-glossy"},
    {6861, "cardstock-heavyweight-glossy-reloaded"}, {6863, "cardstock-lightweight-reloaded"}, {6868, "archival"},
    {6873, "stationery-lightweight-glossy"}, {6874, "stationery-lightweight-glossy-reloaded"},
    {6878, "cardstock-heavyweight"}, {6382, "center"}, {6383, "right-top"}, {6384, "right-middle"},
    {6390, "booklet-maker-bin"}, {7102, "reverse-order-face-up"}, {5470, "enhanced"}, {5474, "fast-color"},
    {5420, "one-sided"}, {6043, "simulate-srgb-display"}, {6080, "tlmd-press-match"}, {7360, "pdl-pclxl"},
    {7361, "pdl-pcl5"}, {7363, "pdl-ps"}, {7364, "pdl-xps"}, {7894, "fax"}, {7900, "saved-print"},
    {6430, "na-letter"}, {6431, "ledger"}, {6432, "na-legal"}, {6433, "invoice"}, {6434, "executive"},
    {6435, "iso-a3"}, {6436, "iso-a4"}, {6437, "iso-a5"}, {6438, "jis-b4"}, {6439, "jis-b5"}, {6440, "folio"},
    {6441, "na-number-10-envelope"}, {6442, "iso-designated-long-envelope-dl"}, {6443, "iso-c5-envelope-c5"},
    {6444, "iso-c4-envelope-c4"}, {6445, "iso-c6-envelope-c6"}, {6447, "na-3.875x7.5-envelope-monarch"},
    {6448, "iso-b4"}, {6449, "jp-hagaki-postcard"}, {6450, "na-letter-cover"}, {6451, "na-12x18"}, {6452, "iso-a6"},
    {6453, "jp-reply-postcard"}, {6454, "jis-b6"}, {6457, "sra3"}, {6458, "iso-a4-wide"}, {6459, "na-5x7"},
    {6460, "iso-b6"}, {6461, "na-8x10"}, {6463, "na-4x6"}, {6464, "na-postcard"}, {6475, "na-12x19"},
    {6482, "metric-215x315-spanish-folio"}, {6484, "taiwan-815"}, {6491, "metric-220x330"}, {6504, "metric-215x330"},
    {6505, "na-5.5x7"}, {6510, "na-number-9-envelope"}, {6514, "12_99x19"}, {6732, "Mixed_Sizes"}, {5410, "collated"},
    {5020, "200 x 200 x 3"}, {5023, "600 x 600 x 3"}, {5026, "1200 x 1200 x 3"}, {5027, "1800 x 1800 x 3"},
    {6380, "automatic"}, {6381, "top"}, {6386, "stacker"}, {6403, "stacker-1"}, {6404, "stacker-2"},
    {7804, "hvf"}, {7805, "hvf-bm"}, {6805, "labels"}, {5411, "uncollated"},
    // The single models' sets.
    {5442, "normal-edge-first"}, {5471, "standard"}, {6389, "main"}, {6393, "mailbox-1"}, {6394, "mailbox-2"},
    {6395, "mailbox-3"}, {6396, "mailbox-4"}, {6405, "side"}, {6446, "iso-b5-envelope-b5"}, {6455, "iso-b5"},
    {6462, "na-3x5"}, {6511, "na-3.5x5.5"}, {6512, "na-8.5x13.4"}, {6807, "stationery-heavyweight"},
    {6830, "stationery-colored"}, {6833, "stationery-pre-punched"}, {6839, "stationery-recycled"}, {7620, "none"},
    {7792, "sct-mailbox"}, {7811, "c-class-finisher-advanced"}, {7812, "c-class-finisher-professional"},
    {7858, "not-installed"}, {7860, "not-installed"}, {7868, "5-trays-high-capacity-tandem-tray"},
    {7893, "delayed-print"}, {7897, "personal-print"}, {7898, "personal-saved-print"}, {7899, "proof-print"},
    {7901, "print-with"}, {8680, "not-installed"}, {8681, "installed"}, {8883, "4-trays-high-capacity-tandem-tray"},
    {8886, "d-booklet-maker"}, {8887, "d-booklet-maker-fold"}, {8888, "a-type-finisher"}, {8894, "main-tray"},
    {9416, "not-installed"},
    // The legend leaves these without a number: the value dictionary's.
    {7760, "cover-none"}, {6360, "none"},
};

void Collect(constraintrows::ConditionRecord const& condition, std::set<LONG>& features, std::set<LONG>& values) {
  for (LONG feature : condition.feature.path) features.insert(feature);
  bool const valued = condition.kind == constraintrows::ConditionKind::Compare &&
                      (condition.operand == constraintrows::OperandKind::Value ||
                       condition.operand == constraintrows::OperandKind::ValueSet);
  if (valued)
    for (LONG value : condition.values) values.insert(value);
  for (constraintrows::ConditionOption const& option : condition.options)
    if (option.kind == constraintrows::ConditionOption::Preferred) values.insert(option.value);
}

std::string Name(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

// The numbers the generator resolved from the rows' names are the legend's, and the dictionaries
// name each number as the legend does.
TEST(CavrelConstraintSet, TheRowsNumbersAreTheLegendsAndTheDictionaries) {
  std::set<LONG> features, values;
  for (char const* set : {"cavrel", "cavrelModels"}) {
    for (constraintrows::RowRecord const& row : constraintrows::RowSet(set)) {
      for (auto const& condition : row.trigger) Collect(condition, features, values);
      for (auto const& condition : row.target) Collect(condition, features, values);
    }
  }
  for (LONG feature : features) {
    ASSERT_TRUE(kLegendFeatures.count(feature)) << "feature " << feature << " is not in the legend";
    EXPECT_EQ(Name(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)).GetUniqueName()),
              kLegendFeatures.at(feature));
  }
  // The one value the dictionary lacks, written as its number.
  EXPECT_EQ(values.erase(7806), 1u);
  for (LONG value : values) {
    ASSERT_TRUE(kLegendValues.count(value)) << "value " << value << " is not in the legend";
    EXPECT_EQ(Name(ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetValueName()), kLegendValues.at(value));
  }
  // Every legend entry the rows use is used: the tables are not padded.
  EXPECT_EQ(features.size(), kLegendFeatures.size());
  for (auto const& [feature, name] : kLegendFeatures) EXPECT_TRUE(features.count(feature)) << feature << " " << name;
  EXPECT_EQ(values.size(), kLegendValues.size());
  for (auto const& [value, name] : kLegendValues) EXPECT_TRUE(values.count(value)) << value << " " << name;
}

}  // namespace
