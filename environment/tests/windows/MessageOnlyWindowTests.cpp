// Tests of MessageOnlyWindow: creation once, the shared class, delivery of posted messages on the
// owning thread and the owner's last message.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "LibraryAttach.h"
#include "MessageOnlyWindow.h"
#include "tlmwin/ui.h"

namespace {

// An owner that records the messages it receives.
class RecordingOwner : public MessageOnlyWindow {
 public:
  LRESULT MessageOnlyWinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(message);
    if (message == WM_USER + 1) values.push_back(static_cast<int>(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  std::vector<UINT> messages;
  std::vector<int> values;
};

void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(MessageOnlyWindowTest, IsFoundByClassAndPropertyAndTakesPostsOnlyWhenItsThreadPumps) {
  RecordingOwner owner;
  EXPECT_FALSE(owner.IsMessageWindowActive());
  owner.CreateMessageWindow(CXString(u"bidiMOW"));
  ASSERT_TRUE(owner.IsMessageWindowActive());
  HWND window = owner.GetMessageWindow();
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, u"bidiMOW", nullptr), window);
  EXPECT_EQ(GetPropW(window, u"mow"), static_cast<MessageOnlyWindow*>(&owner));
  EXPECT_EQ(owner.messages.front(), static_cast<UINT>(WM_NCCREATE)) << "the owner is known from WM_NCCREATE on";

  owner.CreateMessageWindow(CXString(u"WfMOW"));
  EXPECT_EQ(owner.GetMessageWindow(), window) << "a second creation changes nothing";
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, u"WfMOW", nullptr), nullptr);

  std::thread worker([&] {
    for (int i = 1; i <= 3; ++i) PostMessageW(window, WM_USER + 1, static_cast<WPARAM>(i), 0);
  });
  worker.join();
  EXPECT_TRUE(owner.values.empty()) << "nothing arrives before the owner's thread pumps";
  Pump();
  EXPECT_EQ(owner.values, (std::vector<int>{1, 2, 3}));

  owner.DestroyMessageWindow();
  EXPECT_FALSE(owner.IsMessageWindowActive());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(owner.messages.back(), static_cast<UINT>(WM_NCDESTROY)) << "the owner sees the last message";
  owner.DestroyMessageWindow();  // without a window: nothing
  EXPECT_FALSE(owner.IsMessageWindowActive());

  owner.CreateMessageWindow(CXString(u"bidiMOW"));
  EXPECT_TRUE(owner.IsMessageWindowActive()) << "the cycle may repeat";
  owner.DestroyMessageWindow();
}

TEST(MessageOnlyWindowTest, TwoOwnersShareTheClassAndTheSecondOutlivesTheFirst) {
  RecordingOwner first, second;
  first.CreateMessageWindow(CXString(u"bidiMOW"));
  second.CreateMessageWindow(CXString(u"bidiMOW"));
  ASSERT_TRUE(first.IsMessageWindowActive());
  ASSERT_TRUE(second.IsMessageWindowActive());
  EXPECT_NE(first.GetMessageWindow(), second.GetMessageWindow());

  first.DestroyMessageWindow();
  PostMessageW(second.GetMessageWindow(), WM_USER + 1, 9, 0);
  Pump();
  EXPECT_EQ(second.values, std::vector<int>{9});
  EXPECT_TRUE(first.values.empty());
  second.DestroyMessageWindow();

  WNDCLASSEXW info{};
  EXPECT_FALSE(GetClassInfoExW(GetUtilitiesDllModuleHandle(), u"bidiMOW", &info)) << "the last owner unregistered the class";
}

}  // namespace
