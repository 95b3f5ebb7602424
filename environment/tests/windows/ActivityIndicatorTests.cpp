// Tests of CActivityIndicator: the templates, placement, stepping by hand and by timer, stopping
// from the owner's thread and the modal variant.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CActivityIndicator.h"
#include "tlmwin/ui.h"

namespace {

using tlm::platform::WindowTable;

constexpr int kProgress = 1228;
constexpr int kMessage = 1229;

// Catches the indicator's window as the dialog manager finishes its set-up.
class DialogCatcher {
 public:
  DialogCatcher() {
    tlm::platform::SetDialogHook([this](HWND dialog) {
      RECT r{};
      GetWindowRect(dialog, &r);
      placed_ = r;
      style_ = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
      window_ = dialog;
    });
  }
  ~DialogCatcher() { tlm::platform::SetDialogHook(nullptr); }
  HWND Wait() const {
    for (int i = 0; i < 2000 && !window_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return window_;
  }
  RECT Placed() const { return placed_; }
  DWORD Style() const { return style_; }

 private:
  std::atomic<HWND> window_{nullptr};
  RECT placed_{};
  DWORD style_ = 0;
};

std::u16string Text(HWND window) {
  WCHAR buffer[64];
  GetWindowTextW(window, buffer, 64);
  return buffer;
}

std::vector<int> Positions(HWND dialog) { return tlm::platform::ProgressPositions(GetDlgItem(dialog, kProgress)); }

TEST(ActivityIndicatorTest, WithoutIntervalTheBarStepsOnlyWhenAskedAndWrapsOnTheEleventhStep) {
  DialogCatcher catcher;
  CActivityIndicator indicator(nullptr, CXString(u"Searching"), CXString(u"Looking for devices"), 0, 10, 0);
  HWND dialog = catcher.Wait();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog), u"Searching");
  EXPECT_EQ(Text(GetDlgItem(dialog, kMessage)), u"Looking for devices");
  EXPECT_EQ(Positions(dialog), std::vector<int>{0});
  for (int i = 0; i < 10; ++i) indicator.NextActivity();
  EXPECT_EQ(SendDlgItemMessageW(dialog, kProgress, PBM_GETPOS, 0, 0), 10);
  indicator.NextActivity();
  EXPECT_EQ(SendDlgItemMessageW(dialog, kProgress, PBM_GETPOS, 0, 0), 0) << "the position before the step had reached the range";
  std::vector<int> positions = Positions(dialog);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(std::vector<int>(positions.end() - 3, positions.end()), (std::vector<int>{10, 9, 0}));
  indicator.StopActivity();
  EXPECT_FALSE(IsWindow(dialog)) << "closed, and its thread has ended";
}

TEST(ActivityIndicatorTest, WithAnIntervalTheStepsGrowUntilTheBarWraps) {
  DialogCatcher catcher;
  CActivityIndicator indicator(nullptr, 0);
  indicator.StartActivity(CXString(u"Wait"), CXString(), 10, 10);
  HWND dialog = catcher.Wait();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetDlgItem(dialog, kMessage), nullptr) << "an empty message selects the template without message line";
  std::vector<int> positions;
  for (int i = 0; i < 5000 && positions.size() < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    positions = Positions(dialog);
  }
  ASSERT_GE(positions.size(), 10u);
  EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 10), (std::vector<int>{0, 1, 3, 6, 10, 10, 9, 0, 1, 3}));
  indicator.StopActivity();
  EXPECT_FALSE(IsWindow(dialog));
}

TEST(ActivityIndicatorTest, IsCentredOnItsParentAndCannotBeMovedOnceSetUp) {
  HWND parent = WindowTable::Create(u"Properties");
  MoveWindow(parent, 100, 100, 1000, 800, FALSE);
  DialogCatcher catcher;
  CActivityIndicator indicator(parent, CXString(u"T"), CXString(u"M"), 0, 10, CActivityIndicator::kSystemMenu);
  HWND dialog = catcher.Wait();
  ASSERT_NE(dialog, nullptr);
  RECT placed = catcher.Placed();
  LONG width = 202 * 6 / 4, height = 52 * 13 / 8;
  EXPECT_EQ(placed.right - placed.left, width);
  EXPECT_EQ(placed.left, 100 + (1000 - width) / 2);
  EXPECT_EQ(placed.top, 100 + (800 - height) / 2);
  EXPECT_TRUE(catcher.Style() & WS_SYSMENU);
  MoveWindow(dialog, 0, 0, width, height, TRUE);
  RECT after{};
  GetWindowRect(dialog, &after);
  EXPECT_EQ(after.left, placed.left) << "the window cannot be dragged";
  WindowTable::SetForeground(nullptr);
  indicator.StopActivity();
  EXPECT_EQ(GetForegroundWindow(), parent) << "the parent is brought back to the foreground";
  WindowTable::Destroy(parent);
}

TEST(ActivityIndicatorTest, TakesTheParentsPlaceWithFlagBitZero) {
  HWND parent = WindowTable::Create(u"Sheet");
  MoveWindow(parent, 40, 30, 500, 400, FALSE);
  DialogCatcher catcher;
  CActivityIndicator indicator(parent, CXString(u"T"), CXString(), 0, 10, CActivityIndicator::kTakeParentPlacement);
  ASSERT_NE(catcher.Wait(), nullptr);
  RECT placed = catcher.Placed();
  EXPECT_EQ(placed.left, 40);
  EXPECT_EQ(placed.top, 30);
  EXPECT_EQ(placed.right, 540);
  EXPECT_EQ(placed.bottom, 430);
  EXPECT_FALSE(catcher.Style() & WS_SYSMENU);
  indicator.StopActivity();
  WindowTable::Destroy(parent);
}

TEST(ActivityIndicatorTest, StoppingWhenNothingIsShownWaitsBrieflyAndStillBringsTheParentForward) {
  HWND parent = WindowTable::Create(u"Owner");
  WindowTable::SetForeground(nullptr);
  CActivityIndicator indicator(parent, 0);
  auto start = std::chrono::steady_clock::now();
  indicator.StopActivity();
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(450));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  EXPECT_EQ(GetForegroundWindow(), parent);
  WindowTable::Destroy(parent);
}

TEST(ActivityIndicatorTest, TheModalWindowAnswersCancelWhenTheUserClosesIt) {
  HWND parent = WindowTable::Create(u"Owner");
  tlm::platform::SetDialogHook([parent](HWND dialog) {
    EXPECT_EQ(GetParent(dialog), parent) << "owned by the parent";
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  CActivityIndicator indicator(parent, 0);
  EXPECT_EQ(indicator.StartModalActivityWindow(CXString(u"T"), CXString(u"M"), 0, 10), IDCANCEL);
  tlm::platform::SetDialogHook([](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 8, 0); });
  EXPECT_EQ(indicator.StartModalActivityWindow(CXString(u"T"), CXString(), 0, 10), 8);
  tlm::platform::SetDialogHook(nullptr);
  WindowTable::Destroy(parent);
}

}  // namespace
