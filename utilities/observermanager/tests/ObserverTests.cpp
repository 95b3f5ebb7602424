// Tests of observers, references, subjects, bundles, bundle iterators and data sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesRawList.h"
#include "DataSource.h"
#include "ExceptionClasses.h"
#include "IObserver.h"
#include "NotificationBundle.h"
#include "ObserverRef.h"
#include "TestNotifications.h"

using testobs::Delivery;
using testobs::RecordingObserver;
using testobs::ValueNotification;

namespace {

// An observer whose id is chosen, to build references of given ids.
class FixedIdObserver : public IObserver {
 public:
  explicit FixedIdObserver(std::uint32_t id) : m_id(id) {}
  // Overriding the getter puts a chosen id in place of the one construction hands out, so the
  // ordering test can use ids that run against creation order, such as 9, 1, 3.
  std::uint32_t GetObserverId() const override { return m_id; }
  void ProcessNotification(INotification const&, unsigned int) override {}

 private:
  std::uint32_t m_id;
};

// Counts its deliveries and reports its own destruction through a flag owned by the test. The flag
// has to outlive the observer, because the destructor writes through the pointer; null means no
// report.
class CountingObserver : public IObserver {
 public:
  explicit CountingObserver(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
  // A copy carries over the count and the flag pointer, so the death of either observer sets the
  // same flag.
  CountingObserver(CountingObserver const&) = default;
  ~CountingObserver() override {
    if (m_destroyed) *m_destroyed = true;
  }
  void ProcessNotification(INotification const&, unsigned int) override { ++m_calls; }
  int m_calls = 0;

 private:
  bool* m_destroyed;
};

// The only observer made while the program starts: the first of the process.
std::uint32_t const g_firstObserverId = CountingObserver().GetObserverId();

}  // namespace

// The id was taken by a namespace-scope initialiser, not in a test body, so the order in which
// tests run does not affect it.
TEST(IObserverTest, TheFirstObserverOfTheProcessHasIdZero) { EXPECT_EQ(g_firstObserverId, 0u); }

TEST(IObserverTest, EachConstructionAndCopyTakesTheNextId) {
  CountingObserver first;
  CountingObserver second;
  // A copy must not inherit the id of its source, or two live observers would be indistinguishable
  // by id.
  CountingObserver copy(first);
  EXPECT_EQ(second.GetObserverId(), first.GetObserverId() + 1);
  EXPECT_EQ(copy.GetObserverId(), first.GetObserverId() + 2);
  // The counter holds the next id to hand out. If first got 5, second has 6, the copy 7, and the
  // counter stands at 8.
  EXPECT_EQ(IObserver::s_uiLastObserverId.load(), first.GetObserverId() + 3);
}

TEST(IObserverTest, IdsStayDistinctUnderConcurrentConstruction) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 2000;
  // The outer vector gets its full size before any thread starts, so each thread appends only to
  // its own inner vector and no lock is needed.
  std::vector<std::vector<std::uint32_t>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&ids, t] {
      // Each observer is a temporary that dies at once, so this also shows that the id of a
      // destroyed observer is not handed out again.
      for (int i = 0; i < kPerThread; ++i) ids[t].push_back(CountingObserver().GetObserverId());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::uint32_t> distinct;
  for (auto const& perThread : ids) distinct.insert(perThread.begin(), perThread.end());
  // A repeated id would collapse in the set and leave fewer than 8 * 2000 = 16000 entries.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(IObserverTest, ReferencesAreNewEqualAndDieWithTheObserver) {
  auto observer = std::make_unique<CountingObserver>();
  SharedPtr<ObserverRef> a = observer->GetObserverRef(7);
  SharedPtr<ObserverRef> b = observer->GetObserverRef(7);
  EXPECT_NE(a.Get(), b.Get());
  // Equality goes by content, here priority 7 and the same observer id, although the two
  // references are separate objects.
  EXPECT_TRUE(*a.Get() == *b.Get());
  EXPECT_EQ(a->GetObserverId(), observer->GetObserverId());
  EXPECT_EQ(a->GetObserverPriority(), 7u);

  ValueNotification note(1, 1);
  a->ProcessNotification(note, 99);
  EXPECT_EQ(observer->m_calls, 1);

  // Both references outlive the observer, so its destruction has to reach every one still held,
  // not just the latest.
  observer.reset();
  EXPECT_FALSE(a->DoesObserverExist());
  EXPECT_FALSE(b->DoesObserverExist());
  a->ProcessNotification(note, 0);  // reaches nothing, and must not touch the freed observer
}

// A long-lived observer registers and unregisters again and again, and each call makes a
// reference: those nobody holds any more are let go, those still held keep their observer's
// news, and an owning one still deletes it.
TEST(IObserverTest, ReferencesNobodyHoldsAreLetGo) {
  auto observer = std::make_unique<CountingObserver>();
  std::vector<SharedPtr<ObserverRef>> kept;
  for (int i = 0; i < 100000; ++i) {
    SharedPtr<ObserverRef> reference = observer->GetObserverRef(5);
    // Keeps the references made at i = 0, 10000, ... 90000, ten in all; the others are released at
    // the end of their iteration.
    if (i % 10000 == 0) kept.push_back(reference);
  }
  // With ten kept, the bound is 2 * 10 + 32 = 52. Some released references may linger for a while,
  // but the number must not grow with the 100000 calls.
  EXPECT_LE(observer->GetNumberOfHandedOutRefs(), 2 * kept.size() + 32);
  EXPECT_GE(observer->GetNumberOfHandedOutRefs(), kept.size());
  for (auto const& reference : kept) EXPECT_TRUE(reference->DoesObserverExist());
  observer.reset();
  for (auto const& reference : kept) EXPECT_FALSE(reference->DoesObserverExist());

  bool destroyed = false;
  // Created with a bare new because the owning reference will delete it; a smart pointer here
  // would delete it a second time.
  auto* owned = new CountingObserver(&destroyed);
  SharedPtr<ObserverRef> owner = owned->GetObserverRef(3);
  owner->TakeOwnership();
  // These references equal the owner in priority and id but do not own, so dropping them must
  // leave the observer alive.
  for (int i = 0; i < 1000; ++i) owned->GetObserverRef(3);
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(owner->DoesObserverExist());
  // Assigning an empty pointer drops the last holder of the owning reference, and that deletes the
  // observer.
  owner = SharedPtr<ObserverRef>();
  EXPECT_TRUE(destroyed);
}

TEST(IObserverTest, ObserverReceivesTheReferencePriority) {
  std::vector<Delivery> log;
  RecordingObserver observer("o", log);
  SharedPtr<ObserverRef> reference = observer.GetObserverRef(42);
  reference->ProcessNotification(ValueNotification(1, 3), 0);
  // The observer sees 42, the priority fixed when the reference was made, and not the 0 passed to
  // the call.
  EXPECT_EQ(log, (std::vector<Delivery>{{"o", 42, false, {3}}}));
}

TEST(IObserverTest, OwningReferenceDeletesItsObserver) {
  bool destroyed = false;
  {
    auto* observer = new CountingObserver(&destroyed);
    SharedPtr<ObserverRef> reference = observer->GetObserverRef(3);
    reference->TakeOwnership();
    // Taking ownership deletes nothing by itself; the observer goes when the reference leaves the
    // inner scope.
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

TEST(ObserverRefTest, OrdersByPriorityThenObserverId) {
  struct Row {
    unsigned int priority;
    std::uint32_t id;
  };
  // Priority decides first: (5, 9) comes before (7, 1) despite its larger id. The id only breaks
  // the tie between the two rows of priority 7.
  Row const rows[] = {{5, 9}, {7, 1}, {7, 3}};  // ascending
  std::vector<std::unique_ptr<FixedIdObserver>> observers;
  std::vector<SharedPtr<ObserverRef>> refs;
  for (Row const& row : rows) {
    observers.push_back(std::make_unique<FixedIdObserver>(row.id));
    refs.push_back(observers.back()->GetObserverRef(row.priority));
  }
  for (std::size_t i = 0; i < refs.size(); ++i) {
    for (std::size_t j = 0; j < refs.size(); ++j) {
      // All nine pairs are tried, including each element against itself, so the order has to be
      // strict. Comparing the pointers must order by what they refer to, not by address.
      EXPECT_EQ(refs[i] < refs[j], i < j) << i << " " << j;
      EXPECT_EQ(refs[i] == refs[j], i == j) << i << " " << j;
    }
  }
}

TEST(IObserverTest, DumpTextsNameTheClass) {
  CountingObserver observer;
  CXString text = observer.GetObserverClassNameHeirarchy();
  // Only the ten-character prefix is compared exactly; the class name is searched for in the text,
  // so its exact spelling and position stay open.
  EXPECT_EQ(CXString(text.Left(10)), CXString(u"IObserver "));
  EXPECT_GE(text.Find(u"CountingObserver"), 0);
  EXPECT_EQ(observer.GetDumpDisplayString(true), text);
}

TEST(IObserverSubjectTest, KindTexts) {
  struct Row {
    int kind;
    char16_t const* text;
  } const rows[] = {{1, u"IOSET_EVENT"}, {2, u"IOSET_FEATURECHANGE"}, {3, u"UNKNOWN!"}, {0, u"UNKNOWN!"}};
  for (Row const& row : rows) {
    // The values 3 and 0 lie on either side of the two named kinds and must fall through to the
    // unknown text.
    EXPECT_EQ(IObserverSubject::GetDebugDisplayString(static_cast<IObserverSubject::IObserverSubjectEnum>(row.kind)),
              CXString(row.text))
        << row.kind;
  }
  testobs::KeySubject subject(4);
  EXPECT_EQ(subject.GetIObserverSubjectType(), IObserverSubject::IOSET_EVENT);
  EXPECT_EQ(subject.GetTypeDebugDisplayString(), CXString(u"IOSET_EVENT"));
  CXString dump = subject.GetDumpDisplayString(false);
  EXPECT_EQ(CXString(dump.Left(30)), CXString(u"IObserverSubject(IOSET_EVENT) "));
  EXPECT_GE(dump.Find(u"KeySubject"), 0);
}

namespace {

NotificationBundle BundleOf(std::vector<int> const& values) {
  NotificationBundle bundle;
  // The notification is a temporary that dies with the statement, so the bundle has to keep its
  // own copy. The key is 1 throughout, which leaves the order to the value alone.
  for (int value : values) bundle.AddNotification(ValueNotification(1, value));
  return bundle;
}

}  // namespace

TEST(NotificationBundleTest, KeepsSortedDistinctCopies) {
  // The second 1 equals one already present and is dropped, so four additions leave three
  // elements.
  NotificationBundle bundle = BundleOf({3, 1, 2, 1});
  EXPECT_EQ(bundle.GetNumberOfNotifications(), 3u);
  EXPECT_EQ(testobs::ValuesOf(bundle), (std::vector<int>{1, 2, 3}));
  std::unique_ptr<INotification> clone = bundle.Clone();
  EXPECT_TRUE(clone->IsEqual(bundle));
}

TEST(NotificationBundleTest, OrderAndEquality) {
  struct Row {
    std::vector<int> left;
    std::vector<int> right;
    bool less;
    bool equal;
  } const rows[] = {
      {{}, {}, false, true},          {{}, {1}, true, false},          {{1}, {}, false, false},
      {{1, 2}, {1, 3}, true, false},  {{1, 3}, {1, 2}, false, false},  {{1}, {1, 2}, true, false},
      {{1, 2}, {1}, false, false},    {{1, 2}, {1, 2}, false, true},
  };
  // Bundles compare element by element: {1, 2} and {1, 3} are decided by 2 < 3, and a bundle that
  // is a prefix of the other, such as {1} of {1, 2}, is the lesser.
  for (Row const& row : rows) {
    NotificationBundle left = BundleOf(row.left);
    NotificationBundle right = BundleOf(row.right);
    EXPECT_EQ(left.LessThan(right), row.less) << ::testing::PrintToString(row.left) << " < "
                                              << ::testing::PrintToString(row.right);
    EXPECT_EQ(left.IsEqual(right), row.equal) << ::testing::PrintToString(row.left);
  }
  // Against a single notification: empty comes first, else the first element decides.
  ValueNotification single(1, 5);
  EXPECT_TRUE(BundleOf({}).LessThan(single));
  EXPECT_TRUE(BundleOf({4}).LessThan(single));
  EXPECT_FALSE(BundleOf({6}).LessThan(single));
  // A bundle of one element is not equal to a single notification, even when the key and value
  // agree.
  EXPECT_FALSE(BundleOf({5}).IsEqual(single));
}

TEST(NotificationBundleIteratorTest, ReadsDiscardsAndStopsAtTheEnd) {
  NotificationBundle bundle = BundleOf({1, 2, 3});
  NotificationBundleIterator iterator = bundle.GetIterator();
  EXPECT_EQ(static_cast<ValueNotification const&>(iterator.GetNext()).Value(), 1);
  // The copy stays between 1 and 2 while the original moves on past 2.
  NotificationBundleIterator before = iterator;
  EXPECT_EQ(static_cast<ValueNotification const&>(iterator.GetNext()).Value(), 2);
  before.Discard();  // removes 2, the element just read through the other iterator
  // Discarding ends the iterator that did it, although 3 is still in the bundle. The original has
  // already passed 2 and carries on to 3.
  EXPECT_FALSE(before.MoreNotifications());
  EXPECT_TRUE(iterator.MoreNotifications());
  EXPECT_EQ(static_cast<ValueNotification const&>(iterator.GetNext()).Value(), 3);
  EXPECT_EQ(testobs::ValuesOf(bundle), (std::vector<int>{1, 3}));

  // A try block stands here in place of EXPECT_THROW because the fields of the exception are
  // checked too; FAIL ends the test if nothing is thrown.
  try {
    iterator.GetNext();
    FAIL() << "no exception";
  } catch (ExceptionIteratorOutOfBounds const& e) {
    EXPECT_EQ(e.GetExceptionLocationFunctionName(), CXString(u"NotificationBundleIterator::GetNext"));
    EXPECT_EQ(e.GetExceptionLocationFileName(), CXString(u"utilities\\observermanager\\notificationbundleiterator"));
    EXPECT_TRUE(e.GetExceptionMesage().IsEmpty());
  }
  NotificationBundle empty;
  NotificationBundleIterator atEnd = empty.GetIterator();
  EXPECT_FALSE(atEnd.MoreNotifications());
  EXPECT_THROW(atEnd.GetNext(), ExceptionIteratorOutOfBounds);
  try {
    atEnd.Discard();
    FAIL() << "no exception";
  } catch (ExceptionIteratorOutOfBounds const& e) {
    EXPECT_EQ(e.GetExceptionLocationFunctionName(), CXString(u"NotificationBundleIterator::Discard"));
  }
  // Three elements less the one discarded: reading past the end changed nothing.
  EXPECT_EQ(bundle.GetNumberOfNotifications(), 2u);
}

namespace {

// A data source with only the two required steps.
class MinimalSource : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces&) override { ++m_integrated; }
  void UpdateCurrentSettings(FeatureServices&) override { ++m_updated; }
  int m_integrated = 0;
  int m_updated = 0;
};

}  // namespace

TEST(DataSourceTest, DefaultsAddNothing) {
  MinimalSource source;
  MinimalSource other;
  std::vector<DataSource*> sources{&other};
  // MinimalSource overrides none of the calls made through this reference, so the defaults of
  // DataSource run.
  DataSource& base = source;
  base.ProvideAdditionalDataSourceObjects(sources);
  // The list starts with one entry, so both an addition and a removal would show.
  EXPECT_EQ(sources, std::vector<DataSource*>{&other});
  base.Dump();

  AttributeBytesNameSpacesId nameSpace(7);
  AttributeBytesRawList list;
  EXPECT_FALSE(base.ExportSettings(nameSpace, list));
  // A refused export must leave its arguments as passed: the 7 is still there and the list is
  // still equal to a new one.
  EXPECT_EQ(nameSpace.GetNameSpaceId(), 7);
  EXPECT_TRUE(list == AttributeBytesRawList());
}
