// The per-thread error codes: handed out once, never to another thread.
#include <gtest/gtest.h>

#include <thread>

#include "CErrorMap.h"

namespace {

TEST(ErrorMap, ACodeIsHandedOutOnceAndOnlyToItsThread) {
  SXError error;
  CErrorMap::GetInstance()->GetErrorObj(error);  // whatever this thread had before
  CErrorMap::GetInstance()->SetErrorCode(14005);
  DWORD seenElsewhere = 1;
  std::thread other([&] {
    SXError mine;
    CErrorMap::GetInstance()->GetErrorObj(mine);
    seenElsewhere = mine.code;
    CErrorMap::GetInstance()->SetErrorCode(14002);
  });
  other.join();
  EXPECT_EQ(seenElsewhere, 0u);
  CErrorMap::GetInstance()->GetErrorObj(error);
  EXPECT_EQ(error.code, 14005u);
  CErrorMap::GetInstance()->GetErrorObj(error);
  EXPECT_EQ(error.code, 0u);
}

TEST(ErrorMap, PlatformErrorsCarryTheSystemText) {
  SetLastError(ERROR_ACCESS_DENIED);
  CErrorBase base;
  EXPECT_EQ(base.SetCode(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SXError error;
  CErrorMap::GetInstance()->GetErrorObj(error);
  EXPECT_EQ(error.code, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_NE(error.text[0], 0);
}

}  // namespace
