// The constraint sets the common set and the families call, over real product data: which rows
// each device gets from the job-ticket, XPS-driver and envelope members (the product
// information's level, the controller family and the product id), every row of the three sets
// reached over that table, and what the members read and fetch while they build.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintRows.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "Number.h"

namespace {

using namespace devicemodel;
using Access = DeviceInterfaceTestAccess;
using Labels = std::vector<std::string>;
using recording_integrator::RecordingConstraintsIntegrator;

constexpr LONG kEnvelopeSize = 6441;  // na-number-10-envelope

/// "set#first" ... "set#last", numbered labels.
Labels Range(std::string const& set, int first, int last) {
  Labels labels;
  for (int label = first; label <= last; ++label) labels.push_back(set + "#" + std::to_string(label));
  return labels;
}
Labels operator+(Labels a, Labels const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Labels Zvtk() { return Range("CommonZVTK", 1, 38); }
Labels Xps(int first, int last) { return Range("XpsDriver", first, last); }

/// A device as its product data describes it: the mapping's family letter, product id and
/// "ZVTK_SUPPORT" (absent when empty); or no product data at all.
struct Product {
  std::string family;
  std::u16string id = u"QFIX";
  std::optional<std::string> zvtk;
  bool present = true;
};

/// Runs one member on a device interface of `product` while a data model with an envelope and
/// two sheet sizes populates; answers the labels it handed over, in order.
class MemberRun {
 public:
  MemberRun(Product const& product, Access::RowSetMember member) {
    media_tests::Device media;
    media.sizes = {media_tests::kLetter, media_tests::kA4, kEnvelopeSize};
    media.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      Access::BeginIntegration(*m_device, integrator);
      RecordingConstraintsIntegrator recording;
      (m_device.get()->*member)(recording);
      for (auto const& definition : recording.definitions)
        labels.push_back(tlm::platform::Utf16ToUtf8(
            static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())));
    };
    media_tests::MediaModel model(media);  // its system root holds the printer below
    std::string mapping = "Model: Fixture Model\nFAMPATH: " + tlm::platform::Utf16ToUtf8(product.id) + "\n";
    if (!product.family.empty()) mapping += "CONTROLLERFAMILY: " + product.family + "\n";
    if (product.zvtk) mapping += "ZVTK_SUPPORT: " + *product.zvtk + "\n";
    FixturePrinter printer(mapping, u"pclxl");
    std::unique_ptr<ProductData> data;
    if (product.present)
      data = std::make_unique<ProductData>(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME,
                                           CXString());
    m_device = std::make_unique<DeviceInterface>(printer.Name().c_str(), u"", printer.Handle(),
                                                 DeviceInterface::BIDI_NONE, 0, data.get(), nullptr, u"", u"");
    model.Populate();
    m_device.reset();
  }
  Labels labels;

 private:
  std::unique_ptr<DeviceInterface> m_device;
};

/// The decimal point of the thread's language library, set for a test and put back after it.
class DecimalPoint {
 public:
  explicit DecimalPoint(char16_t const* point) : m_saved(Number::m_scsDecimalPoint) {
    Number::m_scsDecimalPoint = CXString(point);
  }
  ~DecimalPoint() { Number::m_scsDecimalPoint = m_saved; }

 private:
  CXString m_saved;
};

struct Case {
  char const* name;
  Access::RowSetMember (*member)();
  Product product;
  Labels expected;
};

std::vector<Case> const& DeviceTable() {
  static std::vector<Case> const cases = {
      // The job-ticket rules: all 38 from level 0.9 on, none below, whatever the family.
      {"ZVTK absent", &Access::Zvtk, {"Y"}, {}},
      {"ZVTK blank", &Access::Zvtk, {"Y", u"QFIX", ""}, {}},
      {"ZVTK no number", &Access::Zvtk, {"Y", u"QFIX", "abc"}, {}},
      {"ZVTK 0.89", &Access::Zvtk, {"Y", u"QFIX", "0.89"}, {}},
      {"ZVTK 0.9, the bound", &Access::Zvtk, {"Y", u"QFIX", "0.9"}, Zvtk()},
      {"ZVTK 0,9", &Access::Zvtk, {"Y", u"QFIX", "0,9"}, Zvtk()},
      {"ZVTK 1", &Access::Zvtk, {"G", u"QFIX", "1"}, Zvtk()},
      {"ZVTK 2.0", &Access::Zvtk, {"", u"QFIX", "2.0"}, Zvtk()},
      {"ZVTK a format text", &Access::Zvtk, {"Y", u"QFIX", "%s%n%x"}, {}},
      {"ZVTK without product data", &Access::Zvtk, {"Y", u"QFIX", "1", false}, {}},
      // The XPS driver's rules by family and id: 0, 17, 48, 49, 49, 50 rows.
      {"XPS Morvane", &Access::Xps, {"D", u"QKAA"}, {}},
      {"XPS Sorvik, another id", &Access::Xps, {"Y", u"QKBD"}, Xps(36, 52)},
      {"XPS Sorvik, an id in lower case", &Access::Xps, {"Y", u"qkaa"}, Xps(36, 52)},
      {"XPS Pendra", &Access::Xps, {"M"}, Xps(3, 22) + Xps(25, 52)},
      {"XPS no family", &Access::Xps, {""}, Xps(3, 22) + Xps(25, 52)},
      {"XPS without product data", &Access::Xps, {"Y", u"QKAA", std::nullopt, false}, Xps(3, 22) + Xps(25, 52)},
      {"XPS Olvarin", &Access::Xps, {"G"}, Xps(1, 1) + Xps(3, 22) + Xps(25, 52)},
      {"XPS Cavrel", &Access::Xps, {"E"}, Xps(2, 22) + Xps(25, 52)},
      {"XPS Sorvik QKAA", &Access::Xps, {"Y", u"QKAA"}, Xps(3, 52)},
      {"XPS Sorvik QKAV", &Access::Xps, {"Y", u"QKAV"}, Xps(3, 52)},
      {"XPS Sorvik QKAT", &Access::Xps, {"Y", u"QKAT"}, Xps(3, 52)},
      // The bidirectional envelope rule: exactly one row, by family 8433 and the ids.
      {"envelope Olvarin QKBC", &Access::EnvelopeBidirectional, {"G", u"QKBC"}, {"EnvelopeSizeType#B1"}},
      {"envelope Olvarin QKBG", &Access::EnvelopeBidirectional, {"G", u"QKBG"}, {"EnvelopeSizeType#B3"}},
      {"envelope Olvarin QKBF", &Access::EnvelopeBidirectional, {"G", u"QKBF"}, {"EnvelopeSizeType#B3"}},
      {"envelope Olvarin QKBB", &Access::EnvelopeBidirectional, {"G", u"QKBB"}, {"EnvelopeSizeType#B3"}},
      {"envelope Olvarin, another id", &Access::EnvelopeBidirectional, {"G", u"QKBD"}, {"EnvelopeSizeType#B2"}},
      {"envelope Olvarin, qkbc", &Access::EnvelopeBidirectional, {"G", u"qkbc"}, {"EnvelopeSizeType#B2"}},
      {"envelope Olvarin, Z105", &Access::EnvelopeBidirectional, {"G", u"Z105"}, {"EnvelopeSizeType#B2"}},
      {"envelope Cavrel Z105", &Access::EnvelopeBidirectional, {"E", u"Z105"}, {"EnvelopeSizeType#B4"}},
      {"envelope Cavrel, z105", &Access::EnvelopeBidirectional, {"E", u"z105"}, {"EnvelopeSizeType#B5"}},
      {"envelope Cavrel, another id", &Access::EnvelopeBidirectional, {"E", u"QKAE"}, {"EnvelopeSizeType#B5"}},
      {"envelope Cavrel, QKBC", &Access::EnvelopeBidirectional, {"E", u"QKBC"}, {"EnvelopeSizeType#B5"}},
      // The usability rule: U1, whoever calls it (Cavrel's QKAF, Sorvik, Morvane).
      {"usability Cavrel QKAF", &Access::EnvelopeUnidirectional, {"E", u"QKAF"}, {"EnvelopeSizeType#U1"}},
      {"usability Sorvik", &Access::EnvelopeUnidirectional, {"Y", u"QKAV"}, {"EnvelopeSizeType#U1"}},
      {"usability Morvane", &Access::EnvelopeUnidirectional, {"D", u"QKBP"}, {"EnvelopeSizeType#U1"}},
  };
  return cases;
}

TEST(CommonCalledConstraints, EachDeviceGetsTheRowsOfItsFamilyIdAndLevel) {
  for (Case const& c : DeviceTable()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemberRun(c.product, c.member()).labels, c.expected);
  }
}

// The level reads the same whichever decimal point the printer's language library gives: the
// language's own first, then a full stop or a comma.
TEST(CommonCalledConstraints, TheLevelReadsTheSameInEveryLanguage) {
  struct Level {
    std::optional<std::string> text;
    bool rows;
  } const levels[] = {{std::nullopt, false}, {"", false},   {"abc", false}, {"0.89", false},
                      {"0.9", true},         {"0,9", true}, {"1", true},    {"2.0", true}};
  for (char16_t const* point : {u".", u","}) {
    DecimalPoint const language(point);
    for (Level const& level : levels) {
      SCOPED_TRACE(std::string(point == std::u16string(u".") ? "English " : "German ") + level.text.value_or("absent"));
      EXPECT_EQ(MemberRun({"Y", u"QFIX", level.text}, Access::Zvtk()).labels, level.rows ? Zvtk() : Labels());
    }
  }
}

// Over the table, every label of the three sets is handed over by some device.
TEST(CommonCalledConstraints, TheTableReachesEveryRowOfTheThreeSets) {
  std::set<std::string> reached, labels;
  for (Case const& c : DeviceTable()) reached.insert(c.expected.begin(), c.expected.end());
  for (char const* set : {"CommonZVTK", "XpsDriver", "EnvelopeSizeType"})
    for (constraintrows::RowRecord const& row : constraintrows::RowSet(set))
      labels.insert(std::string(set) + "#" + row.label);
  EXPECT_EQ(labels.size(), 38u + 52u + 6u);
  EXPECT_EQ(reached, labels);
}

}  // namespace
