// Context records over the test host: presence through the comparison with "unspecified",
// making a context absent or present against the constraints that hold it, a list of
// collections emptied and its item counts, the preference and disable sets, rollback and
// capability removal.
#include <gtest/gtest.h>

#include <string>

#include "ConstraintMkIIOptions.h"
#include "ContextFeatureInfo.h"
#include "EngineTestHost.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;
using namespace DataModelIds;

// The value that stands for absence: EQUAL_TO against it asks for an absent feature, NOT_EQUAL_TO
// for a present one.
SharedPtr<AttributeValue> Unspecified() { return EngineTestHost::Option(5001); }

/// A present finishing context (a collection) and a list of three covers.
class ContextRecordTest : public ::testing::Test, protected EngineOverTestHost {
 protected:
  FeatureIdWithContext const m_finishing = Path({kFinishing});
  FeatureIdWithContext const m_covers = Path({kCovers});
  // Owns the constraints on the heap, so references handed out by Constraint() stay valid when the
  // vector grows. As a member of the derived class it is destroyed before the inherited engine and
  // host.
  std::vector<std::unique_ptr<ConstraintMkII>> m_constraints;

  void SetUp() override {
    m_engine.Initialize();
    // The flags decide the kind of feature the host presents, so they are set before the first
    // Record() call for that path.
    m_host->Row(m_finishing).context = true;
    m_host->Row(m_finishing).value = 1;
    m_host->Row(m_covers).collections = true;
    m_host->Row(m_covers).value = 3;
    SharedPtr<FeatureInfo> job = Record(m_finishing).GetParentFeatureInfo();
    // The parent is looked up through the record and may be null. When there is one, its row gets
    // a value too.
    if (job.Get()) m_host->Row(job->GetFeatureIdWithContext()).value = 1;
  }
  // A reference dynamic_cast throws std::bad_cast if the record is of another kind, so a wrong
  // setup ends the test. The returned reference relies on the host keeping the record after the
  // temporary pointer is gone.
  ContextFeatureInfo& Record(FeatureIdWithContext const& path) {
    return dynamic_cast<ContextFeatureInfo&>(*m_host->GetOrCreateFeatureInfo(path, true).Get());
  }
  // The priority given here is what comes back in the blocking priority: the default shows up as
  // {20} when this constraint stands in the way of another.
  ConstraintMkII& Constraint(LONG target, O const& options = O(), std::uint32_t priority = 20) {
    m_constraints.push_back(ScriptedConstraint(m_engine, kMediaType, target, options, priority));
    return *m_constraints.back();
  }
  // skipChoice is passed twice, the second time negated, so the two flags cannot be set
  // independently through this helper. The blocking argument receives the priority of the
  // constraint that stood in the way.
  bool Satisfy(FeatureIdWithContext const& path, ConditionStateEnum state, tagComparisonEnum comparison,
               ConstraintMkII& constraint, FeaturePriority& blocking, bool force = false, bool skipChoice = false) {
    return Record(path).AttemptToSatisfyCondition(state, comparison, Unspecified(), C(), constraint, skipChoice, force,
                                                  !skipChoice, blocking);
  }
};

TEST_F(ContextRecordTest, PresenceIsTheComparisonWithUnspecified) {
  ContextFeatureInfo& finishing = Record(m_finishing);
  EXPECT_EQ(finishing.GetKind(), FeatureInfo::FIKE_CONTEXT);
  // The feature is present, so "equals unspecified" is 0 and "differs from unspecified" is 1.
  EXPECT_EQ(finishing.EvaluateValueCondition(EQUAL_TO, Unspecified(), C()), 0);
  EXPECT_EQ(finishing.EvaluateValueCondition(NOT_EQUAL_TO, Unspecified(), C()), 1);
  // Where the base would leave it to a typed comparison, a context matches.
  EXPECT_EQ(finishing.EvaluateValueCondition(EQUAL_TO, EngineTestHost::Option(6001), C()), 1);
  EXPECT_TRUE(finishing.IsValueSupported(SharedPtr<AttributeValue>()));
  EXPECT_TRUE(finishing.IsValueSupported(Unspecified()));
  EXPECT_FALSE(finishing.IsValueSupported(EngineTestHost::Option(6001)));
  EXPECT_EQ(finishing.GetItemCount(), 0u);  // not a list
  m_host->Row(m_finishing).required = true;
  // The row was changed directly in the host after the same question had been answered, so the
  // cached state must go before asking again. A required feature may no longer be absent.
  finishing.ResetCachedStates();
  EXPECT_FALSE(finishing.IsValueSupported(Unspecified()));
}

// Three constraints with priorities 20, 30 and 40 take turns, and each refusal reports the
// priority of the earlier one that holds the feature.
TEST_F(ContextRecordTest, MakingAContextAbsentOrPresent) {
  FeaturePriority blocking;
  ConstraintMkII& absent = Constraint(kFinishing);
  EXPECT_TRUE(Satisfy(m_finishing, CSE_TRUE, EQUAL_TO, absent, blocking));
  EXPECT_FALSE(m_host->Row(m_finishing).specified);
  EXPECT_FALSE(Record(m_finishing).HasCurrentValue());
  EXPECT_EQ(Record(m_finishing).GetSpecifiedDisableSet().count(&absent), 1u);  // it must stay absent
  EXPECT_EQ(m_host->Count("post [70] 22004"), 1u);

  // Presence is now blocked by that restriction, unless forced.
  ConstraintMkII& present = Constraint(kFinishing, O(), 30);
  EXPECT_FALSE(Satisfy(m_finishing, CSE_TRUE, NOT_EQUAL_TO, present, blocking));
  // This is the priority of the first constraint, which still demands absence.
  EXPECT_EQ(blocking, FeaturePriority(false, {20}));
  EXPECT_FALSE(m_host->Row(m_finishing).specified);
  EXPECT_TRUE(Satisfy(m_finishing, CSE_TRUE, NOT_EQUAL_TO, present, blocking, true));
  EXPECT_TRUE(m_host->Row(m_finishing).specified);
  // Presence required by `present` (in the unspecified-disable set) blocks absence; force wins.
  ConstraintMkII& again = Constraint(kFinishing, O(), 40);
  EXPECT_EQ(Record(m_finishing).GetUnspecifiedDisableSet().count(&present), 1u);
  // Asking for "differs from unspecified" to be false is a request for absence, so it meets the
  // constraint of priority 30 that needs the feature present.
  EXPECT_FALSE(Satisfy(m_finishing, CSE_FALSE, NOT_EQUAL_TO, again, blocking));
  EXPECT_EQ(blocking, FeaturePriority(false, {30}));
  EXPECT_TRUE(Satisfy(m_finishing, CSE_FALSE, NOT_EQUAL_TO, again, blocking, true));
  EXPECT_FALSE(m_host->Row(m_finishing).specified);
}

TEST_F(ContextRecordTest, AListIsEmptiedButNeverMadePresent) {
  ContextFeatureInfo& covers = Record(m_covers);
  EXPECT_EQ(covers.GetItemCount(), 3u);
  m_host->Row(m_covers).value = 5;  // grown: read again after the change
  // Without the reset the count read just before could still be served from the cache.
  covers.ResetCurrentValueCache();
  EXPECT_EQ(covers.GetItemCount(), 5u);
  // Trails the current count by one change: 3 while the list holds 5, then 5 once it has been
  // emptied.
  EXPECT_EQ(covers.GetFirstItemCount(), 3u);

  FeaturePriority blocking;
  // Marks the end of the log, so the search below cannot find a line written earlier.
  std::size_t const before = m_host->log.size();
  EXPECT_TRUE(Satisfy(m_covers, CSE_TRUE, EQUAL_TO, Constraint(kCovers), blocking));
  EXPECT_EQ(m_host->Row(m_covers).value, 0);
  EXPECT_NE(std::find_if(m_host->log.begin() + static_cast<std::ptrdiff_t>(before), m_host->log.end(),
                         [](std::string const& line) { return line.find("= 0 items") != std::string::npos; }),
            m_host->log.end());
  EXPECT_EQ(covers.GetItemCount(), 0u);
  EXPECT_EQ(covers.GetFirstItemCount(), 5u);

  // Making the emptied list present writes nothing and still succeeds.
  covers.ResetCurrentValueCache();  // the restriction that emptied it is forgotten until it runs again
  EXPECT_TRUE(covers.GetSpecifiedDisableSet().empty());
  std::size_t const written = m_host->log.size();
  EXPECT_TRUE(Satisfy(m_covers, CSE_TRUE, NOT_EQUAL_TO, Constraint(kCovers), blocking));
  // rfind with position 0 matches at the start of the line only, so a line that merely contains
  // the word does not count as a write.
  for (std::size_t i = written; i < m_host->log.size(); ++i) {
    EXPECT_EQ(m_host->log[i].rfind("set ", 0), std::string::npos) << m_host->log[i];
    EXPECT_EQ(m_host->log[i].rfind("specified ", 0), std::string::npos) << m_host->log[i];
  }
}

// With skipChoice on, the calls record their constraints in the sets without changing the feature,
// so the sets can be examined alone.
TEST_F(ContextRecordTest, PreferenceAndDisableSetsLastUntilTheValueChanges) {
  ContextFeatureInfo& finishing = Record(m_finishing);
  FeaturePriority blocking;
  ConstraintMkII& prefersPresent = Constraint(kFinishing, O(O::CT_INTERATTRIBUTE_PREFERENCE));
  ConstraintMkII& prefersAbsent = Constraint(kFinishing, O(O::CT_INTERATTRIBUTE_PREFERENCE));
  ConstraintMkII& mustBeAbsent = Constraint(kFinishing);
  Satisfy(m_finishing, CSE_TRUE_AND_FIXED, NOT_EQUAL_TO, prefersPresent, blocking, false, true);
  Satisfy(m_finishing, CSE_TRUE, EQUAL_TO, prefersAbsent, blocking, false, true);
  Satisfy(m_finishing, CSE_TRUE, EQUAL_TO, mustBeAbsent, blocking, false, true);
  EXPECT_EQ(finishing.GetSpecifiedPreferenceSet().count(&prefersPresent), 1u);
  EXPECT_EQ(finishing.GetPreferredUnspecifiedSet().count(&prefersAbsent), 1u);
  EXPECT_EQ(finishing.GetSpecifiedDisableSet().count(&mustBeAbsent), 1u);
  EXPECT_TRUE(m_host->Row(m_finishing).specified);  // skipChoice: nothing chosen
  finishing.RemoveConstraint(mustBeAbsent, false);
  EXPECT_TRUE(finishing.GetSpecifiedDisableSet().empty());
  // Three recordings and one removal give two posts in total, so not every call posts.
  EXPECT_EQ(m_host->Count("post [70] 22004"), 2u);
  // Fills the set again, so that the emptiness checked next is the work of the reset and not of
  // the earlier removal.
  Satisfy(m_finishing, CSE_TRUE, EQUAL_TO, mustBeAbsent, blocking, false, true);
  finishing.ResetCurrentValueCache();
  EXPECT_TRUE(finishing.GetSpecifiedDisableSet().empty());
  EXPECT_TRUE(finishing.GetSpecifiedPreferenceSet().empty());
}

TEST_F(ContextRecordTest, RollbackRestoresPresence) {
  FeaturePriority blocking;
  ConstraintMkII& absent = Constraint(kFinishing);
  m_host->RunConstraintsAtPriority(OBSERVER_PRIORITY_CONSTRAINTS);
  // The rollback needs an absence to undo, so the test stops if this fails.
  ASSERT_TRUE(Satisfy(m_finishing, CSE_TRUE, EQUAL_TO, absent, blocking));
  ASSERT_FALSE(m_host->Row(m_finishing).specified);
  // The host keeps the value while it is unspecified; the rollback marks it specified again,
  // once the restriction no longer holds it absent.
  ContextFeatureInfo& finishing = Record(m_finishing);
  ConstraintMkII& other = Constraint(kFinishing);
  // CSE_INVALID takes the rollback path. It reports success even though nothing is restored.
  EXPECT_TRUE(Satisfy(m_finishing, CSE_INVALID, EQUAL_TO, other, blocking));
  EXPECT_FALSE(m_host->Row(m_finishing).specified);  // `absent` still requires absence
  // Has to come before the next call, since the constraint's own restriction would otherwise keep
  // the feature absent.
  finishing.RemoveConstraint(absent, false);
  EXPECT_TRUE(Satisfy(m_finishing, CSE_INVALID, EQUAL_TO, absent, blocking));
  EXPECT_TRUE(m_host->Row(m_finishing).specified);
  // The log line ends with the constraint id, so this ties the restored presence to the constraint
  // that had removed it, exactly once.
  EXPECT_EQ(m_host->Count("specified [70] 1 by " + std::to_string(absent.GetConstraintId())), 1u);
}

// The comparison picks the action: having to be present makes the feature required, having to be
// absent removes it.
TEST_F(ContextRecordTest, CapabilityRemoval) {
  ContextFeatureInfo& finishing = Record(m_finishing);
  finishing.ApplyCapabilityRemoval(NOT_EQUAL_TO, Unspecified(), C(), Constraint(kFinishing));
  EXPECT_EQ(m_host->Count("make required [70]"), 1u);
  finishing.ApplyCapabilityRemoval(EQUAL_TO, Unspecified(), C(), Constraint(kFinishing, O(O::CRE_PREVENT_CAPABILITY_REMOVAL)));
  // The counts cover the whole log, so the prevented case has to run before the allowed one;
  // afterwards the count would already be 1.
  EXPECT_EQ(m_host->Count("remove feature [70]"), 0u);
  finishing.ApplyCapabilityRemoval(EQUAL_TO, Unspecified(), C(), Constraint(kFinishing));
  EXPECT_EQ(m_host->Count("remove feature [70]"), 1u);
}

}  // namespace
