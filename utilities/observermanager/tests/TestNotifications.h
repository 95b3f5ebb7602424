// Small concrete subjects, notifications and a recording observer for the observer tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "INotification.h"
#include "IObserver.h"
#include "IObserverSubject.h"
#include "Notification.h"
#include "NotificationBundle.h"

namespace testobs {

/// A subject named by a number; -1 is the wildcard that stands for every number.
class KeySubject : public IObserverSubject {
 public:
  // The base is told at construction whether this subject is a wildcard, so the key has no setter
  // that could put the two at odds.
  explicit KeySubject(int key) : IObserverSubject(IOSET_EVENT, key == -1), m_key(key) {}
  KeySubject(KeySubject const&) = default;
  int Key() const { return m_key; }
  // The shift by one maps the wildcard -1 to 0 and key 0 to 1. Equal keys give equal hashes.
  std::uint64_t GetHashValue() const override { return static_cast<std::uint64_t>(m_key + 1); }
  // Here -1 is an ordinary number: the wildcard equals only another wildcard.
  bool IsEqual(IObserverSubject const& other) const override { return m_key == Of(other); }
  bool IsEqualWithWildcards(IObserverSubject const& other) const override {
    return m_key == -1 || Of(other) == -1 || m_key == Of(other);
  }
  // Only the argument may be the wildcard: key 4 against -1 matches, -1 against 4 does not.
  bool IsEqualWithWildcardsOnlyOnRight(IObserverSubject const& other) const override {
    return Of(other) == -1 || m_key == Of(other);
  }
  bool LessThan(IObserverSubject const& other) const override { return m_key < Of(other); }
  std::unique_ptr<IObserverSubject> Clone() const override { return std::make_unique<KeySubject>(*this); }
  void Dump(bool, std::uint64_t) const override {}
  void ObserverDump(bool) const override {}
  int GetEnum() const override { return m_key; }

 private:
  // The cast is unchecked, so KeySubject may only be compared with other KeySubjects.
  static int Of(IObserverSubject const& other) { return static_cast<KeySubject const&>(other).m_key; }
  int m_key;
};

/// A subject of a group and a member, either of them -1 for every one; a registration with a
/// concrete group is indexed by it.
class GroupSubject : public IObserverSubject {
 public:
  GroupSubject(int group, int member)
      : IObserverSubject(IOSET_EVENT, group == -1 || member == -1), m_group(group), m_member(member) {}
  GroupSubject(GroupSubject const&) = default;
  // Group 2, member 3 gives 304, and (-1, -1) gives 0. Different pairs can share a hash, as (0,
  // 100) and (1, 0) do with 201, so a match still needs IsEqual.
  std::uint64_t GetHashValue() const override { return static_cast<std::uint64_t>(m_group * 100 + m_member + 101); }
  bool IsEqual(IObserverSubject const& other) const override {
    return m_group == Of(other).m_group && m_member == Of(other).m_member;
  }
  // Tries the one-sided match in both directions, so one side has to supply all the wildcards
  // needed: (1, -1) matches (1, 2), but (1, -1) and (-1, 2) do not match.
  bool IsEqualWithWildcards(IObserverSubject const& other) const override {
    return Of(other).IsEqualWithWildcardsOnlyOnRight(*this) || IsEqualWithWildcardsOnlyOnRight(other);
  }
  bool IsEqualWithWildcardsOnlyOnRight(IObserverSubject const& other) const override {
    GroupSubject const& o = Of(other);
    return (o.m_group == -1 || o.m_group == m_group) && (o.m_member == -1 || o.m_member == m_member);
  }
  // The group decides first and the member only within a group, so (1, 9) comes before (2, 0).
  bool LessThan(IObserverSubject const& other) const override {
    GroupSubject const& o = Of(other);
    return m_group != o.m_group ? m_group < o.m_group : m_member < o.m_member;
  }
  // Returns false and leaves the key untouched when the group is a wildcard, as no single group
  // could index it. A wildcard member does not matter: (3, -1) yields key 3.
  bool GetWildcardIndexKey(std::uint64_t& key) const override {
    if (m_group == -1) return false;
    key = static_cast<std::uint64_t>(m_group);
    return true;
  }
  std::unique_ptr<IObserverSubject> Clone() const override { return std::make_unique<GroupSubject>(*this); }
  void Dump(bool, std::uint64_t) const override {}
  void ObserverDump(bool) const override {}
  int GetEnum() const override { return m_group * 100 + m_member; }

 private:
  static GroupSubject const& Of(IObserverSubject const& other) { return static_cast<GroupSubject const&>(other); }
  int m_group;
  int m_member;
};

/// A notification about a KeySubject carrying a value; a value of -1 matches every value.
class ValueNotification : public Notification {
 public:
  ValueNotification(int key, int value) : m_subject(key), m_value(value) {}
  ValueNotification(ValueNotification const&) = default;
  int Value() const { return m_value; }
  int MatchedKey() const { return m_matchedKey; }
  // The cast gives null for another kind of notification, such as a bundle, which then counts as
  // unequal.
  bool IsEqual(INotification const& other) const override {
    auto const* o = dynamic_cast<ValueNotification const*>(&other);
    return o && o->m_subject.Key() == m_subject.Key() && o->m_value == m_value;
  }
  bool LessThan(INotification const& other) const override {
    auto const* o = dynamic_cast<ValueNotification const*>(&other);
    if (!o) return false;
    // The key outranks the value: key 1 with value 9 sorts before key 2 with value 0.
    if (m_subject.Key() != o->m_subject.Key()) return m_subject.Key() < o->m_subject.Key();
    return m_value < o->m_value;
  }
  std::unique_ptr<INotification> Clone() const override { return std::make_unique<ValueNotification>(*this); }
  void AboutToBeDeliveredTo(ObserverRef const&, unsigned int) const override {}
  void Dump(bool, std::uint64_t) const override {}
  IObserverSubject const& GetObserverSubject() const override { return m_subject; }
  // Remembers which registration matched, so a test can tell a wildcard from a concrete one: -1
  // for KeySubject(-1), 4 for KeySubject(4).
  void ProcessMatchingRegisteredObserverSubject(IObserverSubject const& registered) override {
    m_matchedKey = registered.GetEnum();
  }
  // The keys must be identical; only the value may be a wildcard, and only in the argument. (1, 3)
  // matches (1, -1), but not the other way round.
  bool IsEqualWithWildcards(INotification const& other) const override {
    auto const* o = dynamic_cast<ValueNotification const*>(&other);
    return o && o->m_subject.Key() == m_subject.Key() && (o->m_value == -1 || o->m_value == m_value);
  }
  bool IsEqualWithWildcardsOnlyOnRight(INotification const& other) const override { return IsEqualWithWildcards(other); }

 private:
  KeySubject m_subject;
  int m_value;
  // Starts at -2 because -1 already means a match with the wildcard subject.
  int m_matchedKey = -2;
};

/// The values a notification carries: one for a single notification, all of a bundle in order.
inline std::vector<int> ValuesOf(INotification const& notification) {
  std::vector<int> values;
  if (auto const* single = dynamic_cast<ValueNotification const*>(&notification)) values.push_back(single->Value());
  // Any notification that is neither of the two kinds gives an empty vector.
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    NotificationBundleIterator iterator = bundle->GetIterator();
    // The end has to be tested before each read, since GetNext throws there. The cast inside is
    // unchecked, so the bundle must hold nothing but ValueNotifications.
    while (iterator.MoreNotifications())
      values.push_back(static_cast<ValueNotification const&>(iterator.GetNext()).Value());
  }
  return values;
}

/// One delivery seen by a RecordingObserver.
struct Delivery {
  std::string observer;
  unsigned int priority;
  bool bundle;
  std::vector<int> values;
  // Memberwise comparison lets a test check a whole log against the expected deliveries in one
  // step.
  bool operator==(Delivery const&) const = default;
};

/// An observer that appends each delivery to a shared log and then runs an optional reaction.
class RecordingObserver : public IObserver {
 public:
  // The log is held by reference and must outlive the observer. Observers given the same log show
  // their deliveries in the order they happened.
  RecordingObserver(std::string name, std::vector<Delivery>& log) : m_name(std::move(name)), m_log(log) {}
  void ProcessNotification(INotification const& notification, unsigned int priority) override {
    bool isBundle = dynamic_cast<NotificationBundle const*>(&notification) != nullptr;
    // Logged before the reaction runs, so deliveries set off by the reaction come later in the
    // log. The values are copied out, and the entry keeps no link to the notification.
    m_log.push_back({m_name, priority, isBundle, ValuesOf(notification)});
    // A copy runs: the reaction may replace or clear itself.
    if (auto reaction = m_reaction) reaction(notification);
  }
  // Left empty, it converts to false and no reaction runs.
  std::function<void(INotification const&)> m_reaction;

 private:
  std::string m_name;
  std::vector<Delivery>& m_log;
};

}  // namespace testobs
