// Tests of the work that runs on a thread of its own while the caller's main loop runs on: the
// loop's timers fire meanwhile, the result and a failure come back, calls handed back run on
// the loop's thread, and an old-format book converted on the worker is whole afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "FaxbookTestSupport.h"
#include "WorkerUnderLoop.h"

namespace {

using faxbook::gtk::WorkerUnderLoop;

// A timer on the default context counting its ticks for as long as it lives.
class Ticker {
 public:
  Ticker() {
    m_nSource = g_timeout_add(5, +[](gpointer data) -> gboolean {
      static_cast<std::atomic<int>*>(data)->fetch_add(1);
      return G_SOURCE_CONTINUE;
    }, &m_nTicks);
  }
  ~Ticker() { g_source_remove(m_nSource); }
  int Ticks() const { return m_nTicks.load(); }

 private:
  std::atomic<int> m_nTicks{0};
  guint m_nSource = 0;
};

// Waits on the worker until the condition holds or ten seconds went by.
template <typename Condition>
bool WaitFor(Condition condition) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(WorkerUnderLoopTest, TheLoopRunsWhileTheWorkRunsAndTheResultComesBack) {
  for (bool result : {true, false}) {
    Ticker ticker;
    WorkerUnderLoop worker;
    std::thread::id workThread;
    // The work ends only once the loop has ticked a few times: a loop held by the work would
    // never let it end.
    bool answer = worker.Run([&] {
      workThread = std::this_thread::get_id();
      return WaitFor([&] { return ticker.Ticks() >= 5; }) && result;
    });
    EXPECT_EQ(answer, result);
    EXPECT_GE(ticker.Ticks(), 5);
    EXPECT_NE(workThread, std::this_thread::get_id());
  }
}

TEST(WorkerUnderLoopTest, AFailureOfTheWorkIsThrownToTheCaller) {
  WorkerUnderLoop worker;
  EXPECT_THROW(worker.Run([]() -> bool { throw std::runtime_error("disk gone"); }), std::runtime_error);
}

TEST(WorkerUnderLoopTest, ACallHandedBackRunsOnTheLoopsThreadAndAnswers) {
  WorkerUnderLoop worker;
  std::thread::id loop = std::this_thread::get_id();
  std::thread::id ranOn;
  std::optional<int> fromWorker, fromLoop;
  // Before the work starts there is no loop to take it.
  EXPECT_FALSE(worker.OnLoop([] { return 1; }).has_value());
  WorkerUnderLoop* ofWorkThread = nullptr;
  EXPECT_TRUE(worker.Run([&] {
    ofWorkThread = WorkerUnderLoop::OfThisThread();
    fromWorker = worker.OnLoop([&] {
      ranOn = std::this_thread::get_id();
      // Asked on the loop's thread itself it is not queued (it would wait for itself).
      fromLoop = worker.OnLoop([] { return 2; });
      return 7;
    });
    return true;
  }));
  EXPECT_EQ(fromWorker, 7);
  EXPECT_EQ(ranOn, loop);
  EXPECT_FALSE(fromLoop.has_value());
  EXPECT_EQ(ofWorkThread, &worker);
  EXPECT_EQ(WorkerUnderLoop::OfThisThread(), nullptr);
  // Once the work ended a call from another thread is not taken: nothing would answer it.
  std::optional<int> late = 0;
  std::thread other([&] { late = worker.OnLoop([] { return 3; }); });
  other.join();
  EXPECT_FALSE(late.has_value());
}

class WorkerConversionTest : public tlm::testing::EditorFixture {};

TEST_F(WorkerConversionTest, AnOldBookConvertedOnTheWorkerIsWholeAfterwards) {
  std::vector<CPhonebook::Texts> entries;
  for (int i = 0; i < 200; ++i) {
    std::string n = std::to_string(1000 + i);
    entries.push_back({tlm::platform::Utf8ToUtf16("N" + n).c_str(), tlm::platform::Utf8ToUtf16(n).c_str(), u"", u"", u"", u""});
  }
  entries.push_back({u"Team", u"", u"", u"", u"", u""});
  CPhonebook& book = NewBook("old.pb", false, entries);
  PhonebookDB& db = book.GetDB();
  int team = db.GetGroupId(u"Team");
  ASSERT_GT(team, 0);
  ASSERT_TRUE(db.AddEntryToGroup(static_cast<std::uint16_t>(team), u"N1000", u"1000"));
  ASSERT_TRUE(db.AddEntryToGroup(static_cast<std::uint16_t>(team), u"N1199", u"1199"));
  CXString path = books_.Book("old.pb");

  Ticker ticker;
  WorkerUnderLoop worker;
  EXPECT_TRUE(worker.Run([&] { return book.ConvertToNewFormat(path); }));

  ASSERT_TRUE(book.IsOpen());
  EXPECT_TRUE(db.IsPhonebookUnicode());
  EXPECT_EQ(tlm::testing::Utf8(db.GetPhonebook()), tlm::testing::Utf8(books_.Book("old.tpb")));
  book.Reload(true);
  auto names = Column();
  ASSERT_EQ(names.size(), 201u);
  EXPECT_EQ(names.front(), "N1000");
  EXPECT_EQ(names[199], "N1199");
  EXPECT_EQ(names.back(), "[Team]");
  int converted = db.GetGroupId(u"Team");
  ASSERT_GT(converted, 0);
  EXPECT_EQ(db.GetGroupMemberCount(static_cast<std::uint16_t>(converted)), 2);
}

}  // namespace
