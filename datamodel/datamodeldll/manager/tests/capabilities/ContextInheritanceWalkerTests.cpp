// The context inheritance walker: its candidates for one to five components checked against an
// independent generator of the rule (walker_candidates.py), and the edges of the walk.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CapabilityFixture.h"
#include "CapabilityId.h"
#include "CapabilityIdWithContext.h"
#include "ContextInheritanceWalker.h"
#include "FeatureIdWithContext.h"

namespace {

using namespace caps_fixture;

/// One element of a start path: a feature with item ids, or a capability of a feature.
struct Element {
  LONG feature;
  std::vector<std::uint32_t> items = {};
  DataModelIds::CapabilityTypeEnum capability = DataModelIds::CAPTYPE_ANY;
};

std::string Name(LONG feature) { return Utf8(Feat(feature).GetUniqueName()); }

/// The element as the generator reads it: its text and what kind of level it is. A capability's
/// context has its item ids set to 0.
std::string Token(Element const& e, bool zeroItems) {
  std::string text = Name(e.feature);
  if (e.capability != DataModelIds::CAPTYPE_ANY) return text + ":" + std::to_string(e.capability) + "=cap";
  for (std::uint32_t item : e.items) text += "[" + std::to_string(zeroItems ? 0 : item) + "]";
  FeatureId feature = Feat(e.feature);
  if (feature.IsCpssContextFeature())
    return text + "=x<" + Utf8(feature.TryToGetParentFeatureCorrespondingToThisContextFeature()->GetUniqueName());
  if (feature.IsContextParentFeature()) {
    std::unique_ptr<FeatureId> companion = feature.TryToGetCorrespondingContextFeature();
    return text + (companion ? "=c>" + Utf8(companion->GetUniqueName()) : "=c");
  }
  return text + (feature.GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES ? "=l" : "=n");
}

std::unique_ptr<SettingIdWithContext> StartPath(std::vector<Element> const& elements) {
  FeatureIdWithContext context;
  for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
    context.PushFeature(Feat(elements[i].feature));
    for (std::uint32_t item : elements[i].items) context.PushListOfValuesItemId(ListOfValuesItemId(item));
  }
  Element const& leaf = elements.back();
  if (leaf.capability != DataModelIds::CAPTYPE_ANY)
    return std::make_unique<CapabilityIdWithContext>(context, CapabilityId(static_cast<DataModelIds::tagFeatureEnum>(leaf.feature), leaf.capability));
  auto path = std::make_unique<FeatureIdWithContext>(context);
  path->PushFeature(Feat(leaf.feature));
  for (std::uint32_t item : leaf.items) path->PushListOfValuesItemId(ListOfValuesItemId(item));
  return path;
}

/// A candidate in the generator's notation.
std::string Render(SettingIdWithContext const& path) {
  std::string text;
  SettingIdWithContextIterator it = path.GetIterator();
  while (it.MoreAttributeIds()) {
    AttributeId const& id = it.GetNext();
    switch (id.GetAttributeIdType()) {
      case AttributeId::AIE_LISTOFVALUESITEMID:
        text += "[" + std::to_string(static_cast<ListOfValuesItemId const&>(id).GetItemIndex()) + "]";
        break;
      case AttributeId::AIE_CAPABILITYID: {
        CapabilityId const& capability = static_cast<CapabilityId const&>(id);
        text += (text.empty() ? "" : "/") + Name(capability.GetFeatureId().GetFeatureEnum()) + ":" +
                std::to_string(capability.GetCapabilityTypeEnum());
        break;
      }
      default:
        text += (text.empty() ? "" : "/") + Name(static_cast<FeatureId const&>(id).GetFeatureEnum());
    }
  }
  return text.empty() ? "-" : text;
}

std::vector<std::string> Walk(SettingIdWithContext const& start, bool reachRoot) {
  std::vector<std::string> candidates;
  ContextInheritanceWalker walker(start, reachRoot);
  while (walker.HasNext() && candidates.size() < 1000) candidates.push_back(Render(*walker.Next().Get()));
  return candidates;
}

struct Case {
  bool reachRoot;
  std::vector<Element> elements;
};

/// Runs the generator over every case; one list of candidates per case.
std::vector<std::vector<std::string>> Generate(std::vector<Case> const& cases) {
  std::ostringstream in;
  for (Case const& c : cases) {
    in << (c.reachRoot ? "1" : "0");
    const bool zeroItems = c.elements.back().capability != DataModelIds::CAPTYPE_ANY;
    for (Element const& e : c.elements) in << ' ' << Token(e, zeroItems);
    in << '\n';
  }
  const auto output = tlm::testing::RunTool(
      {"python3", TLM_SOURCE_DIR "/datamodel/datamodeldll/manager/tests/capabilities/walker_candidates.py"}, {},
      in.str());
  std::vector<std::vector<std::string>> expected;
  if (output) {
    std::istringstream out(*output);
    std::vector<std::string> current;
    for (std::string line; std::getline(out, line);) {
      if (line == "--") {
        expected.push_back(current);
        current.clear();
      } else {
        current.push_back(line);
      }
    }
  }
  return expected;
}

class ContextInheritanceWalkerTest : public ::testing::Test {
 protected:
  CapabilityFixture m_fixture;
};

TEST_F(ContextInheritanceWalkerTest, CandidatesForOneToFiveComponentsFollowTheRule) {
  // Five contexts: with a companion, a list item with a companion, without one, and a companion
  // standing for its context; rotated so that each kind takes every position.
  const std::vector<Element> pool = {{kFinishing}, {kCovers, {1}}, {kSheet}, {kTray}, {kBinContext}};
  const std::vector<Element> leaves = {
      {kCopies},                                   // a plain feature: ends at the root
      {kMediaCol},                                 // a collection: stops at one component without the root
      {kSheet},                                    // a context itself: part of the walked context
      {kCopies, {}, DataModelIds::CAPTYPE_INT_RANGE},  // a capability
  };
  std::vector<Case> cases;
  for (std::size_t n = 1; n <= pool.size(); ++n) {
    for (std::size_t rotation = 0; rotation < pool.size(); ++rotation) {
      for (Element const& leaf : leaves) {
        for (bool reachRoot : {true, false}) {
          Case c{reachRoot, {}};
          for (std::size_t i = 0; i < n; ++i) c.elements.push_back(pool[(rotation + i) % pool.size()]);
          c.elements.push_back(leaf);
          cases.push_back(c);
        }
      }
    }
  }
  // Levels that are no contexts: kept inside the context, dropped between it and the leaf.
  cases.push_back({true, {{kFinishing}, {kMediaCol}, {kTray}, {kMediaCol}, {kMediaType}}});
  cases.push_back({false, {{kCovers, {2}}, {kMediaCol}, {kBin}, {kMediaCol}, {kMediaType}}});
  cases.push_back({true, {{kTray}, {kPageRanges, {3}}}});

  const std::vector<std::vector<std::string>> expected = Generate(cases);
  ASSERT_EQ(expected.size(), cases.size()) << "the generator did not run";
  std::size_t total = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::unique_ptr<SettingIdWithContext> start = StartPath(cases[i].elements);
    EXPECT_EQ(Walk(*start, cases[i].reachRoot), expected[i]) << "start " << Render(*start) << ", reach root "
                                                               << cases[i].reachRoot;
    // The quick test never claims an empty walk that has candidates.
    if (ContextInheritanceWalker::HasNoCandidates(*start)) {
      EXPECT_TRUE(expected[i].empty()) << "start " << Render(*start);
    }
    total += expected[i].size();
  }
  EXPECT_GT(total, 5000u);
}

TEST_F(ContextInheritanceWalkerTest, ThreeComponentsGiveTheListsInTheirOrder) {
  // The lists [A, B, C]; [A, B]; [A, C]; [A]; [B, C]; [B]; [C]; then the leaf at the root, each
  // list unchanged and then varied from its last component, the first list only varied.
  FeatureIdWithContext start(Feat(kFinishing));
  start.PushFeature(Feat(kSheet)).PushFeature(Feat(kTray)).PushFeature(Feat(kCopies));
  const std::vector<std::string> expected = {
      "finishing/sheet/tray-context/copies", "finishing/sheet/tray/copies", "finishing-context/sheet/tray/copies",
      "finishing/sheet/copies", "finishing/sheet/copies", "finishing-context/sheet/copies",
      "finishing/tray/copies", "finishing/tray-context/copies", "finishing-context/tray/copies", "finishing/copies", "finishing-context/copies",
      "sheet/tray/copies", "sheet/tray-context/copies", "sheet/tray/copies", "sheet/copies", "sheet/copies",
      "tray/copies", "tray-context/copies", "copies"};
  EXPECT_EQ(Walk(start, true), expected);
}

TEST_F(ContextInheritanceWalkerTest, EdgesOfTheWalk) {
  struct Row {
    char const* what;
    std::vector<Element> start;
    bool reachRoot;
    std::size_t count;
    char const* last;
  };
  const Row rows[] = {
      {"a feature at the root", {{kCopies}}, true, 0, nullptr},
      {"a capability at the root", {{kCopies, {}, DataModelIds::CAPTYPE_INT_RANGE}}, false, 0, nullptr},
      {"a context at the root with the root", {{kSheet}}, true, 2, "-"},
      {"a context at the root without it", {{kSheet}}, false, 1, "sheet"},
      {"a collection leaf stops at its single context", {{kSheet}, {kMediaCol}}, false, 1, "sheet/media-col"},
      {"any other leaf still ends at the root", {{kSheet}, {kCopies}}, false, 2, "copies"},
      {"the leaf keeps its items at the root", {{kSheet}, {kPageRanges, {4}}}, true, 2, "page-ranges[4]"},
  };
  for (Row const& row : rows) {
    std::unique_ptr<SettingIdWithContext> start = StartPath(row.start);
    std::vector<std::string> candidates = Walk(*start, row.reachRoot);
    EXPECT_EQ(candidates.size(), row.count) << row.what;
    // The quick test agrees where it answers: a feature at the root has nothing to walk.
    EXPECT_EQ(ContextInheritanceWalker::HasNoCandidates(*start), row.start.size() == 1 &&
                                                                     row.start[0].capability == DataModelIds::CAPTYPE_ANY &&
                                                                     row.start[0].feature != kSheet)
        << row.what;
    if (row.last && !candidates.empty()) {
      EXPECT_EQ(candidates.back(), row.last) << row.what;
    }
  }
}

TEST_F(ContextInheritanceWalkerTest, TheJobItselfHasNothingToWalk) {
  for (bool reachRoot : {true, false}) {
    EXPECT_TRUE(Walk(FeatureIdWithContext(), reachRoot).empty()) << reachRoot;
  }
  EXPECT_TRUE(ContextInheritanceWalker::HasNoCandidates(FeatureIdWithContext()));
}

TEST_F(ContextInheritanceWalkerTest, AfterTheEndNextGivesTheStartPath) {
  FeatureIdWithContext start(Feat(kTray));
  start.PushFeature(Feat(kCopies));
  ContextInheritanceWalker walker(start, true);
  std::vector<bool> unmodified;
  while (walker.HasNext()) {
    walker.Next();
    unmodified.push_back(walker.LastCandidateWasUnmodified());
  }
  // The single list gives only its variant; the root candidate leaves the flag as it was.
  EXPECT_EQ(unmodified, (std::vector<bool>{false, false}));
  ContextInheritanceWalker::SharedPath first = walker.Next();
  ContextInheritanceWalker::SharedPath second = walker.Next();
  EXPECT_TRUE(first.Get()->IsEqual(start));
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_FALSE(walker.HasNext());
}

TEST_F(ContextInheritanceWalkerTest, AWalkStoppedAtItsSingleComponentStaysEnded) {
  // A collection leaf without the root: the walk stops after the single context; asking past
  // the end gives the start path and the walk reports no further candidate.
  FeatureIdWithContext start(Feat(kSheet));
  start.PushFeature(Feat(kMediaCol));
  ContextInheritanceWalker walker(start, false);
  ASSERT_TRUE(walker.HasNext());
  walker.Next();
  ASSERT_FALSE(walker.HasNext());
  EXPECT_TRUE(walker.Next().Get()->IsEqual(start));
  EXPECT_FALSE(walker.HasNext());
}

TEST_F(ContextInheritanceWalkerTest, PlainListsAreMarkedUnmodified) {
  FeatureIdWithContext start(Feat(kFinishing));
  start.PushFeature(Feat(kTray)).PushFeature(Feat(kCopies));
  ContextInheritanceWalker walker(start, false);
  std::vector<std::pair<std::string, bool>> seen;
  while (walker.HasNext()) {
    std::string text = Render(*walker.Next().Get());
    seen.emplace_back(text, walker.LastCandidateWasUnmodified());
  }
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("finishing/tray-context/copies"), false));
  EXPECT_EQ(seen[2], std::make_pair(std::string("finishing/copies"), true));
  EXPECT_EQ(seen[3], std::make_pair(std::string("finishing-context/copies"), false));
}

}  // namespace
