// String, bytes and date-time records over the test host: case-sensitive evaluation and the
// case-insensitive preference test, byte-string equality, the moment of a feature without a value
// under a set clock, candidate verdicts and capability removal.
#include <gtest/gtest.h>

#include "BytesFeatureInfo.h"
#include "ConstraintMkIIOptions.h"
#include "DateTimeFeatureInfo.h"
#include "EngineTestHost.h"
#include "SettableClock.h"
#include "StringFeatureInfo.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;
using namespace DataModelIds;

SharedPtr<AttributeValue> Text(char16_t const* text) {
  return SharedPtr<AttributeValue>(new StringValue(CXString(text)));
}
// An empty list gives a zero-length value behind a non-null pointer, which is not the same as a
// row that holds no value at all.
SharedPtr<AttributeValue> Bytes(std::initializer_list<unsigned char> bytes) {
  ByteBuffer buffer;
  buffer.assign(bytes.begin(), bytes.end());
  return SharedPtr<AttributeValue>(new BytesValue(buffer));
}
// The unspecified value is an option, not a text or a byte string, so one helper serves both kinds
// of record.
SharedPtr<AttributeValue> Unspecified() { return EngineTestHost::Option(5001); }
// Passing the length keeps characters after an embedded null, which a conversion from the bare
// pointer would drop.
std::u16string Str(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }

class SingleValueRecordTest : public ::testing::Test, protected EngineOverTestHost {
 protected:
  // Owns the constraints that the records are given by reference. As a member of the derived class
  // it is destroyed before the inherited engine and host.
  std::vector<std::unique_ptr<ConstraintMkII>> m_constraints;

  void SetUp() override { m_engine.Initialize(); }
  // Prepares the host's row, then asks the host for the record. The factory has to be in the row
  // before that request, and the reference cast throws std::bad_cast if the host returns another
  // type. The returned reference owns nothing, so the record lives only as long as something else
  // holds it.
  template <class Record>
  Record& Make(LONG feature, SharedPtr<AttributeValue> const& held) {
    StoreRow& row = m_host->Row(Path({feature}));
    row.make = [](FeatureIdWithContext const& a, ConstraintEngineMkII* e) { return new Record(a, e); };
    row.held = held;
    Record& record = dynamic_cast<Record&>(*m_host->GetOrCreateFeatureInfo(Path({feature}), true).Get());
    SharedPtr<FeatureInfo> job = record.GetParentFeatureInfo();  // the job holds a value: rollback is allowed
    if (job.Get()) m_host->Row(job->GetFeatureIdWithContext()).value = 1;
    return record;
  }
  // The reference stays valid while later calls grow the vector, because only the owning pointers
  // move, not the constraints.
  ConstraintMkII& Constraint(LONG target, O const& options = O(), std::uint32_t priority = 20) {
    m_constraints.push_back(ScriptedConstraint(m_engine, kMediaType, target, options, priority));
    return *m_constraints.back();
  }
};

TEST_F(SingleValueRecordTest, TextsCompareWithCaseButPreferencesWithout) {
  StringFeatureInfo& name = Make<StringFeatureInfo>(kMedia, Text(u"Glossy"));
  EXPECT_EQ(name.EvaluateValueCondition(EQUAL_TO, Text(u"Glossy"), C()), 1);
  EXPECT_EQ(name.EvaluateValueCondition(EQUAL_TO, Text(u"glossy"), C()), 0);
  EXPECT_EQ(name.EvaluateValueCondition(NOT_EQUAL_TO, Text(u"glossy"), C()), 1);
  // Holds on character order: 'G' comes before 'z'.
  EXPECT_EQ(name.EvaluateValueCondition(LESS_THAN, Text(u"zzz"), C()), 1);
  // The expected result is true although "a" does not contain "b", so a true result for this
  // operator says nothing about a match.
  EXPECT_TRUE(StringFeatureInfo::CompareStrings(CXString(u"a"), CONTAINS, CXString(u"b")));

  // Another constraint prefers "glossy": a release does not roll the text back.
  m_host->RunConstraintsAtPriority(OBSERVER_PRIORITY_CONSTRAINTS);
  // Gives the later release a value to go back to; the row still holds "Glossy".
  name.RecordPriorValue(Text(u"Matte"));
  FeaturePriority blocking;
  ConstraintMkII& preference = Constraint(kMedia, O(O::CT_INTERATTRIBUTE_PREFERENCE));
  name.AttemptToSatisfyCondition(CSE_TRUE, EQUAL_TO, Text(u"glossy"), C(), preference, true, false, false, blocking);
  ConstraintMkII& releasing = Constraint(kMedia);
  // The call succeeds and yet "Glossy" stays, because the preference for "glossy" matches it when
  // case is ignored. Success therefore does not imply that the text was rolled back.
  EXPECT_TRUE(name.AttemptToSatisfyCondition(CSE_INVALID, EQUAL_TO, Text(u"Glossy"), C(), releasing, false, false, true,
                                             blocking));
  EXPECT_EQ(Str(static_cast<StringValue const*>(m_host->Row(Path({kMedia})).held.Get())->GetString()), u"Glossy");
  name.RemoveConstraint(preference, false);
  // The same call as before, with the preference gone: nothing holds "Glossy" any more, so the
  // recorded "Matte" comes back.
  EXPECT_TRUE(name.AttemptToSatisfyCondition(CSE_INVALID, EQUAL_TO, Text(u"Glossy"), C(), releasing, false, false, true,
                                             blocking));
  EXPECT_EQ(Str(static_cast<StringValue const*>(m_host->Row(Path({kMedia})).held.Get())->GetString()), u"Matte");
}

TEST_F(SingleValueRecordTest, CandidateVerdictsAndRestrictions) {
  StringFeatureInfo& name = Make<StringFeatureInfo>(kMedia, Text(u"Glossy"));
  FeaturePriority blocking;
  ConstraintMkII& mustBeMatte = Constraint(kMedia, O(), 30);
  // Restricts the text to "Matte" at priority 30 but lets the unspecified value through, which the
  // release further down depends on.
  name.AttemptToSatisfyCondition(CSE_TRUE, EQUAL_TO, Text(u"Matte"), C(C::OR_VALUE_IS_UNSPECIFIED), mustBeMatte, true,
                                 false, false, blocking);
  EXPECT_TRUE(name.IsValueUnrestricted(CXString(u"Matte")));
  // A restriction compares with case, unlike the preference in the test above.
  EXPECT_FALSE(name.IsValueUnrestricted(CXString(u"matte")));
  // Making "not Matte" true directly is refused with the restriction's priority.
  ConstraintMkII& chooser = *m_constraints.emplace_back(ScriptedConstraint(m_engine, kMedia, kMediaType, O(), 20));
  // "Plain" fails the "Matte" restriction, and the chooser's priority is 20, so the call reports
  // the 30 that stopped it.
  EXPECT_FALSE(name.AttemptToSatisfyCondition(CSE_TRUE, EQUAL_TO, Text(u"Plain"), C(), chooser, false, false, true,
                                              blocking));
  EXPECT_EQ(blocking, FeaturePriority(false, {30}));
  // "Equal to Plain" made false: the new unspecified value is free (the restriction allows it).
  EXPECT_TRUE(name.AttemptToSatisfyCondition(CSE_FALSE, EQUAL_TO, Text(u"Glossy"), C(), chooser, false, false, true,
                                             blocking));
  EXPECT_FALSE(m_host->Row(Path({kMedia})).held->IsSpecified());
  EXPECT_TRUE(name.IsValueSupported(Unspecified()));
  // An option other than the unspecified one is no candidate for a text record.
  EXPECT_FALSE(name.IsValueSupported(EngineTestHost::Option(6001)));
  EXPECT_TRUE(name.IsConditionSatisfiable(LESS_THAN, Text(u"x"), C()));
}

TEST_F(SingleValueRecordTest, ByteStringsAreEqualByLengthAndBytes) {
  BytesFeatureInfo& key = Make<BytesFeatureInfo>(kMedia, Bytes({1, 2, 3}));
  struct Case {
    // The operands cover an exact match, a shorter prefix, an extra trailing zero byte, and the
    // same bytes in another order.
    SharedPtr<AttributeValue> operand;
    LONG equal;
  } const cases[] = {{Bytes({1, 2, 3}), 1}, {Bytes({1, 2}), 0}, {Bytes({1, 2, 3, 0}), 0}, {Bytes({3, 2, 1}), 0}};
  for (Case const& c : cases) EXPECT_EQ(key.EvaluateValueCondition(EQUAL_TO, c.operand, C()), c.equal);
  // Uses a second feature so that its row does not replace the one behind the first record.
  BytesFeatureInfo& empty = Make<BytesFeatureInfo>(kMediaAlt, Bytes({}));
  EXPECT_EQ(empty.EvaluateValueCondition(EQUAL_TO, Bytes({}), C()), 1);
  key.ApplyCapabilityRemoval(EQUAL_TO, Bytes({1}), C(), Constraint(kMedia));  // a value: never narrowed
  key.ApplyCapabilityRemoval(NOT_EQUAL_TO, Unspecified(), C(), Constraint(kMedia));
  // One entry after two removals: ruling out everything but the unspecified value logs it, while
  // removing a plain value adds nothing.
  EXPECT_EQ(m_host->Count("make required [6]"), 1u);
}

TEST_F(SingleValueRecordTest, AMomentWithoutValueIsTheClocksNow) {
  // Must precede the first read, since the record keeps the moment it reads first.
  ScopedSettableClock clock(1700000000);
  // The null pointer leaves the row without a value, so the record falls back to the clock.
  DateTimeFeatureInfo& due = Make<DateTimeFeatureInfo>(kMedia, SharedPtr<AttributeValue>());
  EXPECT_EQ(due.GetCurrentDateTimeValue().GetAsTime64(), 1700000000);
  SettableClock::Set(1700000600);
  EXPECT_EQ(due.GetCurrentDateTimeValue().GetAsTime64(), 1700000000);  // kept until the cache is reset
  // Without this the record would go on returning 1700000000, although the clock is already 600
  // seconds further.
  due.ResetCurrentValueCache();
  EXPECT_EQ(due.GetCurrentDateTimeValue().GetAsTime64(), 1700000600);
  UtcTime at;
  at.SetWithTime64(1700000600);
  SharedPtr<AttributeValue> same(new DateTimeValue(at));
  DateTimeFeatureInfo& held = Make<DateTimeFeatureInfo>(kMediaAlt, same);
  // The row and the condition share one value object, so this checks a moment against itself.
  EXPECT_EQ(held.EvaluateValueCondition(EQUAL_TO, same, C()), 1);
}

}  // namespace
