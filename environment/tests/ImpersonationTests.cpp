// Tests of the impersonation scopes: reverting to the spooler's identity and back on every way
// out of a scope, thread tokens applied and removed, and tokens handed to worker threads; the
// current-user hive follows the identity each time.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "ExceptionClasses.h"
#include "RevertToPrinterSelfWrapper.h"
#include "SetThreadTokenWrapper.h"
#include "TempRoot.h"
#include "ThreadTokenManager.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/identity.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/spooler.h"

using tlm::platform::CurrentUserSid;

namespace {

constexpr char16_t kClientSid[] = u"S-1-22-1-65534";

class ImpersonationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tlm::platform::ClearThreadActingUser();
    processSid_ = CurrentUserSid();
    ASSERT_NE(processSid_, kClientSid);
  }
  void TearDown() override {
    tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
    RevertToSelf();
    tlm::platform::ClearThreadActingUser();
  }
  // Creates HKCU\Software\TlmImpersonation\<name> as the calling thread's user.
  static void TouchCurrentUserKey(std::u16string const& name) {
    HKEY key = nullptr;
    std::u16string path = u"Software\\TlmImpersonation\\" + name;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Whether HKU\<sid>\Software\TlmImpersonation\<name> exists.
  static bool UserKeyExists(std::u16string const& sid, std::u16string const& name) {
    HKEY key = nullptr;
    std::u16string path = sid + u"\\Software\\TlmImpersonation\\" + name;
    if (RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  tlm::testing::TempRoot root_;
  std::u16string processSid_;
};

TEST_F(ImpersonationTest, TheSpoolersIdentityLastsForTheScopeOnEveryWayOut) {
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  enum class Exit { EndOfScope, ExplicitRestore, Exception };
  for (Exit exit : {Exit::EndOfScope, Exit::ExplicitRestore, Exit::Exception}) {
    ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(kClientSid));
    try {
      RevertToPrinterSelfWrapper wrapper;
      ASSERT_TRUE(wrapper.RemoveImpersonationTokenOnlyIfInSpooler());
      EXPECT_EQ(CurrentUserSid(), processSid_);
      EXPECT_FALSE(wrapper.RemoveImpersonationToken()) << "reverts at most once";
      if (exit == Exit::ExplicitRestore) {
        EXPECT_TRUE(wrapper.RestoreImpersonationToken());
        EXPECT_EQ(CurrentUserSid(), kClientSid);
        EXPECT_FALSE(wrapper.RestoreImpersonationToken()) << "nothing kept any more";
        EXPECT_TRUE(wrapper.RemoveImpersonationToken()) << "may revert again after a restore";
      }
      if (exit == Exit::Exception) throw std::runtime_error("leaves the scope");
    } catch (std::runtime_error const&) {
    }
    EXPECT_EQ(CurrentUserSid(), kClientSid) << static_cast<int>(exit);
  }
}

TEST_F(ImpersonationTest, TheCurrentUserHiveFollowsTheIdentity) {
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(kClientSid));
  {
    RevertToPrinterSelfWrapper wrapper;
    ASSERT_TRUE(wrapper.RemoveImpersonationTokenOnlyIfInSpooler());
    TouchCurrentUserKey(u"AsSpooler");
  }
  TouchCurrentUserKey(u"AsClient");
  // The client may not read the spooler's hive; the spooler itself looks at both.
  EXPECT_FALSE(UserKeyExists(processSid_, u"AsSpooler"));
  tlm::platform::ClearThreadActingUser();
  EXPECT_TRUE(UserKeyExists(processSid_, u"AsSpooler"));
  EXPECT_FALSE(UserKeyExists(kClientSid, u"AsSpooler"));
  EXPECT_TRUE(UserKeyExists(kClientSid, u"AsClient"));
}

// Handles of the layer are numbered upwards by 4 and never reused, so on this one thread the
// client token that the wrapper keeps is the one after a token taken just before it.
TEST_F(ImpersonationTest, AFailedReturnToTheClientEndsTheOperationWithAnException) {
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  for (bool explicitRestore : {false, true}) {
    ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(kClientSid));
    EXPECT_THROW(
        {
          HANDLE before = RevertToPrinterSelf();
          ASSERT_TRUE(ImpersonatePrinterClient(before));
          RevertToPrinterSelfWrapper wrapper;
          ASSERT_TRUE(wrapper.RemoveImpersonationTokenOnlyIfInSpooler());
          HANDLE kept = reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(before) + 4);
          ASSERT_TRUE(CloseHandle(kept)) << "the wrapper's token is gone, so the return must fail";
          if (explicitRestore) wrapper.RestoreImpersonationToken();
        },
        ExceptionSpoolerFailure)
        << (explicitRestore ? "explicit restore" : "end of scope");
    EXPECT_EQ(CurrentUserSid(), processSid_) << "the failure is reported, not hidden";
  }
}

TEST_F(ImpersonationTest, OutsideTheSpoolerNothingIsReverted) {
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
  ASSERT_TRUE(tlm::platform::SetThreadActingUserSid(kClientSid));
  {
    RevertToPrinterSelfWrapper wrapper;
    EXPECT_FALSE(wrapper.RemoveImpersonationTokenOnlyIfInSpooler());
    EXPECT_FALSE(wrapper.IsReverted());
    EXPECT_EQ(CurrentUserSid(), kClientSid);
    EXPECT_FALSE(wrapper.RestoreImpersonationToken());
  }
  EXPECT_EQ(CurrentUserSid(), kClientSid);
}

TEST_F(ImpersonationTest, AnAppliedTokenIsTakenOffAtTheEndOfTheScope) {
  HANDLE token = tlm::platform::MakeTokenHandle(kClientSid);
  ASSERT_NE(token, nullptr);
  EXPECT_FALSE(SetThreadTokenWrapper::IsThisThreadImpersonating());
  {
    SetThreadTokenWrapper wrapper(token);
    EXPECT_TRUE(SetThreadTokenWrapper::IsThisThreadImpersonating());
    EXPECT_EQ(CurrentUserSid(), kClientSid);
    TouchCurrentUserKey(u"Applied");
  }
  EXPECT_FALSE(SetThreadTokenWrapper::IsThisThreadImpersonating());
  EXPECT_EQ(CurrentUserSid(), processSid_);
  EXPECT_TRUE(UserKeyExists(kClientSid, u"Applied"));

  SetThreadTokenWrapper none;
  EXPECT_FALSE(none.ApplyImpersonationToken(nullptr));
  EXPECT_FALSE(none.ApplyImpersonationToken(INVALID_HANDLE_VALUE));
  CloseHandle(token);
}

TEST_F(ImpersonationTest, ATokenIsNotAppliedOverAnotherAndTheOtherStays) {
  HANDLE first = tlm::platform::MakeTokenHandle(kClientSid);
  HANDLE second = tlm::platform::MakeTokenHandle(u"S-1-22-1-4242");
  ASSERT_TRUE(SetThreadToken(nullptr, first));
  {
    SetThreadTokenWrapper wrapper(second);
    EXPECT_FALSE(wrapper.ApplyImpersonationToken(second));
    EXPECT_EQ(CurrentUserSid(), kClientSid);
  }
  EXPECT_TRUE(SetThreadTokenWrapper::IsThisThreadImpersonating()) << "the destructor leaves the first token";
  EXPECT_EQ(CurrentUserSid(), kClientSid);
  {
    SetThreadTokenWrapper remover;  // applied nothing, removes at the end all the same
  }
  EXPECT_FALSE(SetThreadTokenWrapper::IsThisThreadImpersonating());
  CloseHandle(first);
  CloseHandle(second);
}

TEST_F(ImpersonationTest, AWorkerThreadAdoptsTheCreatingThreadsToken) {
  HANDLE token = tlm::platform::MakeTokenHandle(kClientSid);
  ASSERT_TRUE(SetThreadToken(nullptr, token));
  CloseHandle(token);
  ThreadTokenManager captured;
  ASSERT_NE(captured.GetToken(), INVALID_HANDLE_VALUE);
  RevertToSelf();

  std::u16string workerSid;
  std::thread worker([&] {
    EXPECT_FALSE(captured.SetThreadToken()) << "the answer carries no information";
    workerSid = CurrentUserSid();
    TouchCurrentUserKey(u"Worker");
  });
  worker.join();
  EXPECT_EQ(workerSid, kClientSid);
  EXPECT_TRUE(UserKeyExists(kClientSid, u"Worker"));
  EXPECT_EQ(CurrentUserSid(), processSid_) << "the creating thread is not changed";
}

TEST_F(ImpersonationTest, AThreadWithoutTokenHandsOverNothing) {
  ThreadTokenManager captured;
  EXPECT_EQ(captured.GetToken(), INVALID_HANDLE_VALUE);
  std::u16string workerSid;
  std::thread worker([&] {
    captured.SetThreadToken();
    workerSid = CurrentUserSid();
  });
  worker.join();
  EXPECT_EQ(workerSid, processSid_);
}

}  // namespace
