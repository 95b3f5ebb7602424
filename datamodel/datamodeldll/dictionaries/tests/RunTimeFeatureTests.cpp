// Features created at run time: their numbers, their refusal of taken names and numbers, the
// sharing of a group's values, the "-context" companion of a parent, and two threads creating
// features at once.
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "ExceptionClasses.h"
#include "FixtureDictionaries.h"
#include "TalmoUtilities.h"

namespace {

using namespace DataModelIds;

// Fills the long argument list of CreateNewFeature with fixed values, so that a test names only
// what it varies. A wanted number of 1 leaves the choice to the counter, as the tests below show,
// while a free number such as next + 2 is used as given and a taken one such as 162 is refused.
// The job-ticket syntax is passed as ECPSS_INVALID, and the created feature answers one that
// follows from its value syntax.
FeatureId Create(CXString const& name, ParentFeatureEnum parent = PFE_NOT_A_PARENT, long wanted = 1,
                 FeatureIdList const& group = FeatureIdList(), AttributeValue::AttributeValueEnum syntax = AttributeValue::AVTE_OPTION) {
  return FeatureId::CreateNewFeature(name, syntax, DM_MODE_DOCUMENT, E_CAPSOURCE_DEVICE, RE_NEVER_REQUIRED,
                                     ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_ALL, CDE_NOT_CODE_DRIVEN,
                                     SIDE_SAVE_IN_DEVMODE, LDE_LOAD_DEVMODE_AFFECTS, SSSE_ADD_TO_SAVED_SETTINGS,
                                     LSSE_LOAD_SETTINGS_AFFECTS, SDSE_ADD_TO_DEFAULT_SETTINGS,
                                     LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS, DDSE_DRIVER_DEFAULTS_AFFECTS,
                                     SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED, KFE_NORMAL, parent, MPE_NOT_A_PARENT,
                                     DNE_NO_DEFAULT_NAME, group, CpssSyntax(CpssSyntax::ECPSS_INVALID), F(wanted));
}

class RunTimeFeatureTest : public ::testing::Test {
 protected:
  // GoogleTest constructs a new fixture object for each test, so this member is built before every
  // test body and destroyed after it.
  ThreadFixtureDictionaries fixture;
};

}  // namespace

TEST_F(RunTimeFeatureTest, PublicNumbersComeFromThePrivateCounterBelow2000) {
  // Both counters are read first and later checks are relative to them, because features made by
  // earlier tests in the process may have moved them on. The argument picks the counter: false for
  // the public one, true for the private one.
  LONG publicBefore = FeatureId::GetNextAvailableFeatureEnumForTests(false);
  LONG privateBefore = FeatureId::GetNextAvailableFeatureEnumForTests(true);
  ASSERT_LE(publicBefore + 2, 2000) << "the public counter starts at 942 in a fresh process";
  FeatureId first = Create(u"tlmd-first");
  FeatureId second = Create(u"tlmd-second");
  EXPECT_EQ(first.GetFeatureEnum(), F(privateBefore));
  EXPECT_EQ(second.GetFeatureEnum(), F(privateBefore + 1));
  // The public counter moves on by two as well, although both features got their numbers from the
  // private one.
  EXPECT_EQ(FeatureId::GetNextAvailableFeatureEnumForTests(false), publicBefore + 2);
  EXPECT_TRUE(first.IsDynamicallyGeneratedAttributeId());
  EXPECT_EQ(first.GetUniqueName(), CXString(u"tlmd-first"));
  EXPECT_EQ(first.GetCpssSyntax().GetSyntaxEnum(), CpssSyntax::ECPSS_KEYWORD);  // derived from the option syntax
  EXPECT_EQ(Create(u"tlmd-count", PFE_NOT_A_PARENT, 1, FeatureIdList(), AttributeValue::AVTE_INTEGER)
                .GetCpssSyntax()
                .GetSyntaxEnum(),
            CpssSyntax::ECPSS_INTEGER);
}

TEST_F(RunTimeFeatureTest, ATakenNameOrNumberIsRefusedBeforeANumberIsUsedUp) {
  LONG publicBefore = FeatureId::GetNextAvailableFeatureEnumForTests(false);
  LONG privateBefore = FeatureId::GetNextAvailableFeatureEnumForTests(true);
  // Both calls ask for no number of their own, so only the name can be the reason for the refusal.
  EXPECT_THROW(Create(u"media"), ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_THROW(Create(u"media-default"), ExceptionDuplicateDictionaryIndexEntry);
  // Here the name is new and only the number 162 is taken, which shows that the number is checked
  // as well as the name.
  EXPECT_THROW(Create(u"tlmd-fresh", PFE_NOT_A_PARENT, 162), ExceptionDuplicateDictionaryIndexEntry);
  // A refusal that came after a number had been drawn would leave a counter higher than before.
  EXPECT_EQ(FeatureId::GetNextAvailableFeatureEnumForTests(false), publicBefore);
  EXPECT_EQ(FeatureId::GetNextAvailableFeatureEnumForTests(true), privateBefore);
  EXPECT_FALSE(fixture.Features().Exists(CXString(u"tlmd-fresh")));
}

TEST_F(RunTimeFeatureTest, ANumberTheDictionaryHoldsIsNeverHandedOut) {
  LONG next = FeatureId::GetNextAvailableFeatureEnumForTests(true);
  // A feature made with the next number asked for explicitly, then two numbered ones.
  Create(u"tlmd-explicit", PFE_NOT_A_PARENT, next);
  // If next is N, the explicit features take N and N + 2. The two numbered ones must then get N +
  // 1 and N + 3, stepping over N + 2 because the dictionary already holds it.
  Create(u"tlmd-explicit2", PFE_NOT_A_PARENT, next + 2);
  FeatureId numbered = Create(u"tlmd-numbered");
  FeatureId numbered2 = Create(u"tlmd-numbered2");
  EXPECT_EQ(numbered.GetFeatureEnum(), F(next + 1));
  EXPECT_EQ(numbered2.GetFeatureEnum(), F(next + 3));
  EXPECT_EQ(FeatureId(CXString(u"tlmd-explicit")).GetFeatureEnum(), F(next));
}

TEST_F(RunTimeFeatureTest, ANewFeatureSharesTheValuesOfItsGroup) {
  // 102 shares the values of 101, so the group of [102] is [101, 102].
  FeatureId created = Create(u"tlmd-coating", PFE_NOT_A_PARENT, 1, FeatureIdList(F(102)));
  // The group passed in names 102 alone, yet the new feature must list 101 too, and in this order.
  FeatureIdList expected(F(101));
  expected.AddFeature(F(102));
  EXPECT_EQ(created.GetFeaturesWithSameValues(), expected);
  // Sharing works both ways: the features that were there before must list the new one too.
  EXPECT_TRUE(FeatureId(F(101)).GetFeaturesWithSameValues().IsFeatureInList(created));
  EXPECT_TRUE(FeatureId(F(102)).GetFeaturesWithSameValues().IsFeatureInList(created));
  // Every value of 101 is a value of the new feature.
  EXPECT_EQ(fixture.Values().GetValueEntryRef(created.GetFeatureEnum(), CXString(u"red")).GetValueEnum(), V(5750));
  // The value's own entry must name the new feature among its owners, not only answer a lookup
  // made through that feature.
  EXPECT_TRUE(fixture.Values().GetValueEntryRef(V(5750)).GetAssociatedFeatures().IsFeatureInList(created));
}

TEST_F(RunTimeFeatureTest, AParentFeatureGetsItsContextCompanionOnce) {
  FeatureId cover = Create(u"cover-extra", PFE_CONTEXT_PARENT, 1, FeatureIdList(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  // The test stops here if the companion is absent, since the lines below look it up by name.
  ASSERT_TRUE(FeatureId::DoesFeatureIdExist(CXString(u"cover-extra-context")));
  FeatureId context(CXString(u"cover-extra-context"));
  EXPECT_EQ(context.GetParentFeatureTypeEnum(), PFE_CPSS_CONTEXT_PARENT);
  EXPECT_EQ(context.GetSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_EQ(context.GetCpssSyntax().GetSyntaxEnum(), CpssSyntax::ECPSS_COLLECTION);
  EXPECT_NE(context.GetFeatureEnum(), cover.GetFeatureEnum());
  // The companion is itself a parent, of type PFE_CPSS_CONTEXT_PARENT, but it must not lead to a
  // companion of its own.
  EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CXString(u"cover-extra-context-context")));

  // A parent whose companion exists already gets none.
  Create(u"tray-extra-context", PFE_CPSS_CONTEXT_PARENT, 1, FeatureIdList(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  // Read after the companion was made by hand, so that only the next creation counts. A rise of
  // one means that "tray-extra" alone took a number; a second companion would make it two.
  LONG privateBefore = FeatureId::GetNextAvailableFeatureEnumForTests(true);
  Create(u"tray-extra", PFE_IMPLIED_PARENT, 1, FeatureIdList(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_EQ(FeatureId::GetNextAvailableFeatureEnumForTests(true), privateBefore + 1);
}

TEST(RunTimeFeatures, TwoThreadsGetTwoDictionariesAndDistinctNumbers) {
  constexpr int kPerThread = 40;
  // Each thread writes only the elements at its own index, so these arrays need no lock, and they
  // are read after both joins.
  std::vector<LONG> numbers[2];
  DWORD creators[2] = {};
  FeatureDictionary const* dictionaries[2] = {};
  // Both threads keep their dictionaries until each has recorded its own: a thread that
  // ended first would free its dictionary, and the other's could be built at the same address.
  std::latch bothRecorded(2);
  auto work = [&](int t) {
    ThreadFixtureDictionaries fixture;
    dictionaries[t] = &fixture.Features();
    creators[t] = fixture.Features().GetThreadIdAtCreation();
    // Both threads use the same 40 names. A dictionary common to both would refuse the second use
    // of a name, while the numbers must still differ between the threads.
    for (int i = 0; i < kPerThread; ++i)
      numbers[t].push_back(Create(TalmoUtilities::formatString(u"tlmd-thread-feature-%d", i)).GetFeatureEnum());
    // Each thread sees only its own features.
    EXPECT_TRUE(FeatureId::DoesFeatureIdExist(CXString(u"tlmd-thread-feature-0")));
    // The fixture is still in scope during this wait, so neither dictionary can go before both
    // addresses are recorded.
    bothRecorded.arrive_and_wait();
  };
  std::size_t before = CoreDllPerThreadStorage::GetAllocatedObjectCount();
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), before);  // both freed at thread exit
  EXPECT_NE(creators[0], creators[1]);
  EXPECT_NE(dictionaries[0], dictionaries[1]);
  std::set<LONG> all(numbers[0].begin(), numbers[0].end());
  all.insert(numbers[1].begin(), numbers[1].end());
  // A set drops duplicates, so 80 members out of 2 * 40 numbers mean that no number was handed out
  // twice.
  EXPECT_EQ(all.size(), 2u * kPerThread);
}
