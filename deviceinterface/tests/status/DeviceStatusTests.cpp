// Tests of the status base against the real data model: alerts replaced, colorant levels written
// on every update, trays added, matched and removed with their best page size, the disconnected
// state and back, one completion event per update, and the status reaching the model through
// the helper's own worker only while the model's thread pumps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "CriticalResource.h"
#include "DeviceStatus.h"
#include "StatusModel.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/ui.h"

namespace status_tests {
namespace {

using namespace std::chrono_literals;
using Tray = DeviceStatus::_TrayState;

// A status helper whose download is a script the test sets: it fills the records as a subclass
// does, under the helper's lock.
class ScriptedStatus : public DeviceStatus {
 public:
  ScriptedStatus() : DeviceStatus(2) {}
  ~ScriptedStatus() override { ShutDownThreads(); }

  bool Update() override {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    ++updates;
    if (!answers) return false;
    m_alerts = alerts;
    m_trays = trays;
    m_black = levels[0], m_yellow = levels[1], m_cyan = levels[2], m_magenta = levels[3];
    m_savedJobDiskValue = DataModelIds::tagValueEnum(disk);
    if (changes) m_updatePending = true;
    return true;
  }
  bool GetLDAPServerData() override { return false; }

  /// One cycle as the download thread and the model's thread run it.
  bool Cycle() {
    bool ok = Update();
    {
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_updateSucceeded = ok;
    }
    return UpdateDataModelWithBidiInfo();
  }

  bool answers = true;
  bool changes = true;  // the reading found a changed value
  std::vector<_AlertInfo> alerts;
  std::vector<_TrayState> trays;
  std::int32_t levels[4] = {-1, -1, -1, -1};
  std::int32_t disk = 8322;
  std::atomic<int> updates{0};
};

DeviceStatus::_AlertInfo Alert(std::int32_t severity, char16_t const* text, char16_t const* uri = u"") {
  return {DataModelIds::tagValueEnum(severity), CXString(text), CXString(uri)};
}

// A tray in ten-thousandths of an inch (unit 1) or micrometres (unit 0).
Tray MakeTray(LONG id, LONG status, int level, int x, int y, int unit, LONG type = 6800, LONG color = 6751,
              int weight = 0) {
  Tray t;
  t.trayId = DataModelIds::tagValueEnum(id);
  t.status = status;
  t.level = level;
  t.xDimension = x;
  t.yDimension = y;
  t.unitFlag = unit;
  t.mediaType = type;
  t.color = color;
  t.weight = weight;
  return t;
}

class DeviceStatusModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.Populate(status);
    status.UpdateDataModel(&model.Model(), nullptr);  // attaches: no download ran yet
  }
  tlm::testing::TempRoot root;
  ScriptedStatus status;
  StatusModel model;
};

TEST_F(DeviceStatusModelTest, AlertsAreReplacedOnEveryUpdate) {
  status.alerts = {Alert(9940, u"Paper jam", u"http://device/jam"), Alert(9942, u"Ready")};
  ASSERT_TRUE(status.Cycle());
  Written w = model.Read();
  EXPECT_EQ(w.connection, kConnected);
  EXPECT_EQ(w.alerts, (std::vector<std::string>{"9940 Paper jam http://device/jam", "9942 Ready "}));
  status.alerts = {Alert(9941, u"Toner low")};
  ASSERT_TRUE(status.Cycle());
  EXPECT_EQ(model.Read().alerts, std::vector<std::string>{"9941 Toner low "});
  EXPECT_EQ(model.Completions(), 2) << "one completion event per update";
}

// Every update writes each known level into its colorant's item, not only into an empty list.
TEST_F(DeviceStatusModelTest, ColorantLevelsChangeBetweenUpdates) {
  struct Step {
    std::int32_t black, yellow, cyan, magenta;
    std::vector<std::pair<LONG, int>> expected;  // in the items' order
  } const steps[] = {
      {80, -1, 60, 40, {{9966, 60}, {9968, 40}, {9960, 80}}},  // cyan, magenta, yellow, black: unknown left out
      {75, -1, 0, 40, {{9966, 0}, {9968, 40}, {9960, 75}}},
      {75, 20, 0, 40, {{9966, 0}, {9968, 40}, {9960, 75}, {9975, 20}}},  // a colorant reported anew
      {-1, 19, 5001, 40, {{9966, 5001}, {9968, 40}, {9960, 75}, {9975, 19}}},  // an unknown level keeps its item
  };
  for (Step const& step : steps) {
    status.levels[0] = step.black, status.levels[1] = step.yellow, status.levels[2] = step.cyan,
    status.levels[3] = step.magenta;
    ASSERT_TRUE(status.Cycle());
    EXPECT_EQ(model.Read().colorants, step.expected) << step.black << " " << step.cyan;
  }
}

TEST_F(DeviceStatusModelTest, TraysAreAddedMatchedAndRemovedWithTheBestPageSize) {
  status.trays = {MakeTray(7154, 7569, 80, 85000, 110000, 1),           // letter in ten-thousandths of an inch
                  MakeTray(7155, 7564, 10, 210000, 297000, 0, 6801),   // A4 in micrometres
                  MakeTray(7151, 7561, 0, 0, 0, 1, 6999, 6754, 90)};   // a type the tray does not offer
  status.trays[2].mediaSize = 5001;
  ASSERT_TRUE(status.Cycle());
  Written w = model.Read();
  ASSERT_EQ(w.trays.size(), 3u);
  EXPECT_EQ(w.trays[0], (std::vector<long long>{7154, 7569, 80, 6751, 6800, 215900, 279400, 0, 6430}));
  EXPECT_EQ(w.trays[1], (std::vector<long long>{7155, 7564, 10, 6751, 6801, 210000, 297000, 0, 6436}));
  EXPECT_EQ(w.trays[2], (std::vector<long long>{7151, 7561, 0, 6754, 5001, 0, 0, 90, 5001}));

  // The bypass tray goes, tray 3 changes and tray 4 comes.
  status.trays = {MakeTray(7154, 7569, 70, 85000, 110000, 1), MakeTray(7155, 7561, 0, 210000, 297000, 0, 6801),
                  MakeTray(7156, 7569, 100, 85000, 140000, 1)};
  ASSERT_TRUE(status.Cycle());
  w = model.Read();
  ASSERT_EQ(w.trays.size(), 3u);
  EXPECT_EQ(w.trays[0][0], 7154);
  EXPECT_EQ(w.trays[0][2], 70);
  EXPECT_EQ(w.trays[1][1], 7561);
  EXPECT_EQ(w.trays[2][0], 7156);
  EXPECT_EQ(w.trays[2][8], 6432) << "na-legal";

  status.trays.pop_back();
  ASSERT_TRUE(status.Cycle());
  EXPECT_EQ(model.Read().trays.size(), 2u);
  EXPECT_EQ(model.Completions(), 3);
}

TEST_F(DeviceStatusModelTest, ASilentDeviceTurnsDisconnectedAndTheNextAnswerWritesAgain) {
  status.alerts = {Alert(9942, u"Ready")};
  status.disk = 8321;
  ASSERT_TRUE(status.Cycle());
  EXPECT_EQ(model.Read().savedJobDisk, 8321);
  status.answers = false;
  ASSERT_TRUE(status.Cycle());
  Written w = model.Read();
  EXPECT_EQ(w.connection, kDisconnected);
  EXPECT_EQ(w.alerts, std::vector<std::string>{"9942 Ready "}) << "the records stay";
  EXPECT_EQ(model.Completions(), 1) << "a failed update completes nothing";
  status.answers = true;
  ASSERT_TRUE(status.Cycle());
  EXPECT_EQ(model.Read().connection, kConnected);
  EXPECT_EQ(model.Completions(), 2);
}

// An update that found nothing new writes nothing and sends no completion.
TEST_F(DeviceStatusModelTest, NothingPendingWritesNothing) {
  status.alerts = {Alert(9942, u"Ready")};
  ASSERT_TRUE(status.Cycle());
  status.changes = false;
  status.alerts = {Alert(9940, u"Jam")};  // not pending: not written
  ASSERT_TRUE(status.Cycle());
  EXPECT_EQ(model.Read().alerts, std::vector<std::string>{"9942 Ready "});
  EXPECT_EQ(model.Completions(), 1);
}

void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Through the framework: the worker downloads every interval and its results reach the model
// only when the model's thread pumps; 21046 stops it.
TEST(DeviceStatusWorker, ResultsArriveThroughTheWindowAndRepeat) {
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer(u"Status Printer", u"Status Driver");
  ProductData product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  ScriptedStatus status;
  StatusModel model;
  model.Populate(status);
  status.alerts = {Alert(9941, u"Toner low")};
  status.SetRefreshRate(10);
  status.Initialize(ThreadedBidi::TERMINATION_MODE_5, CXString(u"127.0.0.1"), &product);
  status.UpdateDataModel(&model.Model(), nullptr);
  // A reader on another thread (the device interface's owner, say) copies the records meanwhile.
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    while (reading) {
      for (DeviceStatus::_AlertInfo const& alert : status.GetAlerts()) EXPECT_EQ(Utf8(alert.detailedText), "Toner low");
      status.GetTrays();
      status.GetColorantLevels();
    }
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(model.Completions(), 0) << "nothing is written on another thread";
  for (auto end = std::chrono::steady_clock::now() + 3s; model.Completions() < 2 && std::chrono::steady_clock::now() < end;) {
    Pump();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_GE(model.Completions(), 2);
  EXPECT_EQ(model.Read().alerts, std::vector<std::string>{"9941 Toner low "});
  reading = false;
  reader.join();
  model.Model().ProcessEvent(EventNotification(EventId(EVENT_SHUT_DOWN_THREADS)));
  int const updates = status.updates;
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(status.updates, updates) << "21046 stopped the worker";
}

}  // namespace
}  // namespace status_tests
