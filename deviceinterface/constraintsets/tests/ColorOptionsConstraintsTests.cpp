// The colour-option constraint set's frame over a table of devices: which rows of its four blocks
// each device gets, in order and never interleaved, which questions it asks the device and in
// which order, and every row reached by some device of the table.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ColorOptionsConstraints.h"
#include "ConstraintMkIIDefinition.h"
#include "DeviceRowGuards.h"
#include "RecordingConstraintsIntegrator.h"
#include "SharedPtr.h"
#include "tlmwin/unicode.h"

namespace {

using recording_integrator::RecordingConstraintsIntegrator;

constexpr LONG kUndefinedSourceRgbText = 125, kPrintJotf = 286;
constexpr int kPendra = 8430, kCavrel = 8431, kOlvarin = 8433, kSorvik = 8434;
constexpr std::uint64_t kPostScript = 0x200, kPclXl = 0x40;

/// A device for the colour set: its family, its driver, whether the RGB text correction is
/// required of the job and whether the job ticket's print switch is supported, and its id.
struct Device {
  int family = kPendra;
  std::uint64_t pdl = kPostScript;
  bool required = false;
  bool jotf = true;
  char16_t const* id = u"QKBD";
};

/// The labels `block`first..last, as the listing names them.
std::vector<std::string> Labels(char block, int first, int last) {
  std::vector<std::string> labels;
  for (int label = first; label <= last; ++label) labels.push_back("Colour#" + std::string(1, block) + std::to_string(label));
  return labels;
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> const& parts) {
  std::vector<std::string> all;
  for (auto const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Outcome {
  std::vector<std::string> origins;
  std::vector<std::string> queries;
  int familyAsked = 0;
};

Outcome Populate(Device const& d) {
  std::vector<std::string> queries;
  DeviceRowFacts facts;
  facts.queries = &queries;
  facts.pdlBits = d.pdl;
  facts.required[kUndefinedSourceRgbText] = d.required;
  facts.supported[kPrintJotf] = d.jotf;
  facts.productUniqueId = CXString(d.id);
  RecordingConstraintsIntegrator integrator;
  DeviceRowGuards device(nullptr, 0, nullptr, nullptr, integrator, &facts);
  Outcome run;
  colouroptions::AddColourOptionRows(integrator, device, [&] {
    ++run.familyAsked;
    return d.family;
  });
  for (auto const& definition : integrator.definitions)
    run.origins.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())));
  run.queries = queries;
  return run;
}

struct DeviceCase {
  char const* name;
  Device device;
  std::vector<std::string> expected;
};

std::vector<DeviceCase> DeviceTable() {
  // Block 1 as the family and the driver give it; blocks 2 and 3 always.
  auto block1 = [](bool sliders, bool postScript) {
    std::vector<std::string> rows = Labels('A', 1, 7);
    if (sliders) rows = Concat({rows, Labels('A', 8, 13)});
    if (sliders && postScript) rows = Concat({rows, Labels('A', 14, 17)});
    return Concat({rows, Labels('A', 18, 44)});
  };
  std::vector<std::string> const blocks23 = Concat({Labels('B', 1, 32), Labels('C', 1, 19)});
  std::vector<std::string> const qkbn = Concat({Labels('D', 1, 38)});
  std::vector<std::string> const other = Concat({Labels('D', 1, 36), Labels('D', 39, 40)});
  auto device = [](int family, std::uint64_t pdl, bool required = false, bool jotf = true,
                   char16_t const* id = u"QKBD") { return Device{family, pdl, required, jotf, id}; };
  return {
      // The families and the PostScript bit: sliders for Pendra and Sorvik, their colour rows
      // moreover with PostScript.
      {"Pendra PostScript", device(kPendra, kPostScript), Concat({block1(true, true), blocks23, other})},
      {"Pendra PCL XL", device(kPendra, kPclXl), Concat({block1(true, false), blocks23, other})},
      {"Sorvik PostScript", device(kSorvik, kPostScript | kPclXl), Concat({block1(true, true), blocks23, other})},
      {"Sorvik PCL XL", device(kSorvik, kPclXl), Concat({block1(true, false), blocks23, other})},
      {"Cavrel PostScript", device(kCavrel, kPostScript), Concat({block1(false, true), blocks23, other})},
      {"Cavrel PCL XL", device(kCavrel, kPclXl), Concat({block1(false, false), blocks23, other})},
      {"Olvarin PostScript", device(kOlvarin, kPostScript), Concat({block1(false, true), blocks23, other})},
      {"Olvarin PCL XL", device(kOlvarin, kPclXl), Concat({block1(false, false), blocks23, other})},
      {"no family", device(5001, kPostScript), Concat({block1(false, true), blocks23, other})},
      // RGB text correction required: blocks 1 to 3 only (95, 91 and 85 rows).
      {"required, Pendra PostScript", device(kPendra, kPostScript, true), Concat({block1(true, true), blocks23})},
      {"required, Sorvik PCL XL", device(kSorvik, kPclXl, true), Concat({block1(true, false), blocks23})},
      {"required, Olvarin", device(kOlvarin, kPostScript, true), Concat({block1(false, true), blocks23})},
      // Block 4 needs the job ticket's print switch.
      {"print switch unsupported", device(kPendra, kPostScript, false, false), Concat({block1(true, true), blocks23})},
      // Its last two rows by model: QKBN exactly.
      {"id QKBN", device(kCavrel, kPostScript, false, true, u"QKBN"), Concat({block1(false, true), blocks23, qkbn})},
      {"id qkbn", device(kCavrel, kPostScript, false, true, u"qkbn"), Concat({block1(false, true), blocks23, other})},
      {"empty id", device(kCavrel, kPostScript, false, true, u""), Concat({block1(false, true), blocks23, other})},
  };
}

TEST(ColourOptionSet, EachDeviceGetsTheBlocksAndRowsItsFrameAllows) {
  for (DeviceCase const& c : DeviceTable()) {
    Outcome const run = Populate(c.device);
    EXPECT_EQ(run.origins, c.expected) << c.name;
    EXPECT_EQ(run.familyAsked, 1) << c.name;
  }
  // The counts the frame gives with the RGB text correction required.
  EXPECT_EQ(Populate(Device{kPendra, kPostScript, true}).origins.size(), 95u);
  EXPECT_EQ(Populate(Device{kSorvik, kPclXl, true}).origins.size(), 91u);
  EXPECT_EQ(Populate(Device{kCavrel, kPostScript, true}).origins.size(), 85u);
}

TEST(ColourOptionSet, EveryRowIsReachedOverTheDeviceTable) {
  std::set<std::string> reached;
  for (DeviceCase const& c : DeviceTable())
    for (std::string const& origin : Populate(c.device).origins) reached.insert(origin);
  std::vector<std::string> const all =
      Concat({Labels('A', 1, 44), Labels('B', 1, 32), Labels('C', 1, 19), Labels('D', 1, 40)});
  EXPECT_EQ(reached, std::set<std::string>(all.begin(), all.end()));
}

// The required question once, after block 3; block 4 reads the id first, then asks for the print
// switch; neither when the correction is required.
TEST(ColourOptionSet, TheQuestionsComeInOrderAndOnlyWhenNeeded) {
  EXPECT_EQ(Populate(Device{kPendra, kPostScript}).queries,
            (std::vector<std::string>{"pdl\t512", "required\tundefined-source-rgb-text=no", "id\tQKBD",
                                      "supported\ttlmd-print-jotf=yes"}));
  EXPECT_EQ(Populate(Device{kPendra, kPostScript, true}).queries,
            (std::vector<std::string>{"pdl\t512", "required\tundefined-source-rgb-text=yes"}));
  // Without the slider rows the driver is not asked.
  EXPECT_EQ(Populate(Device{kCavrel, kPostScript, false, false}).queries,
            (std::vector<std::string>{"required\tundefined-source-rgb-text=no", "id\tQKBD",
                                      "supported\ttlmd-print-jotf=no"}));
}

}  // namespace
