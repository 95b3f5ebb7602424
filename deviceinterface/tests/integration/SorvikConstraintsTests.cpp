// The Sorvik family set's frame over a table of devices: for each product id and driver language
// the whole sequence of rows and called sets in order, the family's own and advanced rows per id,
// the QKAT and QKAU models' rows at their places, and every row of both sets reached by some
// device of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintRows.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "../../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "SharedPtr.h"
#include "SorvikConstraints.h"
#include "tlmwin/unicode.h"

namespace {

using recording_integrator::RecordingConstraintsIntegrator;
using sorvikconstraints::Area;

/// The called sets leave one marker definition each where they are called.
class MarkerCalls : public sorvikconstraints::SorvikSetCalls {
 public:
  explicit MarkerCalls(RecordingConstraintsIntegrator& integrator) : m_integrator(integrator) {}
  void AddNewColorUIConstraints() override { Mark("colour options"); }
  void AddEnvelopeSizeTypeConstraintsUnidirectionalUsability() override { Mark("envelope"); }
  void AddQKATConstraints(Area area) override { Mark("QKAT " + Name(area)); }
  void AddQKAUConstraints(Area area) override { Mark("QKAU " + Name(area)); }

 private:
  static std::string Name(Area area) {
    switch (area) {
      case Area::InstallableOptions: return "installable";
      case Area::Tray: return "tray";
      case Area::OutputDestination: return "output";
      case Area::Finishing: return "finishing";
    }
    return "?";
  }
  void Mark(std::string const& name) {
    SharedPtr<ConstraintMkIIDefinition> marker(new ConstraintMkIIDefinition());
    marker->SetDebugOriginLocationString(CXString(tlm::platform::Utf8ToUtf16(name).c_str()));
    m_integrator.AddConstraintDefinition(marker);
  }
  RecordingConstraintsIntegrator& m_integrator;
};

/// As MarkerCalls, but the QKAT and QKAU members hand over their rows.
class ModelRowCalls : public MarkerCalls {
 public:
  ModelRowCalls(RecordingConstraintsIntegrator& integrator, DeviceRowGuards& device)
      : MarkerCalls(integrator), m_integrator(integrator), m_device(device) {}
  void AddQKATConstraints(Area area) override { sorvikconstraints::AddQKATRows(m_integrator, m_device, area); }
  void AddQKAUConstraints(Area area) override { sorvikconstraints::AddQKAURows(m_integrator, m_device, area); }

 private:
  RecordingConstraintsIntegrator& m_integrator;
  DeviceRowGuards& m_device;
};

constexpr std::uint64_t kPclXl = 0x40, kPcl5 = 0x80, kPostScript = 0x200, kXps = 0x400;

/// One device's sequence while a data model with sheet sizes populates (the size rows need its
/// media handler).
std::vector<std::string> PopulateIn(SourceDataIntegratorInterfaces& model, char16_t const* id, std::uint64_t pdl,
                                    bool modelRows = false) {
  DeviceRowFacts facts;
  facts.productUniqueId = CXString(id);
  facts.pdlBits = pdl;
  RecordingConstraintsIntegrator integrator;
  DeviceRowGuards device(nullptr, 0, &model, &model.GetCapabilitiesIntegrator(), integrator, &facts);
  MarkerCalls markers(integrator);
  ModelRowCalls rows(integrator, device);
  sorvikconstraints::AddSorvikConstraintRows(integrator, device, modelRows ? rows : markers);
  std::vector<std::string> origins;
  for (auto const& definition : integrator.definitions)
    origins.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())));
  return origins;
}

/// The whole pass of one device; with `modelRows` the QKAT and QKAU members add their rows in
/// place of markers.
std::vector<std::string> Populate(char16_t const* id, std::uint64_t pdl, bool modelRows = false) {
  std::vector<std::string> origins;
  media_tests::Device media;
  media.integrate = [&](SourceDataIntegratorInterfaces& model) { origins = PopulateIn(model, id, pdl, modelRows); };
  media_tests::MediaModel model(media);
  model.Populate();
  return origins;
}

/// The sequence a device gets, written out from the family's order: `model` is the id's model
/// ("QKAV" for QKAW too, "" for any other id), `exact` the id itself.
class Expected {
 public:
  Expected(std::string const& exact, std::uint64_t pdl) {
    bool const qkav = exact == "QKAV" || exact == "QKAW", qkaa = exact == "QKAA", qkat = exact == "QKAT",
               qkau = exact == "QKAU";
    Rows("", 1, 5);
    Rows("A", 1, 7);
    if (!qkaa) Rows("A", 8, 8);
    if (qkau) Rows("A", 9, 11);
    m_seq.push_back("colour options");
    Rows("C", 1, 3);
    Rows("", 6, 6);
    if (exact == "QKAV" || exact == "QKAW") Rows("", 7, 7);
    if (exact == "QKAV" || qkat) Rows("", 8, 9);
    Rows("", 10, 10);
    if (qkau) Rows("", 11, 11);
    m_seq.push_back("envelope");
    ModelArea(qkaa, "N", 3, qkat, qkau, "installable");
    Rows("I", 1, 4);
    if (pdl & kPcl5) Rows("R", 1, 1);
    if (pdl & kPclXl) Rows("R", 2, 2);
    if (pdl & kPostScript) Rows("R", 3, 3);
    if ((pdl & kPostScript) && qkaa) Rows("R", 4, 4);
    Rows("R", 5, 5);
    if (qkav || qkat) Rows("R", 6, 7);
    if (qkaa) Rows("R", 8, 8);
    if (qkav) Rows("T", 1, 7);
    ModelArea(qkaa, "Q", 8, qkat, qkau, "tray");
    if (qkav) Rows("O", 1, 6);
    ModelArea(qkaa, "Z", 25, qkat, qkau, "output");
    if (qkav) Rows("F", 1, 12);
    ModelArea(qkaa, "G", 7, qkat, qkau, "finishing");
    Rows("", 12, 15);
  }
  std::vector<std::string> const& Sequence() const { return m_seq; }

 private:
  void Rows(std::string const& group, int first, int last) {
    for (int label = first; label <= last; ++label) m_seq.push_back("sorvik#" + group + std::to_string(label));
  }
  void ModelArea(bool qkaa, char const* group, int count, bool qkat, bool qkau, std::string const& area) {
    if (qkaa) Rows(group, 1, count);
    if (qkat) m_seq.push_back("QKAT " + area);
    if (qkau) m_seq.push_back("QKAU " + area);
  }
  std::vector<std::string> m_seq;
};

struct Id {
  char16_t const* id;
  char const* exact;  // the id as the expected sequence reads it
};
constexpr Id kIds[] = {{u"QKAV", "QKAV"}, {u"QKAW", "QKAW"}, {u"QKAA", "QKAA"}, {u"QKAT", "QKAT"},
                       {u"QKAU", "QKAU"}, {u"QKBD", "other"}, {u"qkav", "other"}, {u"", "other"}};
constexpr std::uint64_t kPdls[] = {0, kPclXl, kPcl5, kPostScript, kXps};

TEST(SorvikConstraintSet, EachDeviceGetsTheWholeSequenceInTheFamilysOrder) {
  for (Id const& id : kIds)
    for (std::uint64_t pdl : kPdls)
      EXPECT_EQ(Populate(id.id, pdl), Expected(id.exact, pdl).Sequence()) << id.exact << " pdl " << pdl;
}

// The counts the family's own rows and its advanced rows come to by id, and the four family
// installable rows right after the model's own.
TEST(SorvikConstraintSet, OwnAndAdvancedRowsPerIdAndTheInstallableRowsAfterTheModels) {
  struct Count {
    char16_t const* id;
    std::size_t own, advanced;
  };
  for (Count const c : {Count{u"QKAV", 14, 8}, Count{u"QKAW", 12, 8}, Count{u"QKAT", 13, 8}, Count{u"QKAU", 12, 11},
                        Count{u"QKAA", 11, 7}, Count{u"QKBD", 11, 8}, Count{u"qkau", 11, 8}}) {
    std::size_t own = 0, advanced = 0;
    for (std::string const& origin : Populate(c.id, kPostScript)) {
      if (origin.rfind("sorvik#", 0) != 0) continue;
      char const first = origin[7];
      own += first >= '1' && first <= '9';
      advanced += first == 'A';
    }
    EXPECT_EQ(own, c.own) << tlm::platform::Utf16ToUtf8(c.id);
    EXPECT_EQ(advanced, c.advanced) << tlm::platform::Utf16ToUtf8(c.id);
  }
  for (auto const& [id, last] : {std::pair{u"QKAA", "sorvik#N3"}, std::pair{u"QKAT", "QKAT installable"},
                                 std::pair{u"QKAU", "QKAU installable"}, std::pair{u"QKAV", "envelope"}}) {
    std::vector<std::string> const seq = Populate(id, 0);
    auto const first = std::find(seq.begin(), seq.end(), "sorvik#I1");
    ASSERT_NE(first, seq.begin());
    EXPECT_EQ(*(first - 1), last);
  }
}

TEST(SorvikConstraintSet, EveryRowIsReachedOverTheDeviceTable) {
  std::set<std::string> reached, all;
  for (Id const& id : kIds)
    for (std::uint64_t pdl : kPdls)
      for (std::string const& origin : Populate(id.id, pdl))
        if (origin.rfind("sorvik#", 0) == 0) reached.insert(origin);
  for (constraintrows::RowRecord const& row : constraintrows::RowSet("sorvik"))
    all.insert("sorvik#" + std::string(row.label));
  EXPECT_EQ(all.size(), 109u);
  EXPECT_EQ(reached, all);
}

/// The expected sequence with the QKAT and QKAU markers replaced by their members' rows.
std::vector<std::string> WithModelRows(std::vector<std::string> const& sequence) {
  std::map<std::string, std::pair<char, int>> const groups = {
      {"QKAT installable", {'I', 2}}, {"QKAT tray", {'T', 10}}, {"QKAT output", {'O', 18}}, {"QKAT finishing", {'F', 46}},
      {"QKAU installable", {'N', 10}}, {"QKAU tray", {'U', 7}}, {"QKAU output", {'P', 18}}, {"QKAU finishing", {'G', 21}}};
  std::vector<std::string> replaced;
  for (std::string const& item : sequence) {
    auto const group = groups.find(item);
    if (group == groups.end()) {
      replaced.push_back(item);
      continue;
    }
    for (int label = 1; label <= group->second.second; ++label)
      replaced.push_back("sorvikB#" + std::string(1, group->second.first) + std::to_string(label));
  }
  return replaced;
}

// The whole Sorvik pass with the QKAT and QKAU members' rows: their installable rows before the
// family's four, their tray, output and finishing rows after the resolution rows; no other id
// gets any; and every row of their set is reached.
TEST(SorvikConstraintSet, QkatAndQkauGetTheirModelsRowsInTheFamilysOrder) {
  std::set<std::string> reached;
  for (Id const& id : kIds) {
    std::vector<std::string> const seq = Populate(id.id, kPostScript, true);
    EXPECT_EQ(seq, WithModelRows(Expected(id.exact, kPostScript).Sequence())) << id.exact;
    for (std::string const& origin : seq)
      if (origin.rfind("sorvikB#", 0) == 0) reached.insert(origin);
  }
  std::set<std::string> all;
  for (constraintrows::RowRecord const& row : constraintrows::RowSet("sorvikB"))
    all.insert("sorvikB#" + std::string(row.label));
  EXPECT_EQ(all.size(), 132u);
  EXPECT_EQ(reached, all);
}

// Through the device interface, in a data model built as every real one is (its own sources,
// the media handler among them) from product data alone: a Sorvik device that declares no media
// sizes populates, and the engine holds the family's rows, the model's rows included, in the
// family's order.
TEST(SorvikConstraintSet, TheDeviceInterfaceHandsTheSetToARealModelWithoutMediaSizes) {
  tlm::testing::TempRoot root;
  for (Id const& id : kIds) {
    std::string const product = tlm::platform::Utf16ToUtf8(id.id);
    if (product.empty()) continue;  // an empty FAMPATH names no product
    SCOPED_TRACE(product);
    devicemodel::FixturePrinter printer("Model: Fixture Model\nFAMPATH: " + product + "\nCONTROLLERFAMILY: Y\n",
                                        u"postscript");
    ProductData data(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    ASSERT_TRUE(data.IsValidated());
    ManagerFixture model;
    DeviceInterface device(printer.Name().c_str(), u"", printer.Handle(), DeviceInterface::BIDI_NONE, 0, &data, nullptr,
                           u"", u"");
    std::vector<DataSource*> sources{&device};
    ASSERT_NO_THROW(model.manager->PopulateFromSourceData(sources, true));
    // A row over a context set is one constraint per context: each origin once, where it first comes.
    std::vector<std::string> origins;
    for (ConstraintMkII* constraint : model.manager->GetConstraintEngineMkII()->GetConstraints()) {
      std::string const origin =
          tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(constraint->GetDebugOriginLocationString()));
      if (origin.rfind("sorvik", 0) == 0 && std::find(origins.begin(), origins.end(), origin) == origins.end())
        origins.push_back(origin);
    }
    std::vector<std::string> expected;
    for (std::string const& item : WithModelRows(Expected(id.exact, kPostScript).Sequence()))
      if (item.rfind("sorvik", 0) == 0) expected.push_back(item);
    EXPECT_EQ(origins, expected);
  }
}

}  // namespace
