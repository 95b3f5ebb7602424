// Tests of TalmoException::DisplayExceptionMessage: whether a failure is shown (force, suppress,
// kind of process, interactive; out of memory always), its title, text and flags, seen through the
// recording message box. Other kinds of process run this program under their executables' names.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "JotfParseException.h"
#include "TalmoException.h"
#include "UserMessageTexts.h"
#include "RunSelfAs.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::u16string Str(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }
std::u16string Text(unsigned int id) { return Str(LoadUserMessageText(id)); }

enum Failure { kNull, kForeign, kOwn, kOwnOutOfMemory, kJotf, kReadFile, kCreateFileForReading, kBadAlloc };

std::unique_ptr<std::exception> Make(Failure failure) {
  CXString file(u"C:\\src\\Entry.cpp");
  CXString function(u"Entry::Call");
  switch (failure) {
    case kNull: return nullptr;
    case kForeign: return std::make_unique<std::out_of_range>("index");
    case kOwn: return std::make_unique<ExceptionRegistryRequest>(GetExceptionRegistryRequest(CXString(), file, 326, function, nullptr));
    case kOwnOutOfMemory: return std::make_unique<ExceptionOutOfMemory>(GetExceptionOutOfMemory(CXString(), file, 12, function, nullptr));
    case kJotf: return std::make_unique<JotfParseException>(GetJotfParseException(CXString(), file, 90, function, nullptr, 2));
    case kReadFile: return std::make_unique<ExceptionReadFile>(GetExceptionReadFile(CXString(), file, 5, function, nullptr));
    case kCreateFileForReading:
      return std::make_unique<ExceptionCreateFileForReading>(GetExceptionCreateFileForReading(CXString(), file, 6, function, nullptr));
    case kBadAlloc: return std::make_unique<std::bad_alloc>();
  }
  return nullptr;
}

// What the box shows for a failure, when it is shown.
std::u16string ExpectedText(Failure failure) {
  switch (failure) {
    case kNull: return Text(35004) + u"\r\n\r\n" + Text(35005);
    case kForeign: return Text(35004) + u"\r\n\r\n" + Text(35006) + u"\r\n\r\n000:000:000";
    case kOwn: return Text(35004) + u"\r\n\r\n" + Text(35005) + u"\r\n\r\n001:000:0326";
    case kOwnOutOfMemory: return Text(35004) + u"\r\n\r\n" + Text(35005) + u"\r\n\r\n072:000:0012";
    case kJotf: return Text(35010) + u"\r\n\r\n" + Text(35011) + u"\r\n\r\n001:002:0090";
    case kReadFile: return Text(35008) + u"\r\n\r\n" + Text(35009) + u"\r\n\r\n065:003:0005";
    case kCreateFileForReading: return Text(35008) + u"\r\n\r\n" + Text(35009) + u"\r\n\r\n065:001:0006";
    case kBadAlloc: return Text(35007);
  }
  return {};
}

struct Decision {
  bool interactive;
  bool force;
  bool suppress;
  Failure failure;
  bool shownInApplication;  // also the 32-bit print host and an unknown process
  bool shownInService;      // the spooler, a print-isolation host for it, the filter pipeline
};

const Decision kDecisions[] = {
    // interactive force  suppress failure        application service
    {true, false, false, kOwn, true, false},
    {true, false, false, kNull, true, false},
    {true, false, false, kForeign, true, false},
    {true, false, false, kJotf, true, false},
    {true, false, false, kReadFile, true, false},
    {true, false, false, kCreateFileForReading, true, false},
    {true, false, false, kOwnOutOfMemory, true, false},
    {false, false, false, kOwn, false, false},
    {false, false, false, kOwnOutOfMemory, false, false},
    {true, true, false, kOwn, true, true},
    {false, true, false, kOwn, true, true},
    {false, true, false, kNull, true, true},
    {true, false, true, kOwn, false, false},
    {true, true, true, kOwn, false, false},
    {true, true, true, kOwnOutOfMemory, false, false},
    {true, false, false, kBadAlloc, true, true},
    {false, false, true, kBadAlloc, true, true},
    {false, true, true, kBadAlloc, true, true},
};

// Runs every decision in this process, whose kind is `service` or not.
void CheckDecisions(bool service) {
  tlm::platform::ScopedRecordingMessageBoxHost host;
  for (const Decision& d : kDecisions) {
    SCOPED_TRACE(testing::Message() << "interactive=" << d.interactive << " force=" << d.force
                                    << " suppress=" << d.suppress << " failure=" << d.failure);
    tlm::platform::SetInteractiveOverride(d.interactive);
    host->Clear();
    std::unique_ptr<std::exception> failure = Make(d.failure);
    TalmoException::DisplayExceptionMessage(d.force, d.suppress, failure.get(), CXString(u"boundary.cpp"), 77,
                                            CXString(u"Plugin::Method"), nullptr, nullptr, CXString(), CXString());
    auto calls = host->Calls();
    bool expected = service ? d.shownInService : d.shownInApplication;
    ASSERT_EQ(calls.size(), expected ? 1u : 0u);
    if (!expected) continue;
    EXPECT_EQ(calls[0].owner, nullptr);
    EXPECT_EQ(calls[0].caption, Text(35003));
    EXPECT_EQ(calls[0].text, ExpectedText(d.failure));
    unsigned int flags = MB_OK | MB_ICONERROR | MB_TASKMODAL;
    if (!d.interactive) flags |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    EXPECT_EQ(calls[0].type, flags);
  }
  tlm::platform::SetInteractiveOverride(std::nullopt);
}

TEST(DisplayExceptionMessage, DecisionsInAnApplication) {
  ASSERT_EQ(DriverLoadedContext().IsApplicationOrSplWow64Context(), true);
  CheckDecisions(false);
}

TEST(DisplayExceptionMessage, TitleFromOwnerParentOrDefault) {
  using tlm::platform::WindowTable;
  tlm::platform::SetInteractiveOverride(true);
  tlm::platform::ScopedRecordingMessageBoxHost host;
  HWND application = WindowTable::Create(u"Word Processor");
  HWND titled = WindowTable::Create(u"Printing Preferences", nullptr, application);
  HWND untitledChild = WindowTable::Create(u"", titled);
  HWND untitled = WindowTable::Create(u"");
  HWND untitledUnderUntitled = WindowTable::Create(u"", untitled);
  std::u16string longTitle(300, u'T');
  HWND longTitled = WindowTable::Create(longTitle);
  struct Case {
    HWND owner;
    std::u16string title;
  } cases[] = {
      {nullptr, Text(35003)},
      {titled, u"Printing Preferences"},
      {untitledChild, u"Printing Preferences"},
      {untitled, Text(35003)},
      {untitledUnderUntitled, Text(35003)},
      {longTitled, longTitle.substr(0, 255)},
  };
  ExceptionPrinterFailure failure = GetExceptionPrinterFailure(CXString(), CXString(u"f"), 3, CXString(u"f"), nullptr);
  for (const Case& c : cases) {
    host->Clear();
    TalmoException::DisplayExceptionMessage(false, false, &failure, CXString(u"b.cpp"), 1, CXString(u"B::C"), nullptr,
                                            c.owner, CXString(), CXString());
    TalmoException::DisplayExceptionMessage(false, false, &failure, CXString(u"b.cpp"), 1, CXString(u"B::C"), nullptr,
                                            c.owner, 35010u, CXString());
    auto calls = host->Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
      EXPECT_EQ(call.caption, c.title);
      EXPECT_EQ(call.owner, c.owner);
      EXPECT_EQ(call.type, c.owner ? (MB_ICONERROR) : (MB_ICONERROR | MB_TASKMODAL));
    }
  }
  WindowTable::Destroy(application);
  WindowTable::Destroy(untitled);
  WindowTable::Destroy(longTitled);
  tlm::platform::SetInteractiveOverride(std::nullopt);
}

// Run under another executable name by the test below.
TEST(DisplayExceptionMessageChild, DecisionsInThisKindOfProcess) {
  const char* name = std::getenv("TLM_EXPECT_NAME");
  if (!name) GTEST_SKIP() << "runs only as the child of DecisionsInEveryKindOfProcess";
  std::string expected(name);
  // The printing system tells each of its processes what it is, as the spooler's execution data.
  if (const char* context = std::getenv("TLM_PRINT_CONTEXT"))
    tlm::platform::SetPrintExecutionContext(static_cast<PRINT_EXECUTION_CONTEXT>(std::atoi(context)), 0);
  ASSERT_EQ(std::u16string(DriverLoadedContext::GetContextNameForDebugSpew()),
            std::u16string(expected.begin(), expected.end()));
  DriverLoadedContext context;
  CheckDecisions(context.IsSpoolerOrFilterPipelineExeContext());
}

using tlm::testing::RunSelfAs;

TEST(DisplayExceptionMessage, DecisionsInEveryKindOfProcess) {
  struct Kind {
    std::string executable;
    PRINT_EXECUTION_CONTEXT context;
    std::string name;
  } kinds[] = {
      {"spoolsv.exe", PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, "SPOOLER"},
      {"PRINTISOLATIONHOST.EXE", PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST, "PRINTISOLATIONHOST_AS_SPOOLER"},
      {"printfilterpipelinesvc.exe", PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE, "FILTERPIPELINE"},
      {"splwow64.exe", PRINT_EXECUTION_CONTEXT_WOW64, "SPLWOW64"},
      {"winword.exe", PRINT_EXECUTION_CONTEXT_APPLICATION, "APPLICATION"},
  };
  for (const Kind& k : kinds) {
    EXPECT_EQ(RunSelfAs(k.executable, "DisplayExceptionMessageChild.DecisionsInThisKindOfProcess",
                        {"TLM_EXPECT_NAME=" + k.name, "TLM_PRINT_CONTEXT=" + std::to_string(k.context)}),
              0)
        << k.executable;
  }
}

}  // namespace
