// Dictionary and its two index templates over a small fixture entry: filling, lookups by unique
// and repeated keys, indexes added late, in-place changes, and that a refused entry or key
// leaves every index as it was.
#include "Dictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "DictionaryIndexWithDuplicate.h"
#include "DictionaryIndexWithUnique.h"
#include "ExceptionClasses.h"
#include "TalmoUtilities.h"
#include "tlmwin/unicode.h"

namespace {

int g_liveEntries = 0;

// An entry with a primary number, a name with an optional alias (two keys in one unique index)
// and groups (one key each in a duplicate index).
struct TestEntry {
  int id;
  CXString name;
  CXString alias;
  std::vector<int> groups;
  int payload = 0;

  TestEntry(int i, CXString n, CXString a, std::vector<int> g, int p = 0)
      : id(i), name(std::move(n)), alias(std::move(a)), groups(std::move(g)), payload(p) {
    ++g_liveEntries;
  }
  TestEntry(TestEntry const& other)
      : id(other.id), name(other.name), alias(other.alias), groups(other.groups), payload(other.payload) {
    ++g_liveEntries;
  }
  TestEntry& operator=(TestEntry const&) = default;
  ~TestEntry() { --g_liveEntries; }
  bool operator==(TestEntry const& o) const {
    return id == o.id && name == o.name && alias == o.alias && groups == o.groups && payload == o.payload;
  }
};

class IdIndex : public DictionaryIndexWithUnique<int, TestEntry> {
 public:
  int GetKeyFromEntry(TestEntry const& e, unsigned int, bool& more) const override {
    more = false;
    return e.id;
  }
  CXString GetKeyNameForDebugDisplay(int const& key) const override { return TalmoUtilities::formatString(u"%ld", key); }
};

class NameIndex : public DictionaryIndexWithUnique<CXString, TestEntry, CXStringHashTraits> {
 public:
  CXString GetKeyFromEntry(TestEntry const& e, unsigned int n, bool& more) const override {
    more = n == 0 && !e.alias.IsEmpty();
    return n == 0 ? e.name : e.alias;
  }
  CXString GetKeyNameForDebugDisplay(CXString const& key) const override { return key; }
};

class GroupIndex : public DictionaryIndexWithDuplicate<int, TestEntry> {
 public:
  int GetKeyFromEntry(TestEntry const& e, unsigned int n, bool& more) const override {
    more = n + 1 < e.groups.size();
    return e.groups[n];
  }
  CXString GetKeyNameForDebugDisplay(int const& key) const override { return TalmoUtilities::formatString(u"%ld", key); }
};

// A dictionary with its three indexes and two entries, as the dictionary classes build theirs.
class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_liveEntries = 0;
    dictionary = std::make_unique<Dictionary<TestEntry>>();
    ids = static_cast<IdIndex*>(&dictionary->AddIndex(std::make_unique<IdIndex>()));
    Add(1, u"alpha", u"alpha-default", {10});
    Add(2, u"beta", u"", {10, 20});
    names = static_cast<NameIndex*>(&dictionary->AddIndex(std::make_unique<NameIndex>()));
    groups = static_cast<GroupIndex*>(&dictionary->AddIndex(std::make_unique<GroupIndex>()));
  }
  void TearDown() override {
    dictionary.reset();
    EXPECT_EQ(g_liveEntries, 0) << "every entry destroyed exactly once";
  }

  TestEntry& Add(int id, CXString name, CXString alias, std::vector<int> g) {
    return dictionary->AddEntry(std::make_unique<TestEntry>(id, name, alias, g));
  }

  // Every key of the fixture's two entries is where it was.
  void ExpectUnchanged() {
    EXPECT_EQ(ids->GetNumberOfKeys(), 2u);
    EXPECT_EQ(names->GetNumberOfKeys(), 3u);
    EXPECT_EQ(&names->GetEntryRef(u"alpha"), &ids->GetEntryRef(1));
    EXPECT_EQ(&names->GetEntryRef(u"alpha-default"), &ids->GetEntryRef(1));
    EXPECT_EQ(&names->GetEntryRef(u"beta"), &ids->GetEntryRef(2));
    EXPECT_EQ(groups->NumberOfEntries(10), 2u);
    EXPECT_EQ(groups->NumberOfEntries(20), 1u);
    EXPECT_EQ(g_liveEntries, 2);
  }

  std::unique_ptr<Dictionary<TestEntry>> dictionary;
  IdIndex* ids = nullptr;
  NameIndex* names = nullptr;
  GroupIndex* groups = nullptr;
};

// Runs `raise` and hands what it throws to `check`.
template <class Exception, class F, class Check>
void ExpectRaised(F&& raise, Check&& check) {
  try {
    raise();
    ADD_FAILURE() << "nothing was raised";
  } catch (Exception const& e) {
    check(e);
  }
}

}  // namespace

TEST_F(DictionaryTest, AnIndexAddedLateHoldsEveryEntryAtOnce) {
  EXPECT_TRUE(names->Exists(u"alpha-default"));
  EXPECT_EQ(names->GetEntryRef(u"beta").id, 2);
  EXPECT_EQ(groups->GetEntryRefs(10, true).size(), 2u);
  ExpectUnchanged();
}

TEST_F(DictionaryTest, AUniqueIndexMeetingAKeyTwiceIsDiscarded) {
  Add(3, u"gamma", u"", {30});
  class FirstGroupIndex : public DictionaryIndexWithUnique<int, TestEntry> {
    int GetKeyFromEntry(TestEntry const& e, unsigned int, bool& more) const override {
      more = false;
      return e.groups[0];
    }
    CXString GetKeyNameForDebugDisplay(int const&) const override { return CXString(); }
  };
  EXPECT_THROW(dictionary->AddIndex(std::make_unique<FirstGroupIndex>()), ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_EQ(dictionary->GetNumberOfIndexes(), 3u);
}

TEST_F(DictionaryTest, TextKeysAreExact) {
  EXPECT_FALSE(names->Exists(u"Alpha"));
  EXPECT_FALSE(names->Exists(u"alpha "));
  EXPECT_THROW(names->GetEntryRef(u"ALPHA"), ExceptionUnknownKeyRequest);
}

TEST_F(DictionaryTest, GetEntryRefsOfAnAbsentKeyIsEmptyOrRaises) {
  EXPECT_TRUE(groups->GetEntryRefs(99, false).empty());
  EXPECT_FALSE(groups->AnyExist(99));
  EXPECT_EQ(groups->NumberOfEntries(99), 0u);
  EXPECT_THROW(groups->GetEntryRefs(99, true), ExceptionUnknownKeyRequest);
}

TEST_F(DictionaryTest, ARefusedNewEntryIsStoredNowhereAndDestroyed) {
  struct Case {
    char const* what;
    int id;
    char16_t const* name;
    char16_t const* alias;
  } cases[] = {
      {"primary key taken", 1, u"fresh", u""},
      {"name of another entry", 3, u"beta", u""},
      {"alias of another entry", 3, u"fresh", u"alpha-default"},
      {"name equal to its own alias", 3, u"twin", u"twin"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(Add(c.id, c.name, c.alias, {10, 30}), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_FALSE(ids->Exists(3));
    EXPECT_FALSE(names->Exists(u"fresh"));
    EXPECT_FALSE(groups->AnyExist(30));
    ExpectUnchanged();
  }
}

TEST_F(DictionaryTest, ExceptionsCarryAnEmptyMessageAndTheirFixedPlace) {
  struct Case {
    char const* what;
    std::function<void()> raise;
    char16_t const* file;
    unsigned int line;
    char16_t const* function;
  } cases[] = {
      {"unique lookup", [&] { ids->GetEntryRef(7); }, u"utilities\\dictionary\\dictionaryindexwithunique", 166,
       u"DictionaryIndexWithUnique<int,class (anonymous namespace)::TestEntry,class DictionaryScalarKeyTraits<int>>::GetEntryRef"},
      {"unique changeable lookup", [&] { names->GetNonConstEntryRef(u"x"); },
       u"utilities\\dictionary\\dictionaryindexwithunique", 198,
       u"DictionaryIndexWithUnique<class CXString,class (anonymous namespace)::TestEntry,class CXStringHashTraits>::GetNonConstEntryRef"},
      {"duplicate lookup", [&] { groups->GetEntryRefs(7, true); },
       u"utilities\\dictionary\\dictionaryindexwithduplicate", 444, nullptr},
      {"given key taken", [&] { names->AddIndexEntry(&const_cast<TestEntry&>(ids->GetEntryRef(1)), CXString(u"beta")); },
       u"utilities\\dictionary\\dictionaryindexwithunique", 292, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRaised<TalmoException>(c.raise, [&](TalmoException const& e) {
      EXPECT_TRUE(e.GetExceptionMesage().IsEmpty());
      EXPECT_EQ(e.GetExceptionLocationFileName(), CXString(c.file));
      EXPECT_EQ(e.GetExceptionLocationLineNumber(), c.line);
      if (c.function) {
        EXPECT_EQ(e.GetExceptionLocationFunctionName(), CXString(c.function))
            << tlm::platform::Utf16ToUtf8(std::u16string_view(e.GetExceptionLocationFunctionName()));
      }
    });
  }
  ExpectRaised<ExceptionDuplicateDictionaryIndexEntry>([&] { Add(1, u"x", u"", {1}); }, [](auto const& e) {
    EXPECT_EQ(e.GetExceptionLocationLineNumber(), 260u);
    EXPECT_EQ(e.GetExceptionTypeByNumericCode(), CXString(u"017:000"));
  });
  ExpectRaised<ExceptionUnknownKeyRequest>([&] { ids->GetEntryRef(9); }, [](auto const& e) {
    EXPECT_EQ(e.GetExceptionTypeByNumericCode(), CXString(u"016:000"));
  });
}

TEST_F(DictionaryTest, ReplaceReIndexesTheStoredEntryInPlace) {
  TestEntry const& before = ids->GetEntryRef(2);
  TestEntry replacement(before);
  replacement.name = u"beta2";
  replacement.alias = u"beta2-default";
  replacement.groups = {40};
  TestEntry const& result = dictionary->ReplaceEntryAndReIndex(before, replacement);
  EXPECT_EQ(&result, &before);
  EXPECT_EQ(before.name, CXString(u"beta2"));
  EXPECT_EQ(&names->GetEntryRef(u"beta2-default"), &before);
  EXPECT_FALSE(names->Exists(u"beta"));
  EXPECT_EQ(groups->NumberOfEntries(10), 1u);
  EXPECT_EQ(groups->GetEntryRefs(40, true).front(), &before);
  EXPECT_EQ(g_liveEntries, 3);  // the two stored and the caller's copy
}

TEST_F(DictionaryTest, AReplacementWhoseKeysClashChangesNothing) {
  TestEntry const& beta = ids->GetEntryRef(2);
  struct Case {
    char const* what;
    int id;
    char16_t const* name;
    char16_t const* alias;
  } cases[] = {
      {"primary key of another entry", 1, u"beta", u""},
      {"name of another entry", 2, u"alpha", u""},
      {"alias of another entry", 2, u"beta", u"alpha-default"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    TestEntry replacement(c.id, c.name, c.alias, {50});
    EXPECT_THROW(dictionary->ReplaceEntryAndReIndex(beta, replacement), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(beta.name, CXString(u"beta"));
    EXPECT_EQ(beta.groups, (std::vector<int>{10, 20}));
    EXPECT_FALSE(groups->AnyExist(50));
    EXPECT_EQ(g_liveEntries, 3);  // the two stored and the replacement
  }
}

TEST_F(DictionaryTest, AReplacementKeepingSomeOfItsKeysIsAccepted) {
  TestEntry const& alpha = ids->GetEntryRef(1);
  TestEntry replacement(alpha);
  replacement.alias = u"";
  replacement.payload = 5;
  dictionary->ReplaceEntryAndReIndex(alpha, replacement);
  EXPECT_EQ(names->GetEntryRef(u"alpha").payload, 5);
  EXPECT_FALSE(names->Exists(u"alpha-default"));
}

TEST_F(DictionaryTest, ReplacingAnEntryThatIsNotStoredUnderItsKeysRaises) {
  TestEntry stranger(9, u"nobody", u"", {10});
  TestEntry replacement(stranger);
  EXPECT_THROW(dictionary->ReplaceEntryAndReIndex(stranger, replacement), ExceptionUnknownKeyRequest);
  // A current entry that differs from the stored one: its keys are not the stored entry's.
  TestEntry misnamed(ids->GetEntryRef(2));
  misnamed.name = u"alpha";
  TestEntry other(misnamed);
  EXPECT_THROW(dictionary->ReplaceEntryAndReIndex(misnamed, other), ExceptionUnknownKeyRequest);
  EXPECT_EQ(&names->GetEntryRef(u"alpha"), &ids->GetEntryRef(1));
  EXPECT_EQ(&names->GetEntryRef(u"beta"), &ids->GetEntryRef(2));
  EXPECT_EQ(groups->NumberOfEntries(10), 2u);
}

TEST_F(DictionaryTest, DuplicateIndexRemovesOnlyAnEqualEntry) {
  TestEntry different(ids->GetEntryRef(2));
  different.payload = 1;
  EXPECT_THROW(groups->RemoveIndexEntries(different), ExceptionUnknownKeyRequest);
  groups->RemoveIndexEntries(ids->GetEntryRef(2));
  EXPECT_EQ(groups->NumberOfEntries(10), 1u);
  EXPECT_FALSE(groups->AnyExist(20));
}

TEST_F(DictionaryTest, ChangeNonKeyValuesKeepsEveryKey) {
  TestEntry const& alpha = ids->GetEntryRef(1);
  TestEntry replacement(alpha);
  replacement.payload = 42;
  TestEntry const& result = dictionary->ChangeNonKeyValuesInEntry(alpha, replacement);
  EXPECT_EQ(&result, &alpha);
  EXPECT_EQ(result, replacement);
  EXPECT_EQ(names->GetEntryRef(u"alpha-default").payload, 42);
  EXPECT_EQ(groups->GetEntryRefs(10, true).size(), 2u);
}

TEST_F(DictionaryTest, ChangeNonKeyValuesOfAnUnknownEntryRaisesAndFreesTheLock) {
  TestEntry stranger(9, u"nobody", u"", {10});
  EXPECT_THROW(dictionary->ChangeNonKeyValuesInEntry(stranger, stranger), ExceptionUnknownKeyRequest);
  TestEntry replacement(ids->GetEntryRef(1));
  auto other = std::async(std::launch::async, [&] { dictionary->ChangeNonKeyValuesInEntry(replacement, replacement); });
  EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(DictionaryTest, SkippingThePrimaryIndexIndexesTheStoredEntry) {
  class SecondGroupIndex : public DictionaryIndexWithDuplicate<int, TestEntry> {
    int GetKeyFromEntry(TestEntry const& e, unsigned int, bool& more) const override {
      more = false;
      return e.groups.back();
    }
    CXString GetKeyNameForDebugDisplay(int const&) const override { return CXString(); }
  };
  auto* late = &dictionary->AddIndex(std::make_unique<SecondGroupIndex>());
  Dictionary<TestEntry>::SkipList skip{ids, names, groups};
  // The stored entry 2 is indexed once more in the late index; the lookalike is destroyed.
  TestEntry& stored = dictionary->AddEntry(std::make_unique<TestEntry>(2, u"lookalike", u"", std::vector<int>{77}), &skip);
  EXPECT_EQ(&stored, &ids->GetEntryRef(2));
  EXPECT_EQ(static_cast<SecondGroupIndex*>(late)->NumberOfEntries(20), 2u);
  ExpectUnchanged();
}

TEST(Dictionary, RecordsItsThreadAndDumpsNothing) {
  Dictionary<TestEntry> empty;
  EXPECT_EQ(empty.GetThreadIdAtCreation(), GetCurrentThreadId());
  EXPECT_FALSE(empty.GetUtcTimeAtCreation() < UtcTime(CXString(u"2020-01-01T00:00:00Z")));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  empty.Dump();
  empty.AddIndex(std::make_unique<IdIndex>());
  empty.Dump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_THROW(Dictionary<TestEntry>().AddEntry(std::make_unique<TestEntry>(1, u"a", u"", std::vector<int>{1})),
               ExceptionUnknownKeyRequest);
}
