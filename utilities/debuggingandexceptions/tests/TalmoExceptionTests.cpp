// Tests of TalmoException's texts: the description of own and foreign exceptions, the location
// block, what(), and the throw site's message, stack and fault text.
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "BasicExecutionContext.h"
#include "ExceptionClasses.h"
#include "ExecutionContextLifetime.h"
#include "TalmoComException.h"
#include "TalmoThrow.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace {

std::u16string Str(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

std::u16string StackHeader(int depth) {
  return Str(TalmoUtilities::SafeFormatString(u"Execution context (Thread=0x%04lx) (%ld levels deep):\r\n",
                                              static_cast<unsigned long>(GetCurrentThreadId()),
                                              static_cast<long>(depth)));
}

ExecutionContextStack OneContextStack() {
  ExecutionContextStack stack;
  stack.PushContext(ExecutionContextStack::ContextPointer(
      new BasicExecutionContext(ECIE_PRINTER_EVENT, CXString(u"C:\\src\\Plugin.cpp"), CXString(u"Plugin::Event"), 12,
                                false, CXString(u"job 4")),
      true));
  return stack;
}

TEST(ExceptionDescription, OwnExceptionWithStackAndMessage) {
  ExecutionContextStack stack = OneContextStack();
  ExceptionRegistryRequest e = GetExceptionRegistryRequest(
      CXString(u"Key missing"), CXString(u"C:\\src\\registry\\RegistryKey.cpp"), 326, CXString(u"RegistryKey::Open"),
      &stack);
  EXPECT_EQ(Str(TalmoException::GetExceptionDescription(e)),
            u"Object of class ExceptionRegistryRequest thrown from:\r\n\r\n"
            u"Path:\tC:\\src\\registry\\\r\n"
            u"File:\tRegistryKey.cpp\r\n"
            u"Method:\tRegistryKey::Open()\r\n"
            u"Line:\t326\r\n" +
                StackHeader(1) +
                u"  PRINTER_EVENT: job 4 (Plugin::Event line 12)\r\n"
                u"\r\nDetails:\r\n\tKey missing\r\n");
  EXPECT_EQ(Str(e.GetExceptionType()), u"class ExceptionRegistryRequest");
  EXPECT_EQ(Str(e.GetExceptionLocationFileName()), u"C:\\src\\registry\\RegistryKey.cpp");
  EXPECT_EQ(e.GetExceptionLocationLineNumber(), 326u);
}

TEST(ExceptionDescription, NoStackNoMessageNoFolder) {
  ExceptionIndexOutOfBounds e = GetExceptionIndexOutOfBounds(CXString(), CXString(u"List.cpp"), 7,
                                                             CXString(u"List::At"), nullptr);
  EXPECT_EQ(e.GetExecutionContextStack().GetDepth(), 0);
  EXPECT_EQ(Str(TalmoException::GetExceptionDescription(e)),
            u"Object of class ExceptionIndexOutOfBounds thrown from:\r\n\r\n"
            u"Path:\t\r\nFile:\tList.cpp\r\nMethod:\tList::At()\r\nLine:\t7\r\n");
}

TEST(ExceptionDescription, ComExceptionEndsWithItsCodeText) {
  TalmoComException e = GetTalmoComException(CXString(), CXString(u"a\\b.cpp"), 88, CXString(u"P::Q"), nullptr,
                                             static_cast<long>(E_FAIL));
  std::u16string text = Str(TalmoException::GetExceptionDescription(e));
  std::u16string expectedStart =
      u"Object of class TalmoComException thrown from:\r\n\r\nPath:\ta\\\r\nFile:\tb.cpp\r\nMethod:\tP::Q()\r\n"
      u"Line:\t88\r\n\n\tCOM Error HRESULT = 0x80004005 (";
  EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(text.substr(text.size() - 4), u").\n\n");
}

TEST(ExceptionDescription, ForeignExceptions) {
  struct Case {
    std::unique_ptr<std::exception> exception;
    std::u16string expected;
  };
  Case cases[] = {
      {std::make_unique<std::runtime_error>("disk on fire"),
       u"Object of class std::runtime_error\r\n\r\n\tdisk on fire\r\n"},
      {std::make_unique<std::runtime_error>(""),
       u"Object of class std::runtime_error\r\n\r\n\tNo additional information available.\r\n"},
      {std::make_unique<std::bad_alloc>(), u"Object of class std::bad_alloc\r\n\r\n\tstd::bad_alloc\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(TalmoException::GetExceptionDescription(*c.exception)), c.expected);
    EXPECT_EQ(Str(TalmoException::GetExceptionIdentifierForUserDisplay(*c.exception)), u"000:000:000");
    EXPECT_FALSE(TalmoException::IsTalmoException(*c.exception));
  }
}

TEST(ExceptionWhat, SameBufferSameTextInTheAnsiCodePage) {
  ExceptionUserFailure e = GetExceptionUserFailure(CXString(u"caf\u00e9"), CXString(u"U.cpp"), 3,
                                                   CXString(u"User::Get"), nullptr);
  char const* first = e.what();
  std::string text(first);
  char const* second = e.what();
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::string(second), text);
  EXPECT_EQ(text,
            "Object of class ExceptionUserFailure thrown from:\r\n\r\nPath:\t\r\nFile:\tU.cpp\r\n"
            "Method:\tUser::Get()\r\nLine:\t3\r\n\r\nDetails:\r\n\tcaf\xe9\r\n");  // code page 1252

  ExceptionUserFailure copy(e);  // a copy starts without a buffer of its own
  EXPECT_NE(copy.what(), first);
  EXPECT_EQ(std::string(copy.what()), text);
}

TEST(ExceptionWhat, ALongDescriptionIsCutToTheBuffer) {
  std::u16string longMessage(5000, u'x');
  ExceptionUserFailure e = GetExceptionUserFailure(CXString(longMessage.c_str()), CXString(u"U.cpp"), 3,
                                                   CXString(u"User::Get"), nullptr);
  std::string text(e.what());
  EXPECT_EQ(text.size(), 2047u);
  EXPECT_EQ(text.rfind("Object of class ExceptionUserFailure", 0), 0u);
}

TEST(ThrowSite, MessageLocationAndStack) {
  ExecutionContextLifetime lifetime(std::make_unique<BasicExecutionContext>(
      ECIE_SETTINGS_VALIDATOR, CXString(u"V.cpp"), CXString(u"Validator::Run"), 5, false, CXString()));
  int line = 0;
  try {
    line = __LINE__ + 1;
    TLM_THROW_EXCEPTION(ExceptionUnknownKeyRequest, u"Dictionary::Find", u"key %s not among %d", u"Duplex", 12);
  } catch (ExceptionUnknownKeyRequest const& e) {
    EXPECT_EQ(Str(e.GetExceptionMesage()), u"key Duplex not among 12");
    EXPECT_EQ(e.GetExceptionLocationLineNumber(), static_cast<unsigned>(line));
    EXPECT_EQ(Str(e.GetExceptionIdentifierForUserDisplay()),
              Str(TalmoUtilities::SafeFormatString(u"016:000:%04u", static_cast<unsigned>(line))));
    EXPECT_EQ(Str(e.GetExecutionContextStack().GetMostRecentContextDisplayString(true)),
              u"SETTINGS_VALIDATOR (Validator::Run line 5)");
  }
}

int FailingArgument() { throw std::runtime_error("bad argument"); }

TEST(ThrowSite, AFaultInTheMessageArgumentsGivesTheFixedText) {
  try {
    TLM_THROW_EXCEPTION(ExceptionInvalidArgument, u"Parser::Read", u"value %d", FailingArgument());
  } catch (ExceptionInvalidArgument const& e) {
    EXPECT_EQ(Str(e.GetExceptionMesage()),
              u"A message argument was supplied, but the resulting string is empty. The argument list for this "
              u"message causes a crash. Some code that executes to marshal the arguments to pass to the format "
              u"string method causes a crash (e.g., a NULL pointer indirection). Look at the message arguments at "
              u"the file and line number indicated above.");
  }
}

}  // namespace
