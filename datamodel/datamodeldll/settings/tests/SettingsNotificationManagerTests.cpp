// The notification bookkeeping of a settings instance: pending, revoked, deferred and renumbered
// announcements checked against a brute-force model over random operation sequences; sharing of
// pending paths; the flush of a copy; the list-item events; the two holding scopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "CapabilityIdWithContext.h"
#include "DeferSettingsNotifications.h"
#include "DisableSettingsNotifications.h"
#include "EventObserverManager.h"
#include "EventWithFeatureNotification.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "IsNotLovOfLoaSettingIdWithContext.h"
#include "RecordingObserver.h"
#include "SettingsNotificationManager.h"

namespace {

using namespace model_fixture;
using namespace DataModelIds;
using SharedPath = SettingsNotificationManager::SharedPath;
// Numbers below 1000 are features, the others items (number - 1000).
using Elements = std::vector<LONG>;
using Change = std::pair<LONG, Elements>;  // kind, path

// Shifts item indexes out of the range of the features, so one number says which of the two an
// element is: item 3 is 1003.
constexpr LONG kItem = 1000;
// The path made of this one feature is what a flush sends to observers; the tests count it or
// leave it out of their comparisons.
constexpr LONG kFlushFeature = 764;

LONG Item(std::uint32_t index) { return kItem + static_cast<LONG>(index); }

// Turns {kCovers, 1001, kMedia} into the path kCovers, item 1, kMedia. The unique_ptr owns the
// path until release hands it to the SharedPath.
SharedPath PathOf(Elements const& elements) {
  auto path = std::make_unique<FeatureIdWithContext>();
  for (LONG element : elements) {
    if (element >= kItem) {
      path->PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(element - kItem)));
    } else {
      path->PushSetting(FeatureId(Feature(element)));
    }
  }
  return SharedPath(path.release());
}

// The reverse of PathOf, so ElementsOf(*PathOf(x).Get()) gives x again. Elements that aren't items
// are all read as features, so it suits paths of features and items and not paths with
// capabilities.
Elements ElementsOf(SettingIdWithContext const& path) {
  Elements elements;
  SettingIdWithContextIterator iterator = path.GetIterator();
  while (iterator.MoreAttributeIds()) {
    AttributeId const& id = iterator.GetNext();
    if (id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID) {
      elements.push_back(kItem + static_cast<LONG>(static_cast<ListOfValuesItemId const&>(id).GetItemIndex()));
    } else {
      elements.push_back(static_cast<FeatureId const&>(id).GetFeatureEnum());
    }
  }
  return elements;
}

SetOfSettingIds SetOf(std::vector<Elements> const& paths) {
  SetOfSettingIds set;
  // The temporary path lives to the end of this statement, which covers the insertion.
  for (Elements const& path : paths) set.InsertSetting(*PathOf(path).Get());
  return set;
}

SharedPath AnyFeature() {
  auto path = std::make_unique<FeatureIdWithContext>();
  // A default FeatureId is the wildcard, so a registration for this path hears of every feature.
  path->PushSetting(FeatureId());
  return SharedPath(path.release());
}

/// An observer of every feature change and event, and the settings object under test.
class SettingsNotificationTest : public ::testing::Test {
 protected:
  SettingsNotificationTest() {
    // The delayed priority leaves feature changes waiting until NotifyObservers runs. The tests
    // can therefore revoke or renumber them after the announcement and still see the outcome.
    m_manager.RegisterObserver(m_recorder, SETTINGS_ANY, AnyFeature(), FEAT_CHANGE_ANY, OBSERVER_PRIORITY_DELAYED);
    m_events.RegisterObserver(m_recorder, EventObserverSubject(EventId(EVENT_ANY)), 1);
  }

  /// Delivers what is staged and answers the feature changes received, the flush notification
  /// left out; a change received twice is there twice.
  std::multiset<Change> Deliver() {
    // Delivery may also run a flush, whose released changes land in the same log, so one call
    // collects both.
    m_manager.NotifyObservers();
    std::multiset<Change> received;
    for (Delivery const& delivery : m_log)
      for (FeatureChangeNotification const& change : delivery.changes) {
        Elements path = ElementsOf(change.GetSettingIdWithContext());
        // The flush is the manager's own signal and not an announced change. It is counted, and
        // left out so that results can be compared with what the test announced.
        if (path == Elements{kFlushFeature}) {
          ++m_flushes;
          continue;
        }
        received.insert({change.GetFeatureChangeId().GetFeatureChangeEnum(), path});
      }
    // The whole log goes, events included, so a test that wants events has to call TakeEvents
    // first.
    m_log.clear();
    return received;
  }

  /// Answers the events received so far (they arrive at once) and forgets them.
  std::vector<LONG> TakeEvents() {
    std::vector<LONG> events;
    for (Delivery const& delivery : m_log) events.insert(events.end(), delivery.events.begin(), delivery.events.end());
    // Removes the deliveries without feature changes, which are the ones just read, and keeps the
    // others for Deliver.
    m_log.erase(std::remove_if(m_log.begin(), m_log.end(), [](Delivery const& d) { return d.changes.empty(); }),
                m_log.end());
    return events;
  }

  // Members are built in this order and destroyed in reverse: the log before the recorder that
  // writes to it, and the managers before m_settings, which holds their addresses.
  ModelFixture m_fixture;
  std::vector<Delivery> m_log;
  int m_flushes = 0;
  RecordingObserver m_recorder{"recorder", m_log};
  FeatureChangeObserverManager m_manager{CXString(u"DataModelFeatureChangeObserverManager")};
  EventObserverManager m_events{CXString(u"DataModelEventObserverManager")};
  SettingsNotificationManager m_settings{SETTINGS_CURRENT, &m_manager, &m_events};
};

// ---- The brute-force model ----

/// What the bookkeeping should have pending, written from the rules of announcing, revoking,
/// deferring and renumbering, path by path.
class PendingModel {
 public:
  // Disabling is a count, since scopes nest; the gate is open again when the last of them has
  // closed.
  bool GateOpen() const { return m_disable == 0; }

  void Announce(std::vector<Elements> const& paths, LONG kind) {
    // With the gate closed an announcement is lost and not kept for later, in contrast to a
    // deferred one.
    if (!GateOpen()) return;
    for (Elements const& path : paths) {
      Elements full = WithItemIds(path);
      // While a deferral is open the path is just held back, and one staged earlier stays staged,
      // so it can be in both places. Without a deferral it is staged and taken out of the deferred
      // set; otherwise the next flush would send it a second time.
      if (m_defer > 0) {
        m_deferred[kind].insert(full);
      } else {
        m_staged.insert({kind, full});
        m_deferred[kind].erase(full);
      }
    }
  }

  // Revoking works with the gate closed too and reaches staged and deferred changes alike. Paths
  // are compared exactly as given, without filling in item ids, and changes below a revoked path
  // stay.
  void Revoke(std::vector<Elements> const& paths, LONG given) {
    for (Elements const& path : paths) {
      for (LONG kind : {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED}) {
        if (!Reaches(given, kind)) continue;
        m_staged.erase({kind, path});
        m_deferred[kind].erase(path);
      }
    }
  }

  /// Deleted items vanish, later items move down over them.
  void Delete(LONG list, std::set<std::uint32_t> const& deleted, std::uint32_t oldCount) {
    // With the gate closed nothing is renumbered either: pending paths keep the indexes they had.
    if (!GateOpen()) return;
    Renumber(list, [&](std::uint32_t index) -> long {
      // Deleting item 1 of four: 0 stays, 1 answers -1 for gone, and 3 has one deleted index below
      // it and becomes 2. Indexes at or past the old count were not part of the list and stay. The
      // set must not be empty, because its first, smallest index is read.
      if (deleted.count(index)) return -1;
      if (index < *deleted.begin() || index >= oldCount) return index;
      return index - static_cast<long>(std::count_if(deleted.begin(), deleted.end(), [&](auto d) { return d < index; }));
    });
  }

  void Swap(LONG list, std::uint32_t a, std::uint32_t b) {
    if (!GateOpen()) return;
    // The two indexes change places and every other one maps to itself.
    Renumber(list, [&](std::uint32_t index) -> long { return index == a ? b : index == b ? a : index; });
  }

  void OpenDefer() { ++m_defer; }
  void CloseDefer() {
    // Closing the outermost scope stages a flush, and only if something is waiting. Inner scopes
    // just count down.
    if (--m_defer == 0 && HasDeferred()) m_flushStaged = true;
  }
  void OpenDisable() { ++m_disable; }
  void CloseDisable() { --m_disable; }

  /// Everything staged, then what the flush releases in the same delivery. The flush runs after
  /// the observers of lower priority values were served, so they hear again of a path that was
  /// both staged and deferred.
  std::multiset<Change> Deliver() {
    // What was staged goes out first; the flush adds to it, and the multiset keeps a path that
    // comes twice.
    std::multiset<Change> delivered(m_staged.begin(), m_staged.end());
    m_staged.clear();
    if (m_flushStaged && m_defer == 0) {
      for (auto& [kind, paths] : m_deferred) {
        // If the gate is closed when the flush runs, the deferred changes are dropped: they aren't
        // sent, but the sets are emptied all the same.
        if (GateOpen())
          for (Elements const& path : paths) delivered.insert({kind, path});
        paths.clear();
      }
    }
    // The flush is used up even when another deferral is open at that moment. The deferred paths
    // then remain, and closing that deferral stages a new flush for them.
    m_flushStaged = false;
    return delivered;
  }

  bool IsDeferred(Elements const& path, LONG kind) const {
    auto entry = m_deferred.find(kind);
    // Deferred paths are stored with their item ids, so the question has to be completed in the
    // same way: {kCovers, kMedia} finds the entry for item 0.
    return entry != m_deferred.end() && entry->second.count(WithItemIds(path));
  }
  bool HasDeferred() const {
    return std::any_of(m_deferred.begin(), m_deferred.end(), [](auto const& entry) { return !entry.second.empty(); });
  }

  /// A list of collections entered without an item id is entered at item 0.
  static Elements WithItemIds(Elements const& path) {
    Elements full;
    for (std::size_t i = 0; i < path.size(); ++i) {
      full.push_back(path[i]);
      // Only a list with something behind it needs an item: {kCovers, kMedia} becomes {kCovers,
      // 1000, kMedia}, while {kCovers} alone stays. These two features are the only lists the
      // random paths use.
      bool inner = i + 1 < path.size();
      if (inner && (path[i] == kCovers || path[i] == kPageRanges) && path[i + 1] < kItem) full.push_back(kItem);
    }
    return full;
  }

 private:
  // 22001 reaches everything, 22013 everything but 22014, in either role.
  static bool Reaches(LONG given, LONG kind) {
    // FEAT_CHANGE_ANY and the exact kind always reach; the remaining case excludes just the one
    // kind that its name leaves out.
    if (given == kind || given == FEAT_CHANGE_ANY) return true;
    return given == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED && kind != FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;
  }

  /// Applies `mapping` (new index, or -1 for gone) to the item right after the top-level list.
  template <class Mapping>
  void Renumber(LONG list, Mapping mapping) {
    auto move = [&](Elements path) -> std::pair<bool, Elements> {
      // Paths that don't start with the list, or have no item right behind it, are kept unchanged,
      // so the list's own path survives a deletion of its items.
      if (path.size() < 2 || path[0] != list || path[1] < kItem) return {true, path};
      long index = mapping(static_cast<std::uint32_t>(path[1] - kItem));
      if (index < 0) return {false, path};
      path[1] = Item(static_cast<std::uint32_t>(index));
      return {true, path};
    };
    // The new paths go into a fresh set. Elements of a std::set can't be changed in place, and
    // during a swap the path moved from item 0 to 1 would run into the old entry for item 1 before
    // that one had moved.
    std::set<Change> staged;
    for (Change const& change : m_staged) {
      auto [kept, path] = move(change.second);
      if (kept) staged.insert({change.first, path});
    }
    m_staged.swap(staged);
    for (auto& [kind, paths] : m_deferred) {
      std::set<Elements> moved;
      for (Elements const& path : paths) {
        auto [kept, renumbered] = move(path);
        if (kept) moved.insert(renumbered);
      }
      paths.swap(moved);
    }
  }

  // A set, so announcing the same path and kind twice leaves one pending entry.
  std::set<Change> m_staged;
  std::map<LONG, std::set<Elements>> m_deferred;
  unsigned m_defer = 0;
  unsigned m_disable = 0;
  bool m_flushStaged = false;
};

TEST_F(SettingsNotificationTest, BookkeepingMatchesABruteForceModelOverRandomSequences) {
  // The fixed seed gives the same sequences on every run, so a failure can be repeated.
  std::mt19937 random(16104);
  // The remainder is used because the generator's raw output is fixed by the standard, while the
  // results of the library's distributions may differ between implementations. n must not be 0.
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  const FeatureChangeEnum kinds[] = {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED};
  const FeatureChangeEnum revokeKinds[] = {FEAT_CHANGE_ANY, FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED,
                              FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED};
  constexpr std::uint32_t kMaxItems = 5;

  for (int sequence = 0; sequence < 200; ++sequence) {
    // Each sequence has its own settings and model, but m_manager is the fixture's. Anything left
    // undelivered would turn up in the next sequence, hence the final delivery below.
    SettingsNotificationManager settings(SETTINGS_CURRENT, &m_manager, &m_events);
    PendingModel model;
    // The test keeps track of the list lengths itself; the manager is told the old length with
    // each deletion.
    std::map<LONG, std::uint32_t> counts{{kCovers, 3}, {kPageRanges, 3}};
    // The scopes refer to settings and are declared after it, so they are destroyed before it even
    // when a failed check leaves the loop early.
    std::vector<std::unique_ptr<DeferSettingsNotifications>> defers;
    std::vector<std::unique_ptr<DisableSettingsNotifications>> disables;
    std::vector<std::string> trail;

    // A path of the universe: top-level settings, the list itself, paths through its items.
    auto randomPath = [&](bool allowMissingItem) -> Elements {
      switch (pick(6)) {
        case 0: return {kCopies};
        case 1: return {kCovers};
        // With an empty list the upper bound becomes 1 and the path names item 0, which also keeps
        // pick from dividing by 0.
        case 2: return {kPageRanges, Item(pick(std::max(counts[kPageRanges], 1u)))};
        case 3:
          if (allowMissingItem) return {kCovers, kMedia};  // entered at item 0
          [[fallthrough]];
        default: return {kCovers, Item(pick(std::max(counts[kCovers], 1u))), pick(2) ? kMedia : kCopies};
      }
    };
    // One to three paths, possibly the same one more than once.
    auto randomPaths = [&](bool allowMissingItem) {
      std::vector<Elements> paths;
      for (std::uint32_t n = 1 + pick(3); n > 0; --n) paths.push_back(randomPath(allowMissingItem));
      return paths;
    };
    auto checkDelivery = [&] {
      std::multiset<Change> expected = model.Deliver();
      std::multiset<Change> received = Deliver();
      // ASSERT_EQ returns from this lambda only. The callers therefore ask HasFatalFailure and
      // leave the test themselves.
      ASSERT_EQ(received, expected) << "sequence " << sequence << " after " << ::testing::PrintToString(trail);
    };

    for (int step = 0; step < 50; ++step) {
      const LONG list = pick(2) ? kCovers : kPageRanges;
      // A reference, so the cases below change the length kept in the map.
      std::uint32_t& count = counts[list];
      // Eleven outcomes: two of them announce, and the default takes the last two, 9 and 10, for
      // delivery.
      switch (pick(11)) {
        case 0:
        case 1: {
          std::vector<Elements> paths = randomPaths(true);
          const FeatureChangeEnum kind = kinds[pick(2)];
          trail.push_back("announce");
          // A single path goes through the call for one path, several through the call for a set.
          // The model has one rule for both, so the two calls must behave alike.
          if (paths.size() == 1) {
            settings.NotifyObserversOfPathChange(*PathOf(paths[0]).Get(), kind);
          } else {
            settings.NotifyObserversOfChange(SetOf(paths), kind);
          }
          model.Announce(paths, kind);
          break;
        }
        case 2: {
          // Here the paths carry their item ids, since the model looks up a revoked path exactly
          // as written.
          std::vector<Elements> paths = randomPaths(false);
          const FeatureChangeEnum kind = revokeKinds[pick(4)];
          trail.push_back("revoke " + std::to_string(kind));
          settings.RevokeNotifications(SetOf(paths), kind);
          model.Revoke(paths, kind);
          break;
        }
        case 3: {
          // An empty list has nothing to delete. The break leaves the switch, and the check of the
          // deferred paths after it still runs.
          if (count == 0) break;
          std::vector<ListOfValuesItemId> deleted;
          std::set<std::uint32_t> unique;
          for (std::uint32_t n = 1 + pick(2); n > 0; --n) {
            std::uint32_t index = pick(count);
            // The same index may be drawn twice and the ids may be out of order. The manager gets
            // them like that, while the model uses the set: {2, 2} removes one item, and the
            // length drops by one.
            deleted.emplace_back(index);
            unique.insert(index);
          }
          trail.push_back("delete " + std::to_string(list) + " " + ::testing::PrintToString(unique) + " of " +
                          std::to_string(count));
          // The length passed is the one before the deletion, so count is reduced afterwards.
          settings.ListItemsDeleted(*PathOf({list}).Get(), deleted, count);
          model.Delete(list, unique, count);
          count -= static_cast<std::uint32_t>(unique.size());
          break;
        }
        case 4: {
          // Drawn less often than the other cases, so that lists aren't empty most of the time.
          if (count == 0 || pick(3) != 0) break;
          trail.push_back("delete all " + std::to_string(list));
          // A change of the whole list with its old length must act like deleting each of its
          // items, and the model is given just that: every index from 0 to count - 1.
          settings.NotifyObserversOfListChange(*PathOf({list}).Get(), count);
          std::set<std::uint32_t> all;
          for (std::uint32_t index = 0; index < count; ++index) all.insert(index);
          model.Delete(list, all, count);
          count = 0;
          break;
        }
        case 5: {
          if (count < 2) break;
          std::uint32_t a = pick(count), b = pick(count);
          if (a == b) break;
          trail.push_back("swap " + std::to_string(list) + " " + std::to_string(a) + " " + std::to_string(b));
          // Both directions of the swap are listed, so each of the two items has its own pair.
          settings.ListItemsReordered(*PathOf({list}).Get(),
                                      {{ListOfValuesItemId(a), ListOfValuesItemId(b)},
                                       {ListOfValuesItemId(b), ListOfValuesItemId(a)}});
          model.Swap(list, a, b);
          break;
        }
        case 6:
          // A new item goes to the end and moves no existing index, so neither the manager nor the
          // model has to hear of it.
          if (count < kMaxItems) ++count;
          break;
        case 7:
          // Opens a deferral, up to three deep, or closes the newest one. Destroying the scope
          // object is what ends the deferral.
          if (defers.size() < 3 && pick(2)) {
            trail.push_back("defer");
            defers.push_back(std::make_unique<DeferSettingsNotifications>(settings));
            model.OpenDefer();
          } else if (!defers.empty()) {
            trail.push_back("end defer");
            defers.pop_back();
            model.CloseDefer();
          }
          break;
        case 8:
          if (disables.size() < 2 && pick(3) == 0) {
            trail.push_back("disable");
            disables.push_back(std::make_unique<DisableSettingsNotifications>(settings));
            model.OpenDisable();
          } else if (!disables.empty()) {
            trail.push_back("end disable");
            disables.pop_back();
            model.CloseDisable();
          }
          break;
        default:
          trail.push_back("deliver");
          checkDelivery();
          if (HasFatalFailure()) return;
      }
      // Checked after every step, not just at delivery, so an error is found near the operation
      // that caused it. {kCovers, kMedia} lacks its item on purpose and must be answered like item
      // 0.
      for (Elements const& path : {Elements{kCopies}, Elements{kCovers}, Elements{kCovers, kItem + 1, kMedia},
                                   Elements{kCovers, kMedia}, Elements{kPageRanges, kItem + 2}})
        for (FeatureChangeEnum kind : kinds)
          ASSERT_EQ(settings.IsChangeDeferred(*PathOf(path).Get(), kind), model.IsDeferred(path, kind))
              << "sequence " << sequence << " after " << ::testing::PrintToString(trail);
    }
    // All scopes end before the last delivery. A disabling scope still open would make the flush
    // drop the deferred changes, and an open deferral would hold them back.
    while (!disables.empty()) {
      disables.pop_back();
      model.CloseDisable();
    }
    while (!defers.empty()) {
      defers.pop_back();
      model.CloseDefer();
    }
    trail.push_back("final deliver");
    checkDelivery();
    if (HasFatalFailure()) return;
    // Nothing may be left waiting once every scope is closed and the flush has been delivered.
    EXPECT_FALSE(settings.HasDeferredNotifications());
  }
}

// ---- Named cases ----

TEST_F(SettingsNotificationTest, ARepeatedAnnouncementSharesThePendingPath) {
  // One path object is announced twice, and the pending path is looked at after each announcement.
  SharedPath path = PathOf({kCovers, kItem + 1, kMedia});
  m_settings.NotifyObserversOfPathChange(*path.Get(), FEAT_CHANGE_VALUE_CHANGED);
  std::vector<SharedPath> first;
  m_settings.GetSentNotifications().at(FEAT_CHANGE_VALUE_CHANGED).PopulateVector(first);
  ASSERT_EQ(first.size(), 1u);

  m_settings.NotifyObserversOfPathChange(*path.Get(), FEAT_CHANGE_VALUE_CHANGED);
  std::vector<SharedPath> second;
  m_settings.GetSentNotifications().at(FEAT_CHANGE_VALUE_CHANGED).PopulateVector(second);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].Get(), first[0].Get());  // the very object the staged notification holds

  EXPECT_EQ(Deliver(), (std::multiset<Change>{{FEAT_CHANGE_VALUE_CHANGED, {kCovers, kItem + 1, kMedia}}}));
}

TEST_F(SettingsNotificationTest, ForgettingDeliveredAnnouncementsKeepsThePendingOnes) {
  m_settings.NotifyObserversOfPathChange(*PathOf({kMedia}).Get(), FEAT_CHANGE_VALUE_CHANGED);
  // Deliver also clears the log, so the recorder no longer holds the delivered path when the
  // forgetting below takes place.
  ASSERT_EQ(Deliver(), (std::multiset<Change>{{FEAT_CHANGE_VALUE_CHANGED, {kMedia}}}));
  m_settings.NotifyObserversOfPathChange(*PathOf({kCopies}).Get(), FEAT_CHANGE_SUPPORTED_CHANGED);
  m_settings.ForgetDeliveredNotifications();
  std::vector<SharedPath> kept;
  m_settings.GetSentNotifications().at(FEAT_CHANGE_VALUE_CHANGED).PopulateVector(kept);
  // The entry for the kind is still there after forgetting, with an empty set; at would throw if
  // it had been removed.
  EXPECT_TRUE(kept.empty());
  m_settings.GetSentNotifications().at(FEAT_CHANGE_SUPPORTED_CHANGED).PopulateVector(kept);
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_EQ(Deliver(), (std::multiset<Change>{{FEAT_CHANGE_SUPPORTED_CHANGED, {kCopies}}}));
}

// Observers of single paths only, each test with its own managers.
class SettingsNotificationReachTest : public ::testing::Test {
 protected:
  /// The paths of the feature changes delivered to `observer`, in order.
  std::vector<Elements> Received(std::string const& observer) const {
    // Delivers nothing itself: a test calls NotifyObservers first if it waits for delayed
    // observers.
    std::vector<Elements> paths;
    for (Delivery const& delivery : m_log)
      if (delivery.observer == observer)
        for (FeatureChangeNotification const& change : delivery.changes)
          paths.push_back(ElementsOf(change.GetSettingIdWithContext()));
    return paths;
  }

  ModelFixture m_fixture;
  std::vector<Delivery> m_log;
  RecordingObserver m_first{"first", m_log};
  RecordingObserver m_late{"late", m_log};
  FeatureChangeObserverManager m_manager{CXString(u"m")};
  SettingsNotificationManager m_settings{SETTINGS_CURRENT, &m_manager, nullptr};
};

// An announcement that reaches no registration is delivered to nobody and never waits as
// pending; one that reaches a registration waits as a copy of the announced path.
TEST_F(SettingsNotificationReachTest, OnlyWhatReachesARegistrationWaitsAsPending) {
  // Of the three paths announced below just {kMedia} has an observer; kCopies below an item of
  // kCovers is another path than those registered.
  m_manager.RegisterObserver(m_late, SETTINGS_ANY, PathOf({kMedia}), FEAT_CHANGE_ANY, OBSERVER_PRIORITY_DELAYED);
  SetOfSettingIds const announced = SetOf({{kMedia}, {kCopies}, {kCovers, kItem + 1, kCopies}});
  m_settings.NotifyObserversOfChange(announced, FEAT_CHANGE_VALUE_CHANGED);
  std::vector<SharedPath> pending, given;
  m_settings.GetSentNotifications().at(FEAT_CHANGE_VALUE_CHANGED).PopulateVector(pending);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(ElementsOf(*pending[0].Get()), Elements{kMedia});
  announced.PopulateVector(given);
  for (SharedPath const& path : given) EXPECT_NE(path.Get(), pending[0].Get());  // the caller's paths stay its own
  m_manager.NotifyObservers();
  EXPECT_EQ(Received("late"), std::vector<Elements>{Elements{kMedia}});
  m_log.clear();  // the recorded notifications share their paths, as does our look at them
  pending.clear();
  m_settings.ForgetDeliveredNotifications();
  EXPECT_FALSE(SettingsNotificationManager::HasPendingNotifications(m_settings.GetSentNotifications()));
}

// An observer served at once that registers for the other paths of the announcement while it
// is served hears those announced after its own, as when every path was sent regardless.
TEST_F(SettingsNotificationReachTest, ARegistrationMadeWhileServedReachesTheLaterPaths) {
  SetOfSettingIds const announced = SetOf({{kMedia}, {kCopies}, {kMediaAlt}, {kPageRanges}, {kMediaType}, {kTray}});
  std::vector<SharedPath> order;
  announced.PopulateVector(order);  // the order the paths are announced in
  // The middle of the set's own order, so there are paths announced before the trigger and after
  // it: with six paths it is the fourth, with three before and two after.
  std::size_t const trigger = order.size() / 2;
  // Priority 0 is served during the announcement itself, which lets the reaction register
  // observers while later paths are still to come.
  m_manager.RegisterObserver(m_first, SETTINGS_ANY, order[trigger], FEAT_CHANGE_VALUE_CHANGED, 0);
  m_first.m_react = [&](int calls) {
    // Registers on the first call alone; the observer reacts each time it is served.
    if (calls != 1) return;
    // Registers for the earlier paths as well. They were announced before anybody listened and
    // must not arrive later.
    for (std::size_t index = 0; index < order.size(); ++index)
      if (index != trigger)
        m_manager.RegisterObserver(m_late, SETTINGS_ANY, order[index], FEAT_CHANGE_VALUE_CHANGED,
                                   OBSERVER_PRIORITY_DELAYED);
  };
  m_settings.NotifyObserversOfChange(announced, FEAT_CHANGE_VALUE_CHANGED);
  EXPECT_EQ(Received("first"), std::vector<Elements>{ElementsOf(*order[trigger].Get())});
  m_log.clear();  // the recorded notification shares its path
  std::vector<Elements> later;
  for (std::size_t index = trigger + 1; index < order.size(); ++index) later.push_back(ElementsOf(*order[index].Get()));
  std::vector<SharedPath> pending;
  m_settings.ForgetDeliveredNotifications();  // the path served at once is delivered already
  m_settings.GetSentNotifications().at(FEAT_CHANGE_VALUE_CHANGED).PopulateVector(pending);
  EXPECT_EQ(pending.size(), later.size());
  m_manager.NotifyObservers();
  std::vector<Elements> received = Received("late");
  // The order of delivery isn't part of this check, so both sides are sorted.
  std::sort(received.begin(), received.end());
  std::sort(later.begin(), later.end());
  EXPECT_EQ(received, later);
}

// One set announced under several kinds at once is each kind announced in turn: the same
// deliveries in the same order, the same pending paths, none of them the caller's, also when an
// observer served at once registers meanwhile and when a path needs item ids.
TEST(SettingsNotificationKindsTest, OneSetUnderSeveralKindsIsEachKindInTurn) {
  ModelFixture fixture;
  using Seen = std::vector<std::pair<std::string, Change>>;
  std::vector<FeatureChangeEnum> const kinds = {FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_REQUIRED_CHANGED,
                                                FEAT_CHANGE_USER_DEFINABLE_CHANGED};
  // Runs the same scenario in a fresh set of managers and returns what the observers saw, in
  // order, and what was pending before delivery. together chooses between one call for the three
  // kinds and three calls, deferred wraps them in a deferral, and itemless adds a path that needs
  // an item id.
  auto run = [&](bool together, bool deferred, bool itemless) {
    // Declared before the recorders and the managers, so it outlives everything that writes to it.
    std::vector<Delivery> log;
    RecordingObserver first("first", log), late("late", log);
    FeatureChangeObserverManager manager{CXString(u"m")};
    SettingsNotificationManager settings{SETTINGS_CURRENT, &manager, nullptr};
    manager.RegisterObserver(late, SETTINGS_ANY, PathOf({kMedia}), FEAT_CHANGE_ANY, OBSERVER_PRIORITY_DELAYED);
    manager.RegisterObserver(first, SETTINGS_ANY, PathOf({kCopies}), FEAT_CHANGE_SUPPORTED_CHANGED, 0);
    // The first delivery of kCopies comes in the middle of the announcement and adds a second
    // observer for that path, so what is announced later has to reach `late` too.
    first.m_react = [&](int calls) {
      if (calls == 1)
        manager.RegisterObserver(late, SETTINGS_ANY, PathOf({kCopies}), FEAT_CHANGE_ANY, OBSERVER_PRIORITY_DELAYED);
    };
    SetOfSettingIds announced = SetOf({{kMedia}, {kCopies}, {kCovers, kItem + 1, kCopies}, {kPageRanges}});
    if (itemless) announced.InsertSetting(*PathOf({kCovers, kMedia}).Get());  // a list of collections without an item
    EXPECT_EQ(announced.NeedsParentListOfValuesItemIds(), itemless);
    {
      // An optional, so the deferral exists only when asked for. It ends with this block, and its
      // flush is staged before the pending paths are read.
      std::optional<DeferSettingsNotifications> scope;
      if (deferred) scope.emplace(settings);
      if (together) {
        settings.NotifyObserversOfChanges(announced, {FeatureChangeId(kinds[0]), FeatureChangeId(kinds[1]),
                                                      FeatureChangeId(kinds[2])});
      } else {
        for (FeatureChangeEnum kind : kinds) settings.NotifyObserversOfChange(announced, FeatureChangeId(kind));
      }
    }
    std::vector<SharedPath> given;
    announced.PopulateVector(given);
    std::multiset<Change> pending;
    for (FeatureChangeEnum kind : kinds) {
      // Looked up with find, because a kind may have no entry at all and at would throw then.
      auto sent = settings.GetSentNotifications().find(FeatureChangeId(kind));
      if (sent == settings.GetSentNotifications().end()) continue;
      std::vector<SharedPath> paths;
      sent->second.PopulateVector(paths);
      for (SharedPath const& path : paths) {
        pending.insert({kind, ElementsOf(*path.Get())});
        // Each pending path must be an object of its own and not one of the caller's set.
        for (SharedPath const& own : given) EXPECT_NE(own.Get(), path.Get());
      }
    }
    manager.NotifyObservers();
    Seen seen;
    for (Delivery const& delivery : log)
      for (FeatureChangeNotification const& change : delivery.changes) {
        Elements path = ElementsOf(change.GetSettingIdWithContext());
        // The flush differs between the deferred and the plain runs and isn't an announced change,
        // so it stays out.
        if (path != Elements{kFlushFeature})
          seen.push_back({delivery.observer, {change.GetFeatureChangeId().GetFeatureChangeEnum(), path}});
      }
    return std::make_pair(seen, pending);
  };
  for (bool deferred : {false, true})
    for (bool itemless : {false, true}) {
      // The kinds announced in turn are the reference, and the single call must match them.
      auto const [seenApart, pendingApart] = run(false, deferred, itemless);
      auto const [seenTogether, pendingTogether] = run(true, deferred, itemless);
      EXPECT_EQ(seenTogether, seenApart) << deferred << itemless;
      EXPECT_EQ(pendingTogether, pendingApart) << deferred << itemless;
      // Two empty results would be equal as well, so a minimum is asked for: three deliveries of
      // kMedia and one of kCopies to the observers present from the start, and two more of kCopies
      // to `late`, which registers on the way.
      EXPECT_GE(seenApart.size(), 6u) << deferred << itemless;  // media under every kind, the copies at least twice
    }
}

TEST_F(SettingsNotificationTest, DeletingAnItemRenumbersThePendingChangesOfLaterItems) {
  // Four items; a change of item 3 is pending, and one of item 1, which is deleted.
  m_settings.NotifyObserversOfChange(SetOf({{kCovers, kItem + 3, kMedia}, {kCovers, kItem + 1, kCopies}}),
                                     FEAT_CHANGE_VALUE_CHANGED);
  // Item 1 of four goes, and its pending change with it; item 3 moves down to 2. Both changes were
  // already staged, so the renumbering has to reach announcements that wait for delivery.
  m_settings.ListItemsDeleted(*PathOf({kCovers}).Get(), {ListOfValuesItemId(1)}, 4);
  EXPECT_EQ(Deliver(), (std::multiset<Change>{{FEAT_CHANGE_VALUE_CHANGED, {kCovers, kItem + 2, kMedia}}}));
}

TEST_F(SettingsNotificationTest, ADeferralHoldsBackUntilTheLastScopeClosesAndPostsOneFlush) {
  {
    DeferSettingsNotifications outer(m_settings);
    {
      DeferSettingsNotifications inner(m_settings);
      m_settings.NotifyObserversOfPathChange(*PathOf({kCovers, kItem + 2, kMedia}).Get(), FEAT_CHANGE_VALUE_CHANGED);
    }
    // The inner scope is closed but the outer one still counts, so nothing is released and no
    // flush goes out.
    EXPECT_TRUE(Deliver().empty());
    EXPECT_EQ(m_flushes, 0);
    // Renumbered while deferred: still held back, released with the new index.
    m_settings.ListItemsReordered(*PathOf({kCovers}).Get(), {{ListOfValuesItemId(2), ListOfValuesItemId(0)},
                                                             {ListOfValuesItemId(0), ListOfValuesItemId(2)}});
    EXPECT_TRUE(Deliver().empty());
  }
  EXPECT_EQ(Deliver(), (std::multiset<Change>{{FEAT_CHANGE_VALUE_CHANGED, {kCovers, kItem + 0, kMedia}}}));
  // Two scopes were opened, yet one flush was sent, for the closing of the outer one.
  EXPECT_EQ(m_flushes, 1);

  // Nothing deferred: no flush is posted.
  { DeferSettingsNotifications again(m_settings); }
  EXPECT_TRUE(Deliver().empty());
  EXPECT_EQ(m_flushes, 1);
}

TEST_F(SettingsNotificationTest, AnAnnouncementBeforeTheFlushTakesThePathOutOfTheDeferredOnes) {
  SharedPath path = PathOf({kCopies});
  {
    DeferSettingsNotifications scope(m_settings);
    m_settings.NotifyObserversOfPathChange(*path.Get(), FEAT_CHANGE_VALUE_CHANGED);
  }
  // The scope is closed and its flush staged, but until delivery the path still counts as
  // deferred.
  ASSERT_TRUE(m_settings.IsChangeDeferred(*path.Get(), FEAT_CHANGE_VALUE_CHANGED));
  // Announced outside a deferral, the path is staged and leaves the deferred set. If it stayed
  // there, the staged flush would deliver it again and the multiset below would hold it twice.
  m_settings.NotifyObserversOfPathChange(*path.Get(), FEAT_CHANGE_VALUE_CHANGED);
  EXPECT_FALSE(m_settings.IsChangeDeferred(*path.Get(), FEAT_CHANGE_VALUE_CHANGED));
  EXPECT_EQ(Deliver(), (std::multiset<Change>{{FEAT_CHANGE_VALUE_CHANGED, {kCopies}}}));  // once
}

TEST_F(SettingsNotificationTest, ACopyThatDefersFlushesItsOwnAnnouncements) {
  { DeferSettingsNotifications registers(m_settings); }
  // Opening a scope registers the manager for its flush, even if nothing is announced inside.
  ASSERT_TRUE(m_settings.IsRegisteredForFlush());

  SettingsNotificationManager copy(m_settings);
  // The registration belongs to one object and isn't copied. The copy has to register for itself
  // on its first deferral, or its held-back changes would never be released.
  EXPECT_FALSE(copy.IsRegisteredForFlush());
  {
    DeferSettingsNotifications scope(copy);
    copy.NotifyObserversOfPathChange(*PathOf({kCopies}).Get(), FEAT_CHANGE_VALUE_CHANGED);
  }
  EXPECT_TRUE(copy.IsRegisteredForFlush());
  EXPECT_EQ(Deliver(), (std::multiset<Change>{{FEAT_CHANGE_VALUE_CHANGED, {kCopies}}}));
  EXPECT_FALSE(copy.HasDeferredNotifications());
}

TEST_F(SettingsNotificationTest, ADestroyedCopyIsNeverReached) {
  {
    DeferSettingsNotifications scope(m_settings);
    m_settings.NotifyObserversOfPathChange(*PathOf({kMedia}).Get(), FEAT_CHANGE_VALUE_CHANGED);
  }
  {
    // Held by a pointer so that it is destroyed at the end of this block, while the flush it
    // staged is still waiting in m_manager.
    auto copy = std::make_unique<SettingsNotificationManager>(m_settings);
    {
      // The inner block ends the scope before the copy it refers to is destroyed.
      DeferSettingsNotifications scope(*copy);
      copy->NotifyObserversOfPathChange(*PathOf({kCopies}).Get(), FEAT_CHANGE_VALUE_CHANGED);
    }
    // Its flush and its registration outlive it.
  }
  // The flush still releases the original's kMedia, once. kCopies was known to the copy alone and
  // is gone with it.
  EXPECT_EQ(Deliver(), (std::multiset<Change>{{FEAT_CHANGE_VALUE_CHANGED, {kMedia}}}));
}

TEST_F(SettingsNotificationTest, ACopySharesThePendingPathsOfTheOriginal) {
  m_settings.NotifyObserversOfPathChange(*PathOf({kCopies}).Get(), FEAT_CHANGE_VALUE_CHANGED);
  SettingsNotificationManager copy(m_settings);
  std::vector<SharedPath> original, copied;
  m_settings.GetSentNotifications().at(FEAT_CHANGE_VALUE_CHANGED).PopulateVector(original);
  copy.GetSentNotifications().at(FEAT_CHANGE_VALUE_CHANGED).PopulateVector(copied);
  ASSERT_EQ(copied.size(), 1u);
  // The copy holds the very same path objects; they are shared, not duplicated.
  EXPECT_EQ(copied[0].Get(), original[0].Get());
  EXPECT_EQ(copy.GetDeferralCount(), 0u);
  EXPECT_EQ(copy.GetDisableCount(), 0u);
}

TEST_F(SettingsNotificationTest, ListItemEventsByInstanceAndPathKind) {
  struct Case {
    SettingsEnum instance;
    bool featurePath;
    std::vector<LONG> events;  // deleting, then reordering
  };
  // The deletion event goes out for the current settings alone, the reordering event for each of
  // the three instances, and a capability path causes neither.
  const Case cases[] = {
      {SETTINGS_CURRENT, true, {EVENT_SETTINGS_LIST_ITEMS_DELETED, EVENT_SETTINGS_LIST_ITEMS_REORDERED}},
      {SETTINGS_DEFAULT, true, {EVENT_SETTINGS_LIST_ITEMS_REORDERED}},
      {SETTINGS_CAPABILITIES, true, {EVENT_SETTINGS_LIST_ITEMS_REORDERED}},
      {SETTINGS_CURRENT, false, {}},  // a capability path sends neither
  };
  for (Case const& c : cases) {
    SettingsNotificationManager settings(c.instance, &m_manager, &m_events);
    SharedPath list = c.featurePath ? PathOf({kCovers}) : SharedPath(new CapabilityIdWithContext(FeatureIdWithContext(FeatureId(Feature(kMedia))), CAPTYPE_SUPPORTED_VALUES));
    settings.ListItemsDeleted(*list.Get(), {ListOfValuesItemId(1)}, 3);
    settings.ListItemsReordered(*list.Get(), {{ListOfValuesItemId(0), ListOfValuesItemId(1)}});
    // Events arrive during the calls above, so they are read without a call of NotifyObservers.
    EXPECT_EQ(TakeEvents(), c.events) << c.instance << " " << c.featurePath;
  }
  // Without an event manager nothing is sent and nothing fails.
  SettingsNotificationManager silent(SETTINGS_CURRENT, &m_manager, nullptr);
  silent.ListItemsDeleted(*PathOf({kCovers}).Get(), {ListOfValuesItemId(0)}, 1);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SettingsNotificationTest, TheDeletedItemsEventCarriesTheDeletedIds) {
  struct IdReader : IObserver {
    void ProcessNotification(INotification const& notification, unsigned int) override {
      auto const& event = dynamic_cast<EventWithFeatureNotification const&>(notification);
      // The ids come as an untyped pointer, so the cast has to name the type the sender used. They
      // are copied here, during the notification, and so don't depend on how long the sender keeps
      // its vector.
      ids = *static_cast<std::vector<ListOfValuesItemId> const*>(event.GetParam());
      path = ElementsOf(event.GetFeatureIdWithContext());
    }
    std::vector<ListOfValuesItemId> ids;
    Elements path;
  } reader;
  m_events.RegisterObserver(reader, EventObserverSubject(EventId(EVENT_SETTINGS_LIST_ITEMS_DELETED)), 1);
  m_settings.ListItemsDeleted(*PathOf({kPageRanges}).Get(), {ListOfValuesItemId(2), ListOfValuesItemId(0)}, 4);
  // The ids arrive in the order given, 2 before 0, and not sorted.
  EXPECT_EQ(reader.ids, (std::vector<ListOfValuesItemId>{ListOfValuesItemId(2), ListOfValuesItemId(0)}));
  EXPECT_EQ(reader.path, Elements{kPageRanges});
  // reader is a local and is destroyed before m_events, which must not keep a registration for it.
  m_events.UnregisterObserver(reader, EventObserverSubject(EventId(EVENT_SETTINGS_LIST_ITEMS_DELETED)), 1);
}

TEST_F(SettingsNotificationTest, DisablingScopesNestAndSetThePassFlagWhenTheLastCloses) {
  auto disable = std::make_unique<DisableSettingsNotifications>(m_settings);
  auto nested = std::make_unique<DisableSettingsNotifications>(m_settings);
  m_settings.NotifyObserversOfPathChange(*PathOf({kCopies}).Get(), FEAT_CHANGE_VALUE_CHANGED);
  EXPECT_EQ(m_settings.GetDisableCount(), 2u);
  // Two scopes are open, and closing one of them leaves the gate closed and the flag below unset.
  EXPECT_FALSE(m_settings.IsNotificationGateOpen());
  nested.reset();
  EXPECT_EQ(m_settings.GetDisableCount(), 1u);
  EXPECT_FALSE(m_settings.GetPassWhileHeldFlag());
  disable.reset();
  EXPECT_EQ(m_settings.GetDisableCount(), 0u);
  // The flag appears when the count reaches 0 and not with the first scope that closes.
  EXPECT_TRUE(m_settings.GetPassWhileHeldFlag());
  // The announcement made while disabled was dropped, so ending the scopes brings nothing back.
  EXPECT_TRUE(Deliver().empty());
}

TEST_F(SettingsNotificationTest, WithoutObserversNothingIsRecordedOrRegistered) {
  // This manager has no registrations, so an announcement to it has nobody to reach and isn't
  // recorded as pending.
  FeatureChangeObserverManager empty(CXString(u"Empty"));
  SettingsNotificationManager settings(SETTINGS_CURRENT, &empty, nullptr);
  settings.NotifyObserversOfPathChange(*PathOf({kCopies}).Get(), FEAT_CHANGE_VALUE_CHANGED);
  EXPECT_FALSE(SettingsNotificationManager::HasPendingNotifications(settings.GetSentNotifications()));

  SettingsNotificationManager detached(SETTINGS_CURRENT, nullptr, nullptr);
  { DeferSettingsNotifications scope(detached); }
  // With no observer manager at all, a deferral still passes without failing and marks the object
  // as registered.
  EXPECT_TRUE(detached.IsRegisteredForFlush());
  EXPECT_FALSE(detached.HasObservers());
}

TEST(IsNotLovOfLoaSettingIdWithContextTest, PicksPathsThatAreNotListsOfCollections) {
  ModelFixture fixture;
  struct Case {
    Elements path;
    bool picked;
  };
  // The leaf decides: {kCovers} alone is a list of collections, but a path that goes on through
  // one of its items ends in an ordinary setting and is picked.
  const Case cases[] = {
      {{kCovers}, false},                 // the list of collections itself
      {{kPageRanges}, true},              // a list of ranges
      {{kCovers, kItem + 1, kMedia}, true},
      {{kCopies}, true},
  };
  IsNotLovOfLoaSettingIdWithContext picker;
  for (Case const& c : cases) {
    SharedPath path = PathOf(c.path);
    EXPECT_EQ(picker(path), c.picked) << ::testing::PrintToString(c.path);
  }
}

}  // namespace
