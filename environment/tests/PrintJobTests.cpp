// Tests of PrintJob (job information and the Pendra job key) and Spooler (print to file, the
// unsupported capability query) against the spooler layer in a fresh root.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ExceptionClasses.h"
#include "LocalPort.h"
#include "PrintJob.h"
#include "SpoolerFixture.h"
#include "Spooler.h"
#include "SpoolerShim.h"
#include "TalmoUtilities.h"
#include "tlmwin/paths.h"

namespace {

using namespace spoolertest;

class PrintJobTest : public SpoolerFixture {};

std::string Narrow(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

TEST_F(PrintJobTest, PendraKeyPadsOrCutsTheUserNameAndAddsTheSubmissionTime) {
  Handle printer(kPrinter);
  struct Case {
    LPCWSTR user;
    std::string part;
  } const cases[] = {
      {u"alice", "8alice" + std::string(34, ' ')},
      {u"", "8" + std::string(39, ' ')},
      {u"abcdefghijklmnopqrstuvwxyzabcdefghijklm", "8abcdefghijklmnopqrstuvwxyzabcdefghijklm"},
      {u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu", "8abcdefghijklmnopqrstuvwxyzabcdefghijklm"},
  };
  for (auto const& c : cases) {
    CXString key = PrintJob::GetPendraPrintJobIDkey(printer.get(), 999999, CXString(c.user));
    EXPECT_EQ(c.part, Narrow(key)) << "an unknown job has no time part";
  }

  std::u16string document = u"job";
  DOC_INFO_1W doc{W(document), nullptr, nullptr};
  DWORD id = ::StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(0u, id);
  PrintJob job(printer.get(), id, 1);
  auto* info = reinterpret_cast<JOB_INFO_1W*>(job.GetJobInfoPtr());
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(id, info->JobId);
  EXPECT_GE(job.GetJobInfoSize(), sizeof(JOB_INFO_1W));
  SYSTEMTIME const& t = info->Submitted;
  CXString time = TalmoUtilities::formatString(u"%02d%02d%02d%02d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds / 10);
  CXString key = PrintJob::GetPendraPrintJobIDkey(printer.get(), id, CXString(u"bob"));
  EXPECT_EQ(48, key.GetLength());
  EXPECT_EQ(time, key.Right(8));
  {
    // The time part: hour, minute, second and hundredths of the submission.
    spoolershim::Scope shim;
    shim->afterGetJob = [](DWORD level, LPBYTE buffer) {
      if (level == 1) reinterpret_cast<JOB_INFO_1W*>(buffer)->Submitted = SYSTEMTIME{2026, 3, 2, 17, 9, 5, 7, 123};
    };
    EXPECT_EQ("8bob" + std::string(36, ' ') + "09050712",
              Narrow(PrintJob::GetPendraPrintJobIDkey(printer.get(), id, CXString(u"bob"))));
  }
  ::EndDocPrinter(printer.get());

  // A job the spooler no longer holds leaves nothing.
  DWORD needed = 0;
  if (!::GetJobW(printer.get(), id, 1, nullptr, 0, &needed) && needed == 0) {
    PrintJob finished(printer.get(), id, 1);
    EXPECT_EQ(nullptr, finished.GetJobInfoPtr());
    EXPECT_EQ(0u, finished.GetJobInfoSize());
  }
  PrintJob none(printer.get(), 999999, 1);
  EXPECT_EQ(nullptr, none.GetJobInfoPtr());
  EXPECT_EQ(0u, none.GetJobInfoSize());
}

TEST_F(PrintJobTest, SpoolerCapabilitiesAreNotSupported) {
  Spooler spooler;
  try {
    spooler.GetCapabilities();
    FAIL() << "no exception";
  } catch (ExceptionSpoolerFailure const& failure) {
    EXPECT_EQ(32u, failure.GetExceptionLocationLineNumber());
    EXPECT_EQ(CXString(u"environment\\spooler"), failure.GetExceptionLocationFileName());
  }
}

TEST_F(PrintJobTest, PrintToFileIsAWritableFileThatIsNotAPort) {
  ASSERT_TRUE(LocalPort().AddLocalPort(CXString(u"C:\\out\\pooled.prn")));
  ASSERT_TRUE(AddPrinter(u"Pooled Printer", u"LPT1:,C:\\out\\pooled.prn", kDriver));
  Handle file(kPrinter), pooled(u"Pooled Printer");
  Spooler spooler;
  std::filesystem::create_directories(m_root.Path() / "c" / "out");
  struct Case {
    HANDLE printer;
    LPCWSTR path;
    bool toFile;
  } const cases[] = {
      {file.get(), u"", false},
      {file.get(), u"FILE:", false},
      {file.get(), u"file:", false},
      {pooled.get(), u"C:\\out\\pooled.prn", false},
      {pooled.get(), u"LPT1:", false},
      {file.get(), u"C:\\out\\report.prn", true},
      {pooled.get(), u"C:\\out\\other.prn", true},
      {file.get(), u"C:\\no\\such\\folder\\report.prn", false},
  };
  for (auto const& c : cases)
    EXPECT_EQ(c.toFile, spooler.IsPrintToFile(c.printer, CXString(c.path))) << Narrow(CXString(c.path));
  auto created = m_root.Path() / "c" / "out" / "report.prn";
  ASSERT_TRUE(std::filesystem::exists(created));
  EXPECT_EQ(0u, std::filesystem::file_size(created));
}

}  // namespace
