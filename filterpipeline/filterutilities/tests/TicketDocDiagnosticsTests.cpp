// The library's start and diagnostics: the attached state, debugger messages and their bounds,
// and the conversions of Win32 and GDI+ errors.
#include "TicketDocDiagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TicketDocLibraryEntry.h"
#include "tlmwin/files.h"
#include "tlmwin/kernel.h"

namespace {

// RealDebugMessage through a variadic front, as its callers reach it.
int Message(std::uint32_t maximum, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int result = RealDebugMessage(maximum, format, arguments);
  va_end(arguments);
  return result;
}

}  // namespace

TEST(TicketDocLibrary, TheProcessAttachRecordsTheModuleAndItsFlag) {
  EXPECT_TRUE(IsTicketDocAttached());
  ASSERT_NE(GetTicketDocModuleHandle(), nullptr);
  WCHAR path[1024] = {};
  ASSERT_GT(GetModuleFileNameW(GetTicketDocModuleHandle(), path, 1024), 0u);
  EXPECT_NE(std::u16string(path).find(u"libtlmticketdoc.so"), std::u16string::npos);
  // Every other reason does nothing and still answers TRUE.
  EXPECT_TRUE(TicketDocEntryPoint(nullptr, 0, nullptr));
  EXPECT_EQ(GetTicketDocModuleHandle() != nullptr, true);
}

TEST(TicketDocDiagnostics, DebugMessagesAreCutAtTheirMaximumAndSaySo) {
  struct Case {
    std::uint32_t maximum;
    const char* text;
    std::string written;
    bool fitted;
  } cases[] = {
      {5, "abcdefgh", "abcde", false},
      {5, "abc", "abc", true},
      {5, "abcde", "abcde", true},  // exactly the maximum fits
      {1, "xy", "x", false},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    int result = Message(c.maximum, "%s", c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written) << c.text;
    EXPECT_EQ(result != 0, c.fitted) << c.text;
  }
}

TEST(TicketDocDiagnostics, RefusedDebugMessagesWriteNothing) {
  struct Case {
    std::uint32_t maximum;
    const char* format;
  } cases[] = {
      {0, "%s"},              // no room
      {5, nullptr},           // no format
      {0xFFFFFFFFu, "%s"},    // the buffer count wraps to 0
      {0x7FFFFFFFu, "%s"},    // the buffer count is above the largest
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Message(c.maximum, c.format, "text"), 0) << c.maximum;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.maximum;
  }
}

TEST(TicketDocDiagnostics, DbgPrintCutsAt32768Characters) {
  const std::string longText(40000, 'q');
  testing::internal::CaptureStderr();
  EXPECT_EQ(DbgPrint("%s", longText.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(32768, 'q'));
  testing::internal::CaptureStderr();
  EXPECT_NE(DbgPrint("copies %d", 3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "copies 3");
}

TEST(TicketDocDiagnostics, ErrorsBecomeHResults) {
  struct LastErrorCase {
    DWORD lastError;
    HRESULT expected;
  } lastErrors[] = {
      {0, S_OK},
      {5, static_cast<HRESULT>(0x80070005)},
      {2, static_cast<HRESULT>(0x80070002)},
      {0x12345, static_cast<HRESULT>(0x80072345)},  // only the low 16 bits are kept
      {0x80004005u, static_cast<HRESULT>(0x80004005)},  // already an HRESULT: negative, unchanged
  };
  for (const auto& c : lastErrors) {
    SetLastError(c.lastError);
    EXPECT_EQ(GetLastErrorAsHResult(), c.expected) << c.lastError;
  }

  struct StatusCase {
    int status;
    HRESULT expected;
  } statuses[] = {
      {Gdiplus::Ok, S_OK},
      {Gdiplus::GenericError, E_FAIL},
      {Gdiplus::InvalidParameter, E_INVALIDARG},
      {Gdiplus::OutOfMemory, E_OUTOFMEMORY},
      {Gdiplus::ObjectBusy, E_PENDING},
      {Gdiplus::InsufficientBuffer, E_OUTOFMEMORY},
      {Gdiplus::NotImplemented, E_NOTIMPL},
      {Gdiplus::WrongState, E_FAIL},
      {Gdiplus::Aborted, E_FAIL},
      {Gdiplus::FileNotFound, static_cast<HRESULT>(0x80070002)},
      {Gdiplus::ValueOverflow, E_FAIL},
      {Gdiplus::AccessDenied, E_ACCESSDENIED},
      {13, E_FAIL},
      {-1, E_FAIL},
  };
  for (const auto& c : statuses)
    EXPECT_EQ(GetGDIStatusErrorAsHResult(static_cast<Gdiplus::Status>(c.status)), c.expected) << c.status;

  // A Win32 error status answers the thread's last error after a failed open.
  HANDLE file = CreateFileW(u"C:\\no such folder\\no such file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_EQ(file, INVALID_HANDLE_VALUE);
  const HRESULT expected = GetLastErrorAsHResult();
  EXPECT_LT(expected, 0);
  EXPECT_EQ(GetGDIStatusErrorAsHResult(Gdiplus::Win32Error), expected);
}
