// Events: names, wildcard rules, the delivery order (concrete before wildcard registrations,
// then priority, then creation order) and the comparisons of event notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "EventObserverManager.h"
#include "EventWithFeatureNotification.h"
#include "RecordingObserver.h"

namespace {

using namespace DataModelIds;

// The range 21001 to 21163 holds 163 numbers and 156 of them have names, so seven are gaps; the
// table lists five of these. 21000 and 21164 probe one step outside each end, where the answer
// must be "UNKNOWN!" as well.
TEST(EventId, EveryNumberShowsItsNameOrUnknown) {
  struct Case {
    LONG number;
    char16_t const* name;
  } const cases[] = {
      {21001, u"EVENT_ANY"},
      {21012, u"EVENT_DRIVER_UI_SAVE"},
      {21013, u"UNKNOWN!"},
      {21014, u"EVENT_DRIVER_UI_INITIALIZE"},
      {21032, u"EVENT_DRIVER_UI_CUSTOM_SIZE_DELETE"},
      {21033, u"UNKNOWN!"},
      {21037, u"EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED"},
      {21053, u"UNKNOWN!"},
      {21062, u"EVENT_SETTINGS_UNDO_STATE_CHANGED"},
      {21126, u"EVENT_WORKFLOW_UI_IN_INITDIALOG"},
      {21127, u"UNKNOWN!"},
      {21130, u"EVENT_DRIVER_UI_SHARE_SAVED_SETTING"},
      {21161, u"EVENT_DRIVER_UI_ADD_DEVICE_TRAYS"},
      {21162, u"UNKNOWN!"},
      {21163, u"EVENT_NO_MORE_EVENTS"},
      {21000, u"UNKNOWN!"},
      {21164, u"UNKNOWN!"},
  };
  for (Case const& c : cases)
    EXPECT_TRUE(EventId::GetDebugDisplayString(static_cast<EventEnum>(c.number)) == CXString(c.name)) << c.number;
  // Every number of the range has a name or "UNKNOWN!", never an empty text.
  int named = 0;
  // The assertion on the length stops the test at the first empty text, while the count of names
  // catches a name that was lost or added without a change here.
  for (LONG number = 21001; number <= 21163; ++number) {
    CXString name = EventId::GetDebugDisplayString(static_cast<EventEnum>(number));
    ASSERT_GT(name.GetLength(), 0);
    if (!(name == CXString(u"UNKNOWN!"))) ++named;
  }
  EXPECT_EQ(named, 156);
  EXPECT_TRUE(EventId(EVENT_SETTINGS_UNDO_STATE_CHANGED).GetDumpDisplayString() ==
              CXString(u"EventId: EVENT_SETTINGS_UNDO_STATE_CHANGED"));
}

// EVENT_ANY is both the default event and the parent of a concrete one, and it has no parent
// itself, so a walk up the parents ends there.
TEST(EventId, WildcardAndParents) {
  EXPECT_EQ(EventId().GetEventEnum(), EVENT_ANY);
  EXPECT_FALSE(EventId().HasParent());
  EXPECT_TRUE(EventId(EVENT_DRIVER_UI_MAIN_OK).HasParent());
  EXPECT_EQ(EventId(EVENT_DRIVER_UI_MAIN_OK).GetParent().GetEventEnum(), EVENT_ANY);
  EventObserverSubject any{EventId()};
  EventObserverSubject ok{EventId(EVENT_DRIVER_UI_MAIN_OK)};
  EXPECT_TRUE(any.HasWildcards());
  EXPECT_FALSE(ok.HasWildcards());
  // Here the argument alone may hold the wildcard: "ok" matches "any", but "any" does not match
  // "ok". IsEqualWithWildcards accepts the wildcard on the receiving side too.
  EXPECT_TRUE(ok.IsEqualWithWildcardsOnlyOnRight(any));
  EXPECT_FALSE(any.IsEqualWithWildcardsOnlyOnRight(ok));
  EXPECT_TRUE(any.IsEqualWithWildcards(ok));
  EXPECT_EQ(ok.GetHashValue(), 21002u);
}

class EventDeliveryTest : public ::testing::Test {
 protected:
  std::vector<Delivery> m_log;
  EventObserverManager m_manager{CXString(u"DataModelEventObserverManager")};

  // Turns each delivery into text such as "b@26022", so that one comparison checks both who was
  // called and under which priority.
  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (Delivery const& d : m_log) order.push_back(d.observer + "@" + std::to_string(d.priority));
    return order;
  }
};

// The registrations run e, a, d, c, b, unlike the creation order, so that the two can be told
// apart. At 26022 b precedes c because it was created first, although c registered first. The
// wildcard e@26021 has the lowest number of those delivered, yet it follows d@26023 because
// concrete registrations go first.
TEST_F(EventDeliveryTest, ConcreteBeforeWildcardThenPriorityThenCreation) {
  // Created in this order: a, b, c, d, e.
  RecordingObserver a("a", m_log), b("b", m_log), c("c", m_log), d("d", m_log), e("e", m_log);
  const EventId fully(EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED);
  m_manager.RegisterObserver(e, EventObserverSubject(EventId()), 26021);
  m_manager.RegisterObserver(a, EventObserverSubject(EventId()), 26022);
  m_manager.RegisterObserver(d, EventObserverSubject(fully), 26023);
  m_manager.RegisterObserver(c, EventObserverSubject(fully), 26022);
  m_manager.RegisterObserver(b, EventObserverSubject(fully), 26022);
  // This registration is for another event, so "b@26021" must be absent from the expected order
  // even though b is called for its other registration.
  m_manager.RegisterObserver(b, EventObserverSubject(EventId(EVENT_DRIVER_UI_MAIN_OK)), 26021);
  m_manager.ProcessEventNotification(EventNotification(fully));
  EXPECT_EQ(Order(), (std::vector<std::string>{"b@26022", "c@26022", "d@26023", "e@26021", "a@26022"}));
}

TEST_F(EventDeliveryTest, NothingRegisteredNothingDeliveredAndUnregisterRemoves) {
  RecordingObserver a("a", m_log);
  m_manager.ProcessEventNotification(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)));
  EXPECT_FALSE(m_manager.HasObservers());
  m_manager.RegisterObserver(a, EventObserverSubject(EventId(EVENT_DRIVER_UI_MAIN_OK)), 26022);
  // Removal needs the same priority as the registration: 26021 does not match 26022, so the
  // observer stays until the next call names the right one.
  m_manager.UnregisterObserver(a, EventObserverSubject(EventId(EVENT_DRIVER_UI_MAIN_OK)), 26021);  // other priority
  EXPECT_TRUE(m_manager.HasObservers());
  m_manager.UnregisterObserver(a, EventObserverSubject(EventId(EVENT_DRIVER_UI_MAIN_OK)), 26022);
  EXPECT_FALSE(m_manager.HasObservers());
  m_manager.ProcessEventNotification(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)));
  EXPECT_TRUE(m_log.empty());
}

TEST(EventNotification, ComparisonsAndParameter) {
  model_fixture::ModelFixture fixture;
  int first = 1, second = 2;
  EventNotification plain(EventId(EVENT_DRIVER_UI_LOAD), &first);
  EventNotification other(EventId(EVENT_DRIVER_UI_LOAD), &second);
  EventWithFeatureNotification withFeature(EventId(EVENT_DRIVER_UI_LOAD),
                                           FeatureIdWithContext(FeatureId(model_fixture::Feature(model_fixture::kMedia))),
                                           nullptr);
  EXPECT_TRUE(plain.IsEqual(other));  // parameters are not compared
  // The comparison depends on the side it is called on: a plain notification ignores the feature
  // of the other, while one with a feature does not equal one without.
  EXPECT_TRUE(plain.IsEqual(withFeature));
  EXPECT_FALSE(withFeature.IsEqual(plain));
  EXPECT_FALSE(plain.LessThan(other));
  EXPECT_TRUE(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)).LessThan(plain));
  EventNotification copy = plain;
  EXPECT_EQ(copy.GetParam(), &first);
  copy = EventNotification(EventId(EVENT_DRIVER_UI_SAVE), &second);
  EXPECT_EQ(copy.GetParam(), &first);  // assignment copies the event only
  EXPECT_EQ(copy.GetEventId().GetEventEnum(), EVENT_DRIVER_UI_SAVE);
  EXPECT_EQ(withFeature.GetFeatureEnum(), model_fixture::kMedia);
}

}  // namespace
