// The Morvane family's constraint set over a table of devices: the whole sequence each product
// id and model name gets, with the places of the output-destination, halftone and envelope calls,
// the questions asked, and every row reached by some device of the table but those that stand
// behind a test no device passes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintRows.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "MorvaneConstraints.h"
#include "SharedPtr.h"
#include "tlmwin/unicode.h"

namespace {

using recording_integrator::RecordingConstraintsIntegrator;
using Sequence = std::vector<std::string>;

/// The labels first..last of `set`, as the listing names them.
Sequence Range(char const* set, int first, int last) {
  Sequence labels;
  for (int label = first; label <= last; ++label) labels.push_back(std::string(set) + "#" + std::to_string(label));
  return labels;
}
Sequence M(int first, int last) { return Range("Morvane", first, last); }
Sequence M(int row) { return M(row, row); }
Sequence H(int first, int last) { return Range("MorvaneHalftone", first, last); }
Sequence H(int row) { return H(row, row); }
Sequence O(int first, int last) { return Range("MorvaneOutput", first, last); }
Sequence O(int row) { return O(row, row); }

Sequence Concat(std::vector<Sequence> const& parts) {
  Sequence all;
  for (Sequence const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

/// The calls of the set with markers where they stand; the halftone and output sets are the
/// real ones, the envelope set hands over its one row as the device interface's member does.
class MarkedCalls : public morvane::MorvaneSetCalls {
 public:
  MarkedCalls(RecordingConstraintsIntegrator& integrator, DeviceRowGuards& device)
      : m_integrator(integrator), m_device(device) {}
  void AddOutputDestinationConstraints() override {
    Mark("[output]");
    morvane::AddMorvaneOutputDestinationRows(m_integrator, m_device);
  }
  void AddHalftoneConstraints() override {
    Mark("[halftone]");
    morvane::AddMorvaneHalftoneRows(m_integrator, m_device);
  }
  void AddEnvelopeUsabilityConstraints() override {
    Mark("[envelope]");
    for (constraintrows::RowRecord const& row : constraintrows::RowSet("EnvelopeSizeType"))
      if (std::string_view(row.label) == "U1") constraintrows::AddRows(m_integrator, {&row, 1}, m_device);
  }
  /// Each marker before the definitions handed over after it.
  std::vector<std::pair<std::size_t, std::string>> marks;

 private:
  void Mark(char const* marker) { marks.emplace_back(m_integrator.definitions.size(), marker); }
  RecordingConstraintsIntegrator& m_integrator;
  DeviceRowGuards& m_device;
};

struct Outcome {
  Sequence sequence;
  Sequence queries;
};

/// Runs the set for the id and model while a data model populates, whose media handler the
/// size rows take; answers the labels handed over, with the calls' markers, and the questions.
Outcome Populate(char16_t const* id, char16_t const* model) {
  Outcome run;
  media_tests::Device media;
  media.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    DeviceRowFacts facts;
    facts.queries = &run.queries;
    facts.productUniqueId = CXString(id);
    facts.modelName = CXString(model);
    RecordingConstraintsIntegrator recording;
    DeviceRowGuards device(nullptr, 0, &integrator, &integrator.GetCapabilitiesIntegrator(), recording, &facts);
    MarkedCalls calls(recording, device);
    morvane::AddMorvaneRows(recording, device, calls);
    std::size_t mark = 0;
    for (std::size_t i = 0; i <= recording.definitions.size(); ++i) {
      for (; mark < calls.marks.size() && calls.marks[mark].first == i; ++mark)
        run.sequence.push_back(calls.marks[mark].second);
      if (i == recording.definitions.size()) break;
      run.sequence.push_back(
          tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(recording.definitions[i]->GetDebugOriginLocationString())));
    }
  };
  media_tests::MediaModel(media).Populate();
  return run;
}

struct DeviceCase {
  char const* name;
  char16_t const* id;
  char16_t const* model;
  Sequence expected;
};

std::vector<DeviceCase> DeviceTable() {
  Sequence const output = {"[output]"}, halftone = {"[halftone]"}, envelope = {"[envelope]", "EnvelopeSizeType#U1"};
  // The output rows every device gets, with row 3 (the products outside QAC, QKBQ, QAD).
  Sequence const o = Concat({O(1, 3), O(5)});
  Sequence const qacOutput = Concat({O(1, 2), O(4, 5), O(12, 19)});
  Sequence const h = Concat({H(1, 8), H(22)});
  Sequence const z1Halftone = Concat({H(1, 8), {"MorvaneHalftone#10a"}, H(11, 14)});
  // The middle stretch: row 38 or not, the colour rows, the output set, the media rows of the
  // product, row 70, the halftone set, the named-paper rows.
  auto middle = [&](Sequence const& row38, Sequence const& outputRows, Sequence const& mediaRows,
                    Sequence const& halftoneRows) {
    return Concat({row38, M(39, 64), output, outputRows, mediaRows, M(70), halftone, halftoneRows, M(71, 81)});
  };
  // The last stretch of a device outside the seven: the envelope call and the common rows.
  Sequence const plainEnd = Concat({envelope, M(93, 94), M(97), M(100, 108), M(111)});
  Sequence const qacEnd = Concat({envelope, M(93, 94), M(97), M(98, 99), M(100, 108), M(111)});
  // The seven: their hole-punch row, 86 to 94, rows 95 and 96 where the model allows them.
  auto sevenEnd = [](Sequence const& holePunch, bool trimmerRows, Sequence const& tail) {
    return Concat({holePunch, M(86, 94), trimmerRows ? M(95, 96) : Sequence{}, M(97), M(100, 108), tail, M(111)});
  };
  Sequence const start = M(1, 37);
  Sequence const plain = Concat({start, middle({}, o, {}, h), plainEnd});
  Sequence const qkbi = Concat({start, middle(M(38), Concat({o, O(20, 24)}), M(65), h), M(85), sevenEnd({}, false, {})});
  Sequence const qkbp = Concat({start, middle({}, Concat({o, O(6)}), M(65), h)});
  Sequence const qkbj = Concat({start, middle({}, Concat({o, O(6), O(25)}), M(65), h), sevenEnd(M(82), false, {})});
  Sequence const qaaOutput = Concat({o, O(7, 9)});
  Sequence const qac = Concat({start, middle({}, qacOutput, {}, Concat({H(1, 9), H(22)})), qacEnd});
  return {
      {"QKBI", u"QKBI", u"Talmo Model 30", qkbi},
      {"QKBH", u"QKBH", u"Talmo Model 30", qkbi},
      {"QAA, model 03", u"QAA", u"Talmo Model 03", Concat({start, middle({}, qaaOutput, M(66, 69), h), plainEnd})},
      {"QAA", u"QAA", u"Talmo Model 30", Concat({start, middle({}, qaaOutput, Concat({M(66), M(68, 69)}), h), plainEnd})},
      {"QAA, model 21", u"QAA", u"Talmo Model 21",
       Concat({start, middle({}, Concat({o, O(7), O(9, 11)}), Concat({M(66), M(68, 69)}), h), plainEnd})},
      {"QKBK", u"QKBK", u"Talmo Model 30", Concat({start, middle({}, qaaOutput, M(66), h), plainEnd})},
      {"QKBJ", u"QKBJ", u"Talmo Model 30", qkbj},
      {"QKBP, model 07", u"QKBP", u"Talmo Model 07", Concat({qkbp, M(84), sevenEnd({}, false, M(109))})},
      {"QKBP, model 09", u"QKBP", u"Talmo Model 09", Concat({qkbp, M(84), sevenEnd({}, true, M(110))})},
      {"QKBP", u"QKBP", u"Talmo Model 30", Concat({qkbp, M(84), sevenEnd({}, true, {})})},
      {"QKBP, model 07 in lower case", u"QKBP", u"talmo model 07", Concat({qkbp, M(84), sevenEnd({}, true, {})})},
      {"QKBO, model 08", u"QKBO", u"Talmo Model 08", Concat({qkbp, M(84), sevenEnd({}, false, {})})},
      {"QKBO, model 07", u"QKBO", u"Talmo Model 07", Concat({qkbp, M(84), sevenEnd({}, true, {})})},
      {"QAC, model 21", u"QAC", u"Talmo Model 21", qac},
      {"QKBQ", u"QKBQ", u"Talmo Model 30", qac},
      {"QAD", u"QAD", u"Talmo Model 30", qac},
      {"Z106, model 12", u"Z106", u"Talmo Model 12",
       Concat({start, middle({}, o, M(65), Concat({z1Halftone, H(18), H(22)})), M(83), sevenEnd({}, false, {})})},
      {"Z16F", u"Z16F", u"Talmo Model 30",
       Concat({start, middle({}, o, M(65), Concat({z1Halftone, H(22)})), M(83), sevenEnd({}, false, {})})},
      {"Z10F", u"Z10F", u"Talmo Model 30", Concat({start, middle({}, o, {}, Concat({H(1, 8), H(21, 22)})), plainEnd})},
      {"QKBJ, model 21", u"QKBJ", u"Talmo Model 21",
       Concat({start, middle({}, Concat({o, O(6), O(10, 11), O(25)}), M(65), h), sevenEnd(M(82), false, {})})},
      // The halftone's model rows and the remaining products of the output set.
      {"QAE, model 10", u"QAE", u"Talmo Model 10", Concat({start, middle({}, o, {}, Concat({H(1, 8), H(10), H(15, 17), H(22)})), plainEnd})},
      {"QKBR, model 13", u"QKBR", u"Talmo Model 13", Concat({start, middle({}, o, {}, Concat({H(1, 8), H(10), H(19), H(22)})), plainEnd})},
      {"Z11P, model 20", u"Z11P", u"Talmo Model 20", Concat({start, middle({}, o, {}, Concat({H(1, 8), H(20, 21), H(22)})), plainEnd})},
      {"QAB, model 21", u"QAB", u"Talmo Model 21", Concat({start, middle({}, Concat({o, O(7), O(9, 11)}), {}, h), plainEnd})},
      {"QKBL, model 11", u"QKBL", u"Talmo Model 11", Concat({start, middle({}, qaaOutput, {}, Concat({H(1, 8), H(15, 17), H(22)})), plainEnd})},
      // No test passes: empty strings, lower case, a trailing blank, a longer id with the prefix.
      {"empty id and model", u"", u"", plain},
      {"qac, talmo model 21", u"qac", u"talmo model 21", plain},
      {"QAC with a blank", u"QAC ", u"Talmo Model 21 ", plain},
      {"qaa, talmo model 03", u"qaa", u"talmo model 03", plain},
      {"QAAX", u"QAAX", u"Talmo Model 010", plain},
      {"qkbi", u"qkbi", u"Talmo Model 30", plain},
  };
}

TEST(MorvaneConstraintSet, EachDeviceGetsItsWholeSequenceWithTheCallsInPlace) {
  for (DeviceCase const& c : DeviceTable()) EXPECT_EQ(Populate(c.id, c.model).sequence, c.expected) << c.name;
}

// Every row of the three sets is reached over the table, but A1 to A4 of the output set, whose
// test no product id passes.
TEST(MorvaneConstraintSet, EveryRowIsReachedOverTheDeviceTableButTheFourBehindAnImpossibleTest) {
  std::set<std::string> reached;
  for (DeviceCase const& c : DeviceTable())
    for (std::string const& entry : Populate(c.id, c.model).sequence)
      if (entry.front() != '[') reached.insert(entry);
  std::set<std::string> never;
  for (char const* set : {"Morvane", "MorvaneHalftone", "MorvaneOutput"})
    for (constraintrows::RowRecord const& row : constraintrows::RowSet(set)) {
      std::string const origin = std::string(set) + "#" + row.label;
      if (!reached.erase(origin)) never.insert(origin);
    }
  EXPECT_EQ(never, (std::set<std::string>{"MorvaneOutput#A1", "MorvaneOutput#A2", "MorvaneOutput#A3",
                                          "MorvaneOutput#A4"}));
  EXPECT_EQ(reached, (std::set<std::string>{"EnvelopeSizeType#U1"}));
  // The sets hold what their members number: 111 rows, 22 and one more, 25 and four more.
  EXPECT_EQ(constraintrows::RowSet("Morvane").size(), 111u);
  EXPECT_EQ(constraintrows::RowSet("MorvaneHalftone").size(), 23u);
  EXPECT_EQ(constraintrows::RowSet("MorvaneOutput").size(), 29u);
}

// Each of the three members reads the product id, then the model name, once on entry.
TEST(MorvaneConstraintSet, EachMemberReadsTheIdThenTheModelOnce) {
  Sequence const pair = {"id\tQKBP", "model\tTalmo Model 07"};
  EXPECT_EQ(Populate(u"QKBP", u"Talmo Model 07").queries, Concat({pair, pair, pair}));
}

}  // namespace
