// The Pendra constraint set's frame: the rows and calls of its sequence and the questions it asks,
// all in one log in the order they happen, so that each question is seen at its place among the
// rows; and the output-destination chain's first match over its four ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintMkIIDefinition.h"
#include "DeviceRowGuards.h"
#include "PendraConstraints.h"
#include "../../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "SharedPtr.h"
#include "tlmwin/unicode.h"

namespace {

using recording_integrator::RecordingConstraintsIntegrator;

/// Logs each definition's origin into the same log as the device's answers.
class LoggingIntegrator : public RecordingConstraintsIntegrator {
 public:
  explicit LoggingIntegrator(std::vector<std::string>& log) : m_log(log) {}
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    m_log.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())));
    RecordingConstraintsIntegrator::AddConstraintDefinition(definition);
  }

 private:
  std::vector<std::string>& m_log;
};

/// The entry's calls: the questions go to the device (which logs them), the sub-sets log their call.
class LoggingCalls : public pendraconstraints::PendraSetCalls {
 public:
  LoggingCalls(DeviceRowGuards& device, std::vector<std::string>& log) : m_device(device), m_log(log) {}
  bool IsColorDevice() override { return m_device.IsColorDevice(); }
  bool IsMkIIEngineInUse() override { return m_device.IsMkIIEngineInUse(); }
  bool IsJobTicketSupported() override { return m_device.IsFeatureSupported(kPrintJotf); }
  void AddColorOptions() override { m_log.push_back("<colour options>"); }
  void AddOutputDestination() override { m_log.push_back("<output destination>"); }
  void AddJobTicket() override { m_log.push_back("<job ticket>"); }

 private:
  static constexpr auto kPrintJotf = static_cast<DataModelIds::tagFeatureEnum>(286);
  DeviceRowGuards& m_device;
  std::vector<std::string>& m_log;
};

struct Device {
  char16_t const* id;
  bool colour;
  bool mkII;
};

std::vector<std::string> RunFrame(Device const& d) {
  std::vector<std::string> log;
  DeviceRowFacts facts;
  facts.queries = &log;
  facts.productUniqueId = CXString(d.id);
  facts.modelName = CXString(u"Talmo Model 31");
  facts.pdlBits = 0x80;
  facts.colour = d.colour;
  facts.mkII = d.mkII;
  facts.supported[286] = true;
  // Inside a data model's integration: the size rows take its media handler.
  media_tests::Device media;
  media.integrate = [&](SourceDataIntegratorInterfaces& interfaces) {
    LoggingIntegrator integrator(log);
    DeviceRowGuards device(nullptr, 0, &interfaces, &interfaces.GetCapabilitiesIntegrator(), integrator, &facts);
    CXString id = device.GetProductUniqueId();
    CXString model = device.GetModelName();
    pendraconstraints::MemberGuards guards(device, std::move(id), std::move(model));
    LoggingCalls calls(device, log);
    pendraconstraints::AddPendraConstraintRows(integrator, guards, calls);
  };
  media_tests::MediaModel model(media);
  model.Populate();
  return log;
}

/// The row number of a "pendra#n" entry, 0 for anything else.
int Row(std::string const& entry) {
  if (entry.rfind("pendra#", 0) != 0 || !std::isdigit(static_cast<unsigned char>(entry[7]))) return 0;
  return std::stoi(entry.substr(7));
}

TEST(PendraConstraintsFrame, EachQuestionIsAskedOnceAtItsPlace) {
  struct Case {
    Device device;
    bool asksEngine;
    std::vector<int> colourRows;  // of rows 26 to 31
  } const cases[] = {
      {{u"QKBN", true, true}, true, {30, 31}},        // no print-quality rows of its own
      {{u"QKBM", true, false}, true, {28, 29}},       // the engine is not in use
      {{u"QKBS", false, true}, true, {30, 31}},       // not a colour device
      {{u"Z112", true, true}, false, {27}},           // never asks the engine
      {{u"QKZZ", false, true}, false, {}},            // an unknown id
      {{u"qkbn", true, true}, false, {26}},           // the ids are compared exactly
  };
  for (Case const& c : cases) {
    std::string const id = tlm::platform::Utf16ToUtf8(reinterpret_cast<LPCWSTR>(c.device.id));
    std::vector<std::string> const log = RunFrame(c.device);
    // The entry's readings, rows 1 and 2, the colour options, rows 3 to 7, the output destination.
    std::vector<std::string> const opening = {"id\t" + id, "model\tTalmo Model 31", "pendra#1", "pendra#2",
                                              "<colour options>", "pendra#3"};
    ASSERT_GE(log.size(), opening.size()) << id;
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 6), opening) << id;
    auto const output = std::find(log.begin(), log.end(), "<output destination>");
    ASSERT_NE(output, log.end());
    EXPECT_EQ(*(output - 1), "pendra#7") << id;
    ASSERT_NE(output + 1, log.end());
    EXPECT_GE(Row(*(output + 1)), 8) << id;

    // The colour question once, right after the rows up to 25; the engine question once, right
    // after the colour rows, on QKBM, QKBN and QKBS only.
    std::string const colour = std::string("colour\t") + (c.device.colour ? "yes" : "no");
    std::string const engine = std::string("mkii\t") + (c.device.mkII ? "yes" : "no");
    auto const asked = std::find(log.begin(), log.end(), colour);
    ASSERT_NE(asked, log.end()) << id;
    EXPECT_EQ(std::count(log.begin(), log.end(), colour), 1) << id;
    EXPECT_EQ(std::count(log.begin(), log.end(), engine), c.asksEngine ? 1 : 0) << id;
    EXPECT_TRUE(std::all_of(log.begin(), asked, [](std::string const& e) { return Row(e) <= 25; })) << id;
    EXPECT_TRUE(std::all_of(asked + 1, log.end(), [](std::string const& e) { return Row(e) == 0 || Row(e) >= 26; }))
        << id;
    std::vector<int> middle;
    auto at = asked + 1;
    for (; at != log.end() && Row(*at) >= 26 && Row(*at) <= 29; ++at) middle.push_back(Row(*at));
    if (c.asksEngine) {
      ASSERT_NE(at, log.end());
      EXPECT_EQ(*at, engine) << id;
      ++at;
    }
    for (; at != log.end() && Row(*at) >= 30 && Row(*at) <= 31; ++at) middle.push_back(Row(*at));
    EXPECT_EQ(middle, c.colourRows) << id;
    // Row 32 is for five model names only: the next row is one of rows 34 to 93.
    ASSERT_NE(at, log.end());
    EXPECT_GE(Row(*at), 34) << id;

    // Last the job ticket's switch, then its rows.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"pendra#93", "supported\ttlmd-print-jotf=yes", "<job ticket>"}))
        << id;
  }
}

// Exactly one output variant for any id: the four ids' own, compared exactly, else the other.
TEST(PendraConstraintsFrame, TheOutputDestinationTakesTheFirstOfFourIds) {
  struct Case {
    char16_t const* id;
    char const* expected;
  } const cases[] = {{u"Z110", "pendra#O2"}, {u"Z111", "pendra#O2"}, {u"Z117", "pendra#O2"}, {u"Z118", "pendra#O2"},
                     {u"QKBN", "pendra#O1"}, {u"", "pendra#O1"},     {u"z110", "pendra#O1"}, {u"Z110 ", "pendra#O1"}};
  for (Case const& c : cases) {
    std::vector<std::string> log;
    DeviceRowFacts facts;
    facts.queries = &log;
    facts.productUniqueId = CXString(c.id);
    LoggingIntegrator integrator(log);
    DeviceRowGuards device(nullptr, 0, nullptr, nullptr, integrator, &facts);
    pendraconstraints::AddOutputDestinationRows(integrator, device);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], c.expected) << tlm::platform::Utf16ToUtf8(reinterpret_cast<LPCWSTR>(c.id));
  }
}

// The colour-option rows: C7 only with a PostScript driver bit.
TEST(PendraConstraintsFrame, TheColourOptionRowsTakeRowSevenOnlyWithPostScript) {
  for (std::uint64_t bits : {std::uint64_t{0}, std::uint64_t{0x40}, std::uint64_t{0x80}, std::uint64_t{0x100},
                             std::uint64_t{0x200}, std::uint64_t{0x400}}) {
    std::vector<std::string> log;
    DeviceRowFacts facts;
    facts.pdlBits = bits;
    LoggingIntegrator integrator(log);
    DeviceRowGuards device(nullptr, 0, nullptr, nullptr, integrator, &facts);
    pendraconstraints::AddColorOptionRows(integrator, device);
    std::vector<std::string> expected;
    for (int row = 1; row <= 8; ++row)
      if (row != 7 || bits == 0x200) expected.push_back("pendra#C" + std::to_string(row));
    EXPECT_EQ(log, expected) << bits;
  }
}

}  // namespace
