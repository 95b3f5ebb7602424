// Driver-state results over the in-memory first-generation host: the AND/OR folds, list
// selections, reasons and ranks, message texts, the settings a result names, and the factories.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Constraint.h"
#include "Dimension.h"
#include "DimensionValue.h"
#include "FeatureSelection.h"
#include "FeatureSelectionCombination.h"
#include "FeatureSelectionRelation.h"
#include "FeatureFactory.h"
#include "FirstGenTestHost.h"
#include "StringValue.h"

using namespace first_gen_test;
using namespace driver_state;

namespace {

/// A child that answers scripted states and a priority, and counts its questions.
class ScriptedResult : public DriverStateResult {
 public:
  ScriptedResult(LONG positive, LONG negative, LONG priority = 0, std::vector<std::string>* asked = nullptr,
                 std::string name = {})
      : m_positive(positive), m_negative(negative), m_priority(priority), m_asked(asked), m_name(std::move(name)) {}
  std::unique_ptr<IDriverStateResult> Clone() const override { return std::make_unique<ScriptedResult>(*this); }
  void AddDriverStateResult(std::unique_ptr<IDriverStateResult>&) override {}
  bool IsFeatureRelation() const override { return false; }
  void ReservedOperation() override {}
  bool AttemptToRectify(SettingIdWithContext const&, ConstraintEngine&, bool, RectificationReasonMap&, Constraint&,
                        bool) override {
    if (m_asked != nullptr) m_asked->push_back("rectify " + m_name);
    return rectifies;
  }
  void CollectAffectedSettings(std::vector<SettingIdWithContext const*>&) override {}
  LONG GetPriority(ConstraintEngine&, bool, SettingIdWithContext const&) override { return m_priority; }
  LONG EvaluatePositive(ConstraintEngine&, SettingIdWithContext const&, RectificationReasonMap& reasons) override {
    if (m_asked != nullptr) m_asked->push_back("positive " + m_name);
    reasons.emplace(m_priority, RectificationReason{this, {}, true, {}});
    return m_positive;
  }
  LONG EvaluateNegative(ConstraintEngine&, SettingIdWithContext const&, RectificationReasonMap& reasons) override {
    if (m_asked != nullptr) m_asked->push_back("negative " + m_name);
    reasons.emplace(m_priority, RectificationReason{this, {}, false, {}});
    return m_negative;
  }
  bool rectifies = false;

 private:
  LONG m_positive, m_negative, m_priority;
  std::vector<std::string>* m_asked;
  std::string m_name;
};

std::unique_ptr<IDriverStateResult> Combine(IDriverStateResult::OperatorLogicalEnum op,
                                            std::vector<std::unique_ptr<IDriverStateResult>> children) {
  std::unique_ptr<IDriverStateResult> none;
  auto combination = std::make_unique<FeatureSelectionCombination>(none, none, op);
  for (auto& child : children) combination->AddDriverStateResult(child);
  return combination;
}

std::unique_ptr<FeatureSelection> Selection(FeatureIdWithContext const& setting, std::unique_ptr<AttributeValue> value,
                                            IDriverStateResult::OperatorComparisonEnum comparison =
                                                IDriverStateResult::OPERATOR_EQUAL,
                                            std::unique_ptr<AttributeValue> except = nullptr) {
  return std::make_unique<FeatureSelection>(setting, std::move(value), comparison, CXString(), nullptr,
                                            std::move(except), 0);
}

/// A constraint that only lends itself to rectifications.
class IdleConstraint : public Constraint {
 public:
  explicit IdleConstraint(bool unidirectional = false)
      : Constraint(CXString(), false, false, false, 0, {}, false, false, false,
                   ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE),
        m_bUnidirectional(unidirectional) {}
  std::vector<SettingIdWithContext const*> GetParticipatingSettings(LONG) override { return {}; }
  bool Evaluate(SettingIdWithContext const&, ConstraintEngine&, bool, LONG, bool) override { return true; }
  bool IsUnidirectional() const override { return m_bUnidirectional; }

 private:
  bool m_bUnidirectional;
};

}  // namespace

// The folds: AND asks in child order and stops at a false child; OR asks by priority and stops at
// a true one; 3 counts as the neutral answer, 4 taints the rest; the reasons are kept only when
// the answer is true.
TEST(DriverStateResultCombination, FoldsOfAndAndOr) {
  using IDR = IDriverStateResult;
  struct Case {
    IDR::OperatorLogicalEnum op;
    bool positive;
    std::vector<LONG> states;
    LONG expected;
    std::size_t asked;
  };
  Case const cases[] = {
      {IDR::LOGICAL_AND, true, {2, 3, 2}, kTrue, 3},
      {IDR::LOGICAL_AND, true, {2, 4, 1}, kFalse, 3},
      {IDR::LOGICAL_AND, true, {1, 4, 2}, kFalse, 1},  // the first false child ends it
      {IDR::LOGICAL_AND, true, {2, 4, 2}, kUndetermined, 3},
      {IDR::LOGICAL_AND, true, {}, kTrue, 0},
      {IDR::LOGICAL_OR, true, {1, 3}, kFalse, 2},
      {IDR::LOGICAL_OR, true, {4, 2}, kTrue, 2},
      {IDR::LOGICAL_OR, true, {4, 1}, kUndetermined, 2},
      {IDR::LOGICAL_OR, true, {}, kFalse, 0},
      {IDR::LOGICAL_AND, false, {1, 2, 1}, kTrue, 2},
      {IDR::LOGICAL_AND, false, {1, 1}, kFalse, 2},
      {IDR::LOGICAL_AND, false, {}, kFalse, 0},
      {IDR::LOGICAL_OR, false, {2, 1, 2}, kFalse, 2},
      {IDR::LOGICAL_OR, false, {2, 4}, kUndetermined, 2},
      {IDR::LOGICAL_OR, false, {}, kTrue, 0},
      {static_cast<IDR::OperatorLogicalEnum>(3), true, {2}, kUndetermined, 0},
  };
  for (Case const& c : cases) {
    FirstGenWorld world;
    std::vector<std::string> asked;
    std::vector<std::unique_ptr<IDriverStateResult>> children;
    for (LONG state : c.states) children.push_back(std::make_unique<ScriptedResult>(state, state, 0, &asked, "x"));
    auto combination = Combine(c.op, std::move(children));
    auto& typed = static_cast<DriverStateResult&>(*combination);
    RectificationReasonMap reasons;
    LONG const state = c.positive ? typed.EvaluatePositive(world.engine, world.media, reasons)
                                  : typed.EvaluateNegative(world.engine, world.media, reasons);
    SCOPED_TRACE(testing::Message() << "op " << c.op << (c.positive ? " positive" : " negative") << " case of "
                                    << c.states.size());
    EXPECT_EQ(state, c.expected);
    EXPECT_EQ(asked.size(), c.asked);
    EXPECT_EQ(reasons.size(), state == kTrue ? c.asked : 0u);
  }
}

// OR asks its children lowest priority first; made true with none true it tries the highest
// priority first, and with two already true it changes nothing.
TEST(DriverStateResultCombination, OrderOfAskingAndRectifying) {
  FirstGenWorld world;
  IdleConstraint constraint;
  std::vector<std::string> asked;
  std::vector<std::unique_ptr<IDriverStateResult>> children;
  children.push_back(std::make_unique<ScriptedResult>(kFalse, kTrue, 30, &asked, "high"));
  children.push_back(std::make_unique<ScriptedResult>(kFalse, kTrue, 10, &asked, "low"));
  auto combination = Combine(IDriverStateResult::LOGICAL_OR, std::move(children));
  auto& typed = static_cast<DriverStateResult&>(*combination);
  RectificationReasonMap reasons;
  typed.EvaluatePositive(world.engine, world.media, reasons);
  EXPECT_EQ(asked, (std::vector<std::string>{"positive low", "positive high"}));
  asked.clear();
  EXPECT_FALSE(typed.AttemptToRectify(world.media, world.engine, true, reasons, constraint, false));
  EXPECT_EQ(asked, (std::vector<std::string>{"positive high", "negative high", "positive low", "negative low",
                                             "rectify high", "rectify low"}));
  EXPECT_EQ(typed.GetPriority(world.engine, true, world.media), 10);  // OR made true: the smallest

  std::vector<std::unique_ptr<IDriverStateResult>> both;
  both.push_back(std::make_unique<ScriptedResult>(kTrue, kFalse, 30, &asked, "a"));
  both.push_back(std::make_unique<ScriptedResult>(kTrue, kFalse, 10, &asked, "b"));
  auto satisfied = Combine(IDriverStateResult::LOGICAL_OR, std::move(both));
  asked.clear();
  EXPECT_TRUE(static_cast<DriverStateResult&>(*satisfied).AttemptToRectify(world.media, world.engine, true, reasons,
                                                                           constraint, false));
  EXPECT_EQ(asked, (std::vector<std::string>{"positive a", "positive b"}));
}

// A selection that holds records one reason under its setting's processing rank; its negative
// records nothing; an except value makes any other value hold.
TEST(DriverStateResultSelection, ReasonsRanksAndExceptValue) {
  FirstGenWorld world;
  auto selection = Selection(world.media, Opt(kA));
  RectificationReasonMap reasons;
  EXPECT_EQ(selection->EvaluatePositive(world.engine, world.alt, reasons), kTrue);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons.begin()->first, 2);  // media holds the first order number
  EXPECT_TRUE(reasons.begin()->second.mustHold);
  EXPECT_TRUE(reasons.begin()->second.settings.at(0).IsEqual(world.media));
  RectificationReasonMap none;
  EXPECT_EQ(selection->EvaluateNegative(world.engine, world.alt, none), kFalse);
  EXPECT_TRUE(none.empty());

  world.host->Set(world.media, Opt(kC));
  auto except = Selection(world.media, Opt(kB), IDriverStateResult::OPERATOR_EQUAL, Opt(kA));
  EXPECT_EQ(except->EvaluateCurrentState(world.engine, world.alt), kTrue);
  world.host->Set(world.media, Opt(kA));
  EXPECT_EQ(except->EvaluateCurrentState(world.engine, world.alt), kFalse);

  // A setting the host does not find evaluates against unspecified and records the job.
  world.host->untranslatable.insert(world.type);
  auto missing = Selection(world.type, Opt(kNone));
  RectificationReasonMap job;
  EXPECT_EQ(missing->EvaluatePositive(world.engine, world.alt, job), kTrue);
  ASSERT_EQ(job.size(), 1u);
  EXPECT_EQ(job.begin()->first, 0);
  EXPECT_TRUE(job.begin()->second.settings.at(0).IsFeatJob());

  // Outside the restrictions: not applicable, and rectifying succeeds without a try.
  world.host->SetFeatureRestrictions({world.alt});
  IdleConstraint constraint;
  EXPECT_EQ(selection->EvaluatePositive(world.engine, world.alt, reasons), kNotApplicable);
  EXPECT_TRUE(selection->AttemptToRectify(world.alt, world.engine, false, reasons, constraint, false));
  EXPECT_TRUE(world.host->Lines("try").empty());
}

// A list selection holds when every item satisfies it; its negative when no item does; a list
// without items is undetermined both ways.
TEST(DriverStateResultSelection, ListOfValuesItemByItem) {
  struct Case {
    std::vector<LONG> items;
    LONG positive;
    LONG negative;
  };
  Case const cases[] = {
      {{kA, kA, kA}, kTrue, kFalse},
      {{kA, kA, kB}, kFalse, kFalse},
      {{kB, kC}, kFalse, kTrue},
      {{}, kUndetermined, kUndetermined},
  };
  for (Case const& c : cases) {
    FirstGenWorld world;
    world.host->listCounts[world.items] = static_cast<LONG>(c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      FeatureIdWithContext item(world.items);
      item.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(i)));
      world.host->Set(item, Opt(c.items[i]));
    }
    auto selection = Selection(world.items, Opt(kA));
    RectificationReasonMap positive, negative;
    EXPECT_EQ(selection->EvaluatePositive(world.engine, world.media, positive), c.positive);
    EXPECT_EQ(selection->EvaluateNegative(world.engine, world.media, negative), c.negative);
    EXPECT_EQ(positive.size(), c.positive == kTrue ? c.items.size() : 0u);
    EXPECT_EQ(negative.size(), c.negative == kTrue ? c.items.size() : 0u);
  }
}

// Made false, a selection of media = A on a media set to A tries values other than A, the
// default (unspecified) first; a one-way constraint leaves a user's choice alone.
TEST(DriverStateResultSelection, RectifyingTowardsFalseAndUserChoices) {
  FirstGenWorld world;
  IdleConstraint constraint;
  auto selection = Selection(world.media, Opt(kA));
  RectificationReasonMap reasons;
  EXPECT_TRUE(selection->AttemptToRectify(world.alt, world.engine, false, reasons, constraint, false));
  EXPECT_EQ(world.host->Lines("try"), (std::vector<std::string>{"try 6 5001"}));

  FirstGenWorld user;
  IdleConstraint oneWay(true);
  user.engine.NoteFeatureChange(user.media, true);
  auto chosen = Selection(user.media, Opt(kB));
  EXPECT_TRUE(chosen->AttemptToRectify(user.alt, user.engine, true, reasons, oneWay, false));
  EXPECT_TRUE(user.host->Lines("try").empty());
}

// The sentences: setting, wording, value; a passcode's value never shows; a reason that must not
// hold says so first; a negative relation joins two wordings.
TEST(DriverStateResultMessages, SentencesAndHiddenSecrets) {
  FirstGenWorld world;
  auto selection = Selection(world.media, Opt(kB));
  OptionValue const b{ValueId(V(kB))};
  CXString const expected = GetSettingDisplayString(world.media) + CXString(u" is set to ") + b.GetDumpDisplayString(true);
  EXPECT_EQ(Utf8(selection->GetMessageText()), Utf8(expected));

  FeatureIdWithContext const passcode = Path({kPasscode});
  FeatureSelection secret(passcode, std::make_unique<StringValue>(CXString(u"s3cret-4711")),
                          IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr, nullptr, 0);
  std::string const text = Utf8(secret.GetMessageText());
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  EXPECT_NE(text.find("(hidden)"), std::string::npos);
  RectificationReason const mustNot{&secret, {}, false, {passcode}};
  std::string const reasonText = Utf8(mustNot.GetMessageText());
  EXPECT_EQ(reasonText.rfind("The following is not true:\n", 0), 0u);
  EXPECT_EQ(reasonText.find("s3cret"), std::string::npos);

  FeatureSelectionRelation relation(world.copies, world.media, IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr,
                                    0, FeatureSelectionRelation::RELATION_NEGATIVE);
  EXPECT_EQ(Utf8(relation.GetMessageText()),
            Utf8(GetSettingDisplayString(world.copies) + u" is set to " + u" negative of " +
                 GetSettingDisplayString(world.media)));
  auto clone = relation.Clone();
  EXPECT_EQ(static_cast<FeatureSelectionRelation&>(*clone).GetValueRelation(),
            FeatureSelectionRelation::RELATION_NEGATIVE);
  EXPECT_EQ(Utf8(FeatureSelectionBase::GetComparisonWording(7)), "");
}

// A relation holds when the first value satisfies the comparison against the second; its reason
// names both settings.
TEST(DriverStateResultRelation, CurrentStateAndReasons) {
  FirstGenWorld world;
  FeatureSelectionRelation relation(world.media, world.alt, IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr, 0,
                                    FeatureSelectionRelation::RELATION_SAME);
  RectificationReasonMap reasons;
  EXPECT_EQ(relation.EvaluatePositive(world.engine, world.type, reasons), kTrue);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons.begin()->second.settings.size(), 2u);
  EXPECT_EQ(reasons.begin()->first, 3);  // the larger rank of media (2) and media-alt (3)
  world.host->Set(world.alt, Opt(kB));
  RectificationReasonMap negative;
  EXPECT_EQ(relation.EvaluateNegative(world.engine, world.type, negative), kTrue);
  EXPECT_FALSE(negative.begin()->second.mustHold);
  EXPECT_TRUE(relation.InvolvesSetting(world.alt));
  EXPECT_FALSE(relation.InvolvesSetting(world.type));

  // Made true on a change of media: media-alt, the lower-ranked feature, takes media's value.
  IdleConstraint constraint;
  EXPECT_TRUE(relation.AttemptToRectify(world.media, world.engine, true, reasons, constraint, false));
  EXPECT_EQ(world.host->Lines("try"), (std::vector<std::string>{"try 7 6001"}));
  EXPECT_EQ(Text(world.host->Value(world.alt)), "6001");
}

// On a list of collections the selection's element setting and the base's are one path: it is
// built once and every pointer the result hands out stays valid (ASan reads them all).
TEST(DriverStateResultSettings, ListOfCollectionsElementIsBuiltOnce) {
  FirstGenWorld world;
  FeatureIdWithContext const covers = Path({kCovers});
  ASSERT_EQ(F(kCovers).GetSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  ASSERT_EQ(F(kCovers).GetUniqueSyntax(), AttributeValue::AVTE_LISTOFVALUES);
  auto selection = Selection(covers, Opt(kA));
  std::vector<SettingIdWithContext const*> first;
  selection->CollectAffectedSettings(first);
  std::vector<SettingIdWithContext const*> second;
  selection->CollectAffectedSettings(second);
  FeatureIdWithContext element(covers);
  element.PushSetting(F(FeatureId::kWildcardFeature));
  std::size_t elements = 0;
  for (auto const* list : {&first, &second}) {
    ASSERT_EQ(list->size(), 2u);
    for (SettingIdWithContext const* setting : *list) {
      if (setting->IsEqual(element)) {
        ++elements;
      } else {
        EXPECT_TRUE(setting->IsEqual(covers));
      }
    }
  }
  EXPECT_EQ(elements, 2u);
  EXPECT_EQ(first, second);  // the same storage both times

  // A combination names every child's settings in order.
  std::unique_ptr<IDriverStateResult> a = Selection(world.media, Opt(kA));
  std::unique_ptr<IDriverStateResult> b = Selection(world.alt, Opt(kB));
  FeatureSelectionCombination both(a, b, IDriverStateResult::LOGICAL_AND);
  std::vector<SettingIdWithContext const*> named;
  both.CollectAffectedSettings(named);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_TRUE(named[0]->IsEqual(world.media));
  EXPECT_TRUE(named[1]->IsEqual(world.alt));
  EXPECT_FALSE(a);  // taken over
}

// Each factory builds its result at the feature's root path (or the path given).
TEST(DriverStateResultFactories, EachFactoryGivesItsResult) {
  FirstGenModel model;
  using IDR = IDriverStateResult;
  FeatureIdWithContext const media = Path({kMedia});
  ValueId const a(V(kA)), b(V(kB)), c(V(kC));
  struct Case {
    std::unique_ptr<IDR> result;
    std::string value;
    bool preferred;
    bool except;
  };
  std::vector<Case> cases;
  cases.push_back({IDR::CreateFeatureSelection(F(kMedia), a, IDR::OPERATOR_EQUAL), "6001", false, false});
  cases.push_back({IDR::CreateFeatureSelection(media, a, IDR::OPERATOR_EQUAL, &b, &c), "6001", true, true});
  cases.push_back({IDR::CreateFeatureSelection(F(kMedia), 42, IDR::OPERATOR_LESS), "42", false, false});
  cases.push_back({IDR::CreateFeatureSelection(F(kMedia), true, IDR::OPERATOR_EQUAL), "true", false, false});
  cases.push_back({IDR::CreateFeatureSelection(F(kMedia), CXString(u"text"), IDR::OPERATOR_EQUAL), "text", false,
                   false});
  cases.push_back({IDR::CreateFeatureSelection(F(kMedia), Dimension(Number(3), Dimension::ThousandthsOfMMs),
                                               IDR::OPERATOR_EQUAL),
                   "", false, false});
  cases.push_back({IDR::CreateFeatureUnspecifiedSelection(F(kMedia), IDR::OPERATOR_NOT_EQUAL), "5001", false, false});
  for (Case const& c : cases) {
    auto const* selection = dynamic_cast<FeatureSelection const*>(c.result.get());
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(selection->GetSetting().IsEqual(FeatureFactory(static_cast<DataModelIds::tagFeatureEnum>(kMedia))));
    if (!c.value.empty()) {
      EXPECT_EQ(Text(&selection->GetValue()), c.value);
    }
    EXPECT_EQ(selection->GetPreferredAlternateValue() != nullptr, c.preferred);
    EXPECT_EQ(selection->GetExceptValue() != nullptr, c.except);
    EXPECT_EQ(selection->GetMessageTextId(), 0u);
  }
  auto relation = IDR::CreateFeatureSelectionRelation(F(kMedia), F(kAlt), IDR::OPERATOR_EQUAL);
  auto const* typed = dynamic_cast<FeatureSelectionRelation const*>(relation.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_TRUE(typed->GetOtherSetting().IsEqual(Path({kAlt})));
  EXPECT_EQ(typed->GetValueRelation(), FeatureSelectionRelation::RELATION_SAME);

  auto combined = IDR::CreateFeatureSelectionCombination(IDR::CreateFeatureSelection(F(kMedia), a, IDR::OPERATOR_EQUAL),
                                                         std::move(relation), IDR::LOGICAL_OR);
  auto const* combination = dynamic_cast<FeatureSelectionCombination const*>(combined.get());
  ASSERT_NE(combination, nullptr);
  EXPECT_EQ(combination->GetChildCount(), 2u);
  EXPECT_EQ(combination->GetLogicalOperator(), IDR::LOGICAL_OR);
  // One empty argument: an empty result; the other is released (ASan would see a leak).
  EXPECT_EQ(IDR::CreateFeatureSelectionCombination(IDR::CreateFeatureSelection(F(kMedia), a, IDR::OPERATOR_EQUAL),
                                                   nullptr, IDR::LOGICAL_AND),
            nullptr);
  EXPECT_TRUE(IDR::Validate(media));
}
