// Tests of the observer managers: sending, priorities, deferred unregistration, bundling,
// replacement and revocation, loop guards and observers that throw.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "NotificationStagingArea.h"
#include "NotificationStagingAreaObserverProxy.h"
#include "ObserverManager.h"
#include "ObserverManagerWithNotificationBundling.h"
#include "TestNotifications.h"
#include "tlmwin/unicode.h"

using testobs::Delivery;
using testobs::GroupSubject;
using testobs::KeySubject;
using testobs::RecordingObserver;
using testobs::ValueNotification;

namespace {

using Log = std::vector<Delivery>;

// A manager whose observers log into one shared list.
class BundlingFixture : public ::testing::Test {
 protected:
  BundlingFixture() : manager(CXString(u"test"), true) {}

  // A new observer registered under `key` with `priority`; the fixture keeps it alive.
  RecordingObserver& Add(std::string const& name, unsigned int priority, int key) {
    observers.push_back(std::make_unique<RecordingObserver>(name, log));
    refs.push_back(observers.back()->GetObserverRef(priority));
    manager.RegisterObserver(refs.back(), KeySubject(key));
    return *observers.back();
  }
  void Send(int key, int value) { manager.SendNotification(ValueNotification(key, value), KeySubject(key)); }

  Log log;
  std::vector<std::unique_ptr<RecordingObserver>> observers;
  std::vector<SharedPtr<ObserverRef>> refs;
  ObserverManagerWithNotificationBundling manager;
};

// One observer "o" whose reference at priority 1 stands under key 1 of a manager with look-up
// (declared before the manager, so that the manager goes first, as in a caller's scope).
class OneObserverTest : public ::testing::Test {
 protected:
  OneObserverTest() { manager.RegisterObserver(ref, KeySubject(1)); }

  Log log;
  RecordingObserver observer{"o", log};
  SharedPtr<ObserverRef> ref = observer.GetObserverRef(1);
  ObserverManager manager{CXString(u"m"), true};
};

}  // namespace

TEST(ObserverManagerTest, ServesLowerPriorityFirstThenOlderObserver) {
  struct Row {
    unsigned int first;
    unsigned int second;
    Log expected;
  } const rows[] = {
      {26000, 25000, {{"b", 25000, false, {1}}, {"a", 26000, false, {1}}}},
      {25000, 26000, {{"a", 25000, false, {1}}, {"b", 26000, false, {1}}}},
      {7, 7, {{"a", 7, false, {1}}, {"b", 7, false, {1}}}},
  };
  for (bool lookUp : {true, false}) {
    for (Row const& row : rows) {
      Log log;
      RecordingObserver a("a", log);
      RecordingObserver b("b", log);
      SharedPtr<ObserverRef> ra = a.GetObserverRef(row.first);
      SharedPtr<ObserverRef> rb = b.GetObserverRef(row.second);
      ObserverManager manager(CXString(u"m"), lookUp);
      manager.RegisterObserver(rb, KeySubject(3));
      manager.RegisterObserver(ra, KeySubject(3));
      manager.RegisterObserver(ra, KeySubject(3));  // not duplicated
      manager.SendNotification(ValueNotification(3, 1), KeySubject(3));
      manager.SendNotification(ValueNotification(4, 1), KeySubject(4));  // nobody registered
      EXPECT_EQ(log, row.expected) << row.first << "/" << row.second << " lookUp " << lookUp;
    }
  }
}

TEST(ObserverManagerTest, WildcardEntriesAndMatchedSubject) {
  Log log;
  RecordingObserver exact("exact", log);
  RecordingObserver any("any", log);
  SharedPtr<ObserverRef> re = exact.GetObserverRef(1);
  SharedPtr<ObserverRef> ra = any.GetObserverRef(2);
  int matched = -2;
  any.m_reaction = [&](INotification const& n) { matched = static_cast<ValueNotification const&>(n).MatchedKey(); };
  ObserverManager manager(CXString(u"m"), true);
  manager.RegisterObserver(re, KeySubject(5));
  manager.RegisterObserver(ra, KeySubject(-1));
  manager.SendNotification(ValueNotification(5, 1), KeySubject(5));
  manager.SendNotification(ValueNotification(6, 2), KeySubject(6));
  EXPECT_EQ(log, (Log{{"exact", 1, false, {1}}, {"any", 2, false, {1}}, {"any", 2, false, {2}}}));
  EXPECT_EQ(matched, -1);  // the copy was told the wildcard registration it reached
  manager.UnregisterObserver(ra, KeySubject(-1));
  manager.UnregisterObserver(re, KeySubject(5));
  manager.UnregisterObserver(re, KeySubject(5));  // not registered any more: nothing
  EXPECT_FALSE(manager.HasObservers());
}

// Wildcard entries are found through their subjects' index keys, yet served in the table's
// order, the indexed ones among those without a key; removal and clean-up leave no stale index.
TEST(ObserverManagerTest, IndexedWildcardEntriesAreServedInTableOrder) {
  Log log;
  RecordingObserver a("a", log), b("b", log), c("c", log), d("d", log);
  SharedPtr<ObserverRef> ra = a.GetObserverRef(1);
  SharedPtr<ObserverRef> rb = b.GetObserverRef(1);
  SharedPtr<ObserverRef> rc = c.GetObserverRef(1);
  auto gone = std::make_unique<RecordingObserver>("gone", log);
  SharedPtr<ObserverRef> rg = gone->GetObserverRef(1);
  SharedPtr<ObserverRef> rd = d.GetObserverRef(1);
  ObserverManager manager(CXString(u"m"), true);
  manager.RegisterObserver(ra, GroupSubject(1, -1));   // indexed under 1
  manager.RegisterObserver(rc, GroupSubject(2, -1));   // indexed under 2
  manager.RegisterObserver(rg, GroupSubject(2, 7));    // exact
  manager.RegisterObserver(rg, GroupSubject(3, -1));   // indexed under 3
  manager.RegisterObserver(rb, GroupSubject(-1, 2));   // no key
  manager.RegisterObserver(rd, GroupSubject(-1, -1));  // no key
  manager.SendNotification(ValueNotification(0, 1), GroupSubject(1, 2));
  manager.SendNotification(ValueNotification(0, 2), GroupSubject(2, 5));
  EXPECT_EQ(log, (Log{{"d", 1, false, {1}}, {"b", 1, false, {1}}, {"a", 1, false, {1}},
                      {"d", 1, false, {2}}, {"c", 1, false, {2}}}));
  log.clear();
  manager.UnregisterObserver(rc, GroupSubject(2, -1));
  gone.reset();
  d.m_reaction = [&](INotification const&) { manager.UnregisterObserver(rd, GroupSubject(-1, -1)); };
  manager.SendNotification(ValueNotification(0, 3), GroupSubject(2, 5));  // deferred: clean-up runs
  manager.SendNotification(ValueNotification(0, 4), GroupSubject(3, 2));
  EXPECT_EQ(log, (Log{{"d", 1, false, {3}}, {"b", 1, false, {4}}}));
  manager.UnregisterObserver(ra, GroupSubject(1, -1));
  manager.UnregisterObserver(rb, GroupSubject(-1, 2));
  EXPECT_FALSE(manager.HasObservers());
}

// Whether a send would serve any entry, answered without sending: the same answer as a send,
// for exact, indexed and unindexed wildcard entries, with and without look-up of the exact one.
TEST(ObserverManagerTest, HasMatchingEntriesAnswersAsASendWould) {
  for (bool lookUp : {true, false}) {
    SCOPED_TRACE(lookUp ? "look-up" : "walk");
    Log log;
    RecordingObserver a("a", log), b("b", log);
    SharedPtr<ObserverRef> ra = a.GetObserverRef(1);
    SharedPtr<ObserverRef> rb = b.GetObserverRef(1);
    ObserverManager manager(CXString(u"m"), lookUp);
    EXPECT_FALSE(manager.HasMatchingEntries(GroupSubject(1, 2)));
    std::uint64_t generation = manager.GetRegistrationGeneration();
    manager.RegisterObserver(ra, GroupSubject(1, -1));  // indexed under 1
    manager.RegisterObserver(ra, GroupSubject(2, 7));   // exact
    manager.RegisterObserver(rb, GroupSubject(-1, 5));  // no key
    EXPECT_EQ(manager.GetRegistrationGeneration(), generation + 3);
    for (int group : {1, 2, 3}) {
      for (int member : {2, 5, 7}) {
        SCOPED_TRACE(testing::Message() << group << "/" << member);
        log.clear();
        bool const answer = manager.HasMatchingEntries(GroupSubject(group, member));
        manager.SendNotification(ValueNotification(0, 1), GroupSubject(group, member));
        EXPECT_EQ(answer, !log.empty());
      }
    }
    generation = manager.GetRegistrationGeneration();
    manager.UnregisterObserver(rb, GroupSubject(-1, 5));
    manager.UnregisterObserver(ra, GroupSubject(2, 7));
    EXPECT_FALSE(manager.HasMatchingEntries(GroupSubject(3, 5)));
    EXPECT_FALSE(manager.HasMatchingEntries(GroupSubject(2, 7)));
    EXPECT_TRUE(manager.HasMatchingEntries(GroupSubject(1, 9)));
    EXPECT_EQ(manager.GetRegistrationGeneration(), generation);  // removals make no subject reach more
  }
}

// The filters that spare the look-ups follow removals: after many entries and index keys come
// and go (their bits rebuilt on the way), exactly the registered ones are reached.
TEST(ObserverManagerTest, EntriesThatComeAndGoAreFoundExactlyWhileRegistered) {
  Log log;
  RecordingObserver a("a", log);
  SharedPtr<ObserverRef> ra = a.GetObserverRef(1);
  // Exact entries in one manager, indexed wildcard entries in the other.
  ObserverManager exact(CXString(u"exact"), true);
  ObserverManager indexed(CXString(u"indexed"), true);
  constexpr int kCount = 300;
  for (int key = 0; key < kCount; ++key) {
    exact.RegisterObserver(ra, KeySubject(key));
    indexed.RegisterObserver(ra, GroupSubject(key, -1));
  }
  auto registered = [](int key) { return key % 7 == 0; };
  for (int key = 0; key < kCount; ++key) {
    if (registered(key)) continue;
    exact.UnregisterObserver(ra, KeySubject(key));
    indexed.UnregisterObserver(ra, GroupSubject(key, -1));
  }
  for (int key = 0; key < kCount + 20; ++key) {
    SCOPED_TRACE(key);
    bool const expected = key < kCount && registered(key);
    EXPECT_EQ(exact.HasMatchingEntries(KeySubject(key)), expected);
    EXPECT_EQ(indexed.HasMatchingEntries(GroupSubject(key, 3)), expected);
    log.clear();
    exact.SendNotification(ValueNotification(key, 1), KeySubject(key));
    indexed.SendNotification(ValueNotification(key, 2), GroupSubject(key, 3));
    EXPECT_EQ(log.size(), expected ? 2u : 0u);
  }
  // Registered again after the rebuilds, an entry is found again.
  exact.RegisterObserver(ra, KeySubject(1));
  indexed.RegisterObserver(ra, GroupSubject(1, -1));
  EXPECT_TRUE(exact.HasMatchingEntries(KeySubject(1)));
  EXPECT_TRUE(indexed.HasMatchingEntries(GroupSubject(1, 3)));
}

TEST_F(OneObserverTest, SelfUnregistrationIsDeferredToTheOutermostSend) {
  SharedPtr<ObserverRef> first = ref;
  SharedPtr<ObserverRef> second = observer.GetObserverRef(2);
  manager.RegisterObserver(second, KeySubject(1));
  bool hadObserversInside = false;
  observer.m_reaction = [&](INotification const&) {
    manager.UnregisterObserver(first, KeySubject(1));
    manager.UnregisterObserver(second, KeySubject(1));
    manager.SendNotification(ValueNotification(1, 9), KeySubject(1));  // nested: reaches nobody
    hadObserversInside = manager.HasObservers();
  };
  manager.SendNotification(ValueNotification(1, 1), KeySubject(1));
  EXPECT_EQ(log, (Log{{"o", 1, false, {1}}}));
  EXPECT_TRUE(hadObserversInside);
  EXPECT_FALSE(manager.HasObservers());
}

TEST_F(OneObserverTest, ReRegistrationDuringDeliveryKeepsTheFreshPair) {
  observer.m_reaction = [&](INotification const&) {
    observer.m_reaction = nullptr;
    manager.UnregisterObserver(ref, KeySubject(1));
    manager.RegisterObserver(ref, KeySubject(1));
  };
  manager.SendNotification(ValueNotification(1, 1), KeySubject(1));
  manager.SendNotification(ValueNotification(1, 2), KeySubject(1));
  EXPECT_EQ(log, (Log{{"o", 1, false, {1}}, {"o", 1, false, {2}}}));
}

TEST(ObserverManagerTest, DestroyedObserversArePurgedAtCleanUp) {
  Log log;
  auto gone = std::make_unique<RecordingObserver>("gone", log);
  RecordingObserver stays("stays", log);
  SharedPtr<ObserverRef> rg = gone->GetObserverRef(1);
  SharedPtr<ObserverRef> rs = stays.GetObserverRef(2);
  ObserverManager manager(CXString(u"m"), true);
  manager.RegisterObserver(rg, KeySubject(1));
  manager.RegisterObserver(rs, KeySubject(2));
  gone.reset();
  stays.m_reaction = [&](INotification const&) { manager.UnregisterObserver(rs, KeySubject(2)); };
  manager.SendNotification(ValueNotification(1, 1), KeySubject(1));  // reaches nothing
  manager.SendNotification(ValueNotification(2, 1), KeySubject(2));  // deferred: clean-up runs
  EXPECT_EQ(log, (Log{{"stays", 2, false, {1}}}));
  EXPECT_FALSE(manager.HasObservers());
}

TEST(ObserverManagerTest, OtherExceptionsUnregisterOnlyFromTheServedSubject) {
  Log log;
  RecordingObserver thrower("thrower", log);
  RecordingObserver other("other", log);
  SharedPtr<ObserverRef> rt = thrower.GetObserverRef(1);
  SharedPtr<ObserverRef> ro = other.GetObserverRef(2);
  thrower.m_reaction = [](INotification const&) { throw 42; };
  ObserverManager manager(CXString(u"m"), true);
  for (int key : {1, 2}) manager.RegisterObserver(rt, KeySubject(key));
  manager.RegisterObserver(ro, KeySubject(1));
  manager.SendNotification(ValueNotification(1, 1), KeySubject(1));
  manager.SendNotification(ValueNotification(1, 2), KeySubject(1));
  manager.SendNotification(ValueNotification(2, 3), KeySubject(2));
  EXPECT_EQ(log, (Log{{"thrower", 1, false, {1}},
                      {"other", 2, false, {1}},
                      {"other", 2, false, {2}},
                      {"thrower", 1, false, {3}}}));
}

TEST(ObserverManagerTest, StandardExceptionPropagatesAndRestoresTheDepth) {
  Log log;
  RecordingObserver thrower("thrower", log);
  RecordingObserver later("later", log);
  SharedPtr<ObserverRef> rt = thrower.GetObserverRef(1);
  SharedPtr<ObserverRef> rl = later.GetObserverRef(2);
  thrower.m_reaction = [](INotification const&) { throw std::runtime_error("failed"); };
  ObserverManager manager(CXString(u"m"), true);
  manager.RegisterObserver(rt, KeySubject(1));
  manager.RegisterObserver(rl, KeySubject(1));
  EXPECT_THROW(manager.SendNotification(ValueNotification(1, 1), KeySubject(1)), std::runtime_error);
  EXPECT_EQ(log.size(), 1u);  // the walk stopped at the thrower
  // Back at depth 0: unregistration is immediate again, so the entry goes with its last pair.
  manager.UnregisterObserver(rt, KeySubject(1));
  manager.UnregisterObserver(rl, KeySubject(1));
  EXPECT_FALSE(manager.HasObservers());
}

TEST_F(OneObserverTest, DeferredUnregistrationSurvivesAPropagatingException) {
  observer.m_reaction = [&](INotification const&) {
    manager.UnregisterObserver(ref, KeySubject(1));
    throw std::logic_error("after unregistering");
  };
  EXPECT_THROW(manager.SendNotification(ValueNotification(1, 1), KeySubject(1)), std::logic_error);
  EXPECT_FALSE(manager.HasObservers());  // the clean-up ran on the way out
}

TEST(ObserverManagerTest, ManagerRelaysNotificationsAndBundles) {
  Log log;
  RecordingObserver observer("o", log);
  SharedPtr<ObserverRef> ref = observer.GetObserverRef(1);
  ObserverManager inner(CXString(u"inner"), true);
  inner.RegisterObserver(ref, KeySubject(2));
  SharedPtr<ObserverRef> innerRef = inner.GetObserverRef(1);
  ObserverManager outer(CXString(u"outer"), true);
  outer.RegisterObserver(innerRef, KeySubject(2));
  outer.SendNotification(ValueNotification(2, 1), KeySubject(2));
  NotificationBundle bundle;
  bundle.AddNotification(ValueNotification(2, 5));
  bundle.AddNotification(ValueNotification(3, 6));  // nobody registered under 3
  inner.ProcessNotification(bundle, 0);
  EXPECT_EQ(log, (Log{{"o", 1, false, {1}}, {"o", 1, false, {5}}}));
}

TEST_F(BundlingFixture, PriorityZeroAtOnceOthersBundledOnNotify) {
  Add("now", 0, 1);
  Add("later", 5, 1);
  for (int value : {3, 1, 2, 1}) Send(1, value);
  // Deliveries that end of themselves drop nothing.
  struct Checked {
    ObserverManagerWithNotificationBundling& manager;
    ~Checked() { EXPECT_FALSE(manager.GetDroppedDeliveries().Any()); }
  } const checked{manager};
  EXPECT_EQ(log, (Log{{"now", 0, false, {3}}, {"now", 0, false, {1}}, {"now", 0, false, {2}}, {"now", 0, false, {1}}}));
  log.clear();
  manager.NotifyObservers();
  EXPECT_EQ(log, (Log{{"later", 5, true, {1, 2, 3}}}));
  manager.NotifyObservers();  // nothing left waiting
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(BundlingFixture, DisablingNestsAndTheLastEnableDelivers) {
  Add("o", 5, 1);
  Send(1, 1);
  manager.DisableObserverNotification();
  manager.DisableObserverNotification();
  manager.NotifyObservers();
  manager.EnableObserverNotification();
  EXPECT_TRUE(log.empty());
  manager.EnableObserverNotification();
  EXPECT_EQ(log, (Log{{"o", 5, true, {1}}}));

  // An unpaired enable is ignored: the count does not wrap round.
  manager.EnableObserverNotification();
  manager.DisableObserverNotification();
  Send(1, 2);
  manager.NotifyObservers();
  EXPECT_EQ(log.size(), 1u);
  manager.EnableObserverNotification();
  EXPECT_EQ(log.back(), (Delivery{"o", 5, true, {2}}));
}

TEST_F(BundlingFixture, NestedNotifyServesOnlyWhatSortsBefore) {
  RecordingObserver& middle = Add("p10", 10, 1);
  Add("p5", 5, 2);
  Add("p20", 20, 3);
  middle.m_reaction = [&](INotification const&) {
    middle.m_reaction = nullptr;
    Send(2, 1);
    Send(3, 1);
    manager.NotifyObservers();
    log.push_back({"nested call returned", 0, false, {}});
  };
  Send(1, 1);
  manager.NotifyObservers();
  EXPECT_EQ(log, (Log{{"p10", 10, true, {1}},
                      {"p5", 5, true, {1}},
                      {"nested call returned", 0, false, {}},
                      {"p20", 20, true, {1}}}));
}

TEST_F(BundlingFixture, LoopGuards) {
  struct Row {
    bool sameBundleEachTime;
    std::size_t served;
  } const rows[] = {{false, 21}, {true, 12}};
  for (Row const& row : rows) {
    log.clear();
    RecordingObserver& looping = Add("loop", 5, 7);
    int next = 0;
    looping.m_reaction = [&](INotification const&) { Send(7, row.sameBundleEachTime ? 0 : ++next); };
    manager.ClearDroppedDeliveries();
    Send(7, 0);
    manager.NotifyObservers();
    EXPECT_EQ(log.size(), row.served) << row.sameBundleEachTime;
    // The bundle the guard dropped is noted with its observer's priority.
    EXPECT_EQ(manager.GetDroppedDeliveries().bundles, 1u) << row.sameBundleEachTime;
    EXPECT_EQ(manager.GetDroppedDeliveries().priorities, std::set<unsigned int>{5}) << row.sameBundleEachTime;
    looping.m_reaction = nullptr;
    manager.UnregisterObserver(refs.back(), KeySubject(7));
  }
}

// A change an observer makes while its bundle is delivered can be told to come from it: the
// manager names the observer in delivery, the innermost of nested ones, and none outside.
TEST_F(BundlingFixture, TheObserverInDeliveryIsKnownWhileItIsServed) {
  RecordingObserver& outer = Add("outer", 10, 1);
  RecordingObserver& inner = Add("inner", 5, 2);
  std::vector<std::string> seen;
  auto name = [this] {
    SharedPtr<ObserverRef> const serving = manager.GetObserverInDelivery();
    return serving.Get() ? std::to_string(serving->GetObserverPriority()) + " " +
                               tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(serving->GetObserverName()))
                         : std::string("none");
  };
  outer.m_reaction = [&](INotification const&) {
    outer.m_reaction = nullptr;
    seen.push_back(name());
    Send(2, 1);
    manager.NotifyObservers();
    seen.push_back(name());
  };
  inner.m_reaction = [&](INotification const&) { seen.push_back(name()); };
  EXPECT_EQ(name(), "none");
  Send(1, 1);
  manager.NotifyObservers();
  EXPECT_EQ(name(), "none");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].substr(0, 3), "10 ");
  EXPECT_NE(seen[0].find("RecordingObserver"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1].substr(0, 2), "5 ");
  EXPECT_EQ(seen[2].substr(0, 3), "10 ");
}

TEST_F(BundlingFixture, ReplaceStagesOnlyForObserversThatLostTheOld) {
  Add("now", 0, 2);
  Add("hadA", 5, 1);
  manager.RegisterObserver(refs.back(), KeySubject(2));
  Add("noA", 6, 3);
  manager.RegisterObserver(refs.back(), KeySubject(2));
  Send(1, 10);  // A, waiting for hadA
  Send(3, 30);  // C, waiting for noA
  manager.ReplaceNotification(ValueNotification(1, -1), ValueNotification(2, 20));
  EXPECT_EQ(log, (Log{{"now", 0, false, {20}}}));
  manager.NotifyObservers();
  EXPECT_EQ(log, (Log{{"now", 0, false, {20}}, {"hadA", 5, true, {20}}, {"noA", 6, true, {30}}}));

  // The replacement is over: staging reaches everybody again.
  Send(2, 21);
  manager.NotifyObservers();
  EXPECT_EQ(log.size(), 6u);
}

TEST_F(BundlingFixture, ReplacementEndsWhenAnObserverThrows) {
  RecordingObserver& now = Add("now", 0, 2);
  Add("waiting", 5, 2);
  now.m_reaction = [](INotification const&) { throw std::runtime_error("refused"); };
  EXPECT_THROW(manager.ReplaceNotification(ValueNotification(1, -1), ValueNotification(2, 1)), std::runtime_error);
  now.m_reaction = nullptr;
  Send(2, 2);
  manager.NotifyObservers();
  EXPECT_EQ(log.back(), (Delivery{"waiting", 5, true, {2}}));
}

TEST_F(BundlingFixture, RevokeRemovesOnlyMatchingWaitingNotifications) {
  Add("o", 5, 1);
  Send(1, 1);
  Send(1, 2);
  manager.RevokeNotification(ValueNotification(9, -1));  // nobody has it waiting
  manager.RevokeNotification(ValueNotification(1, 2));
  manager.AddNotification(ValueNotification(1, 3), KeySubject(1));
  manager.NotifyObservers();
  EXPECT_EQ(log, (Log{{"o", 5, true, {1, 3}}}));

  Send(1, 4);
  manager.RevokeNotification(ValueNotification(1, -1));  // the emptied bundle stays waiting
  manager.NotifyObservers();
  EXPECT_EQ(log.back(), (Delivery{"o", 5, true, {}}));
}

TEST_F(BundlingFixture, ThrowingObserverDuringNotifyLeavesLaterDeliveriesIntact) {
  RecordingObserver& first = Add("first", 5, 1);
  Add("second", 10, 2);
  first.m_reaction = [](INotification const&) { throw std::runtime_error("failed"); };
  Send(1, 1);
  Send(2, 1);
  EXPECT_THROW(manager.NotifyObservers(), std::runtime_error);
  EXPECT_EQ(log.size(), 1u);
  // The in-delivery mark is gone: the next pass serves priority 10 although 5 failed.
  first.m_reaction = [](INotification const&) { throw 7; };  // swallowed
  Send(1, 2);
  manager.NotifyObservers();
  EXPECT_EQ(log, (Log{{"first", 5, true, {1}}, {"first", 5, true, {2}}, {"second", 10, true, {1}}}));
}

TEST(NotificationStagingAreaProxyTest, StagesForTheTarget) {
  Log log;
  RecordingObserver target("target", log);
  SharedPtr<ObserverRef> ref = target.GetObserverRef(4);
  NotificationStagingArea area;
  NotificationStagingAreaObserverProxy proxy(ref, area);
  EXPECT_EQ(proxy.GetObserverId(), target.GetObserverId());
  EXPECT_GE(proxy.GetObserverClassNameHeirarchy().Find(u" -> "), 0);
  proxy.ProcessNotification(ValueNotification(1, 2), 0);
  NotificationBundle bundle;
  bundle.AddNotification(ValueNotification(1, 1));
  proxy.ProcessNotification(bundle, 0);
  area.NotifyObservers();
  EXPECT_EQ(log, (Log{{"target", 4, true, {1, 2}}}));

  proxy.ProcessNotification(ValueNotification(1, 3), 0);
  area.RemoveObserver(ref);
  area.NotifyObservers();
  EXPECT_EQ(log.size(), 1u);
}
