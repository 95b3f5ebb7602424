// The start of a job as the print features decide it: each refusal (the accounting, the passcode
// dialog cancelled or unable to start, the print warning, the workflow's print-time hook) cancels
// the job as its data type allows: an EMF job and an XPS driver's job leave the queue, another
// job stays, marked for the rendering side to throw away. The queue is read with tlmhost.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AdvSecurePrintVerticalFeature.h"
#include "JobAccountingVerticalFeature.h"
#include "PrintFeatureJobStart.h"
#include "PrintTimeDialogs.h"
#include "PrintWarningVerticalFeature.h"
#include "ScriptedJobStart.h"
#include "TestPrinter.h"
#include "TlmhostRun.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "WorkflowObjectWithReusableDataModel.h"
#include "XDevmode.h"
#include "tlmwin/gdi.h"

namespace {

using tlm::testing::ClickOn;
using tlm::testing::TypeInto;

/// The accounting feature of a printer with the given accounting system.
class TestAccounting : public JobAccountingVerticalFeature {
 public:
  explicit TestAccounting(LONG type) : m_type(type) {}
  LONG AccountingType() const override { return m_type; }

 private:
  LONG m_type;
};

/// The secure-print feature for a job of the given type; its dialog shown from `dialogs`.
class TestSecurePrint : public AdvSecurePrintVerticalFeature {
 public:
  TestSecurePrint(LONG jobType, HINSTANCE dialogs) : m_jobType(jobType), m_dialogs(dialogs) {}
  SecurePrintJobSettings ReadJobSettings(DEVMODEW const*) const override { return {m_jobType, false, false}; }

 protected:
  bool ShowPasscodeDialog(SecurePrintPasscodeValues& values) override {
    values.dialogModule = m_dialogs;
    return AdvSecurePrintVerticalFeature::ShowPasscodeDialog(values);
  }

 private:
  LONG m_jobType;
  HINSTANCE m_dialogs;
};

/// The print warning on a colour printer, called from the reader it warns about or another program.
class TestWarning : public PrintWarningVerticalFeature {
 public:
  explicit TestWarning(bool fromReader) : m_fromReader(fromReader) {}

 protected:
  CXString CallingProgramVersion() override { return CXString(m_fromReader ? u"9.3.0.148" : u"11.0"); }
  CXString ProductColour() override { return CXString(u"Color"); }

 private:
  bool m_fromReader;
};

/// A DEVMODE with the driver's private part naming the reader as its program.
struct ReaderDevmode {
  static constexpr WORD kBaseDriverPart = 120;
  ReaderDevmode() : bytes(sizeof(DEVMODEW) + kBaseDriverPart + XDevmode::kOemDevmodeSize, 0) {
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(kBaseDriverPart + XDevmode::kOemDevmodeSize);
    std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &kBaseDriverPart, 2);
    XDevmode::ClearOemDevmode(bytes.data() + sizeof(DEVMODEW) + kBaseDriverPart);
    XDevmode part;
    part.AttachDevmode(dm);
    part.SetStringPropertyValue(XDevmode::kPropertyDataSourceText, CXString(u"acrord32.exe"));
    part.WritePropertyBag();
  }
  DEVMODEW* Get() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  std::vector<BYTE> bytes;
};

/// What refuses the job.
enum class Refusal { None, AccountingCancelled, PasscodeCancelled, PasscodeCannotStart, WarningRefused, HookNonzero };

class JobStartCancellation : public tlm::testing::ScriptedJobStart {
 protected:
  /// Whether `printer` lists job `id`, by tlmhost.
  bool Listed(DWORD id) {
    auto const run = tlm::testing::RunTlmhost(root.Path(), {"job", "list", "Cancel Desk"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (std::string const& line : tlm::testing::Lines(run.out))
      if (line.rfind(std::to_string(id) + "\t", 0) == 0) return true;
    return false;
  }

  tlm::testing::TestPrinter printer{u"Cancel Desk", u"Cancel Driver"};
};

TEST_F(JobStartCancellation, EachRefusalCancelsTheJobAsItsDataTypeAllows) {
  struct Case {
    char const* what;
    Refusal refusal;
    char16_t const* datatype;
    bool xpsDriver;
    bool listed;      ///< the job is still in the queue
    DWORD deleted;    ///< item 4
    DWORD discarded;  ///< item 5
    char16_t const* output;  ///< item 6
  } const cases[] = {
      {"accepted, RAW", Refusal::None, u"RAW", false, true, 0, 0, u""},
      {"accounting cancelled, EMF", Refusal::AccountingCancelled, u"NT EMF 1.008", false, false, 1, 0, u""},
      {"accounting cancelled, RAW", Refusal::AccountingCancelled, u"RAW", false, true, 0, 1, u"NUL"},
      {"passcode cancelled, EMF", Refusal::PasscodeCancelled, u"NT EMF 1.008", false, false, 1, 0, u""},
      {"passcode cancelled, RAW", Refusal::PasscodeCancelled, u"RAW", false, true, 0, 1, u"NUL"},
      {"passcode dialog cannot start, RAW", Refusal::PasscodeCannotStart, u"RAW", false, true, 0, 1, u"NUL"},
      {"passcode dialog cannot start, XPS driver", Refusal::PasscodeCannotStart, u"RAW", true, false, 0, 0, u""},
      {"print warning refused, EMF", Refusal::WarningRefused, u"NT EMF 1.008", false, false, 1, 0, u""},
      {"print warning refused, RAW", Refusal::WarningRefused, u"RAW", false, true, 0, 1, u"NUL"},
      {"workflow hook nonzero, EMF", Refusal::HookNonzero, u"NT EMF 1.008", false, false, 1, 0, u""},
      {"workflow hook nonzero, RAW", Refusal::HookNonzero, u"RAW", false, true, 0, 1, u"NUL"},
      {"workflow hook nonzero, XPS driver", Refusal::HookNonzero, u"RAW", true, false, 0, 0, u""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    HDC const dc = CreateDCW(nullptr, u"Cancel Desk", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info{sizeof(DOCINFOW), u"Ledger", nullptr, c.datatype, 0};
    int const job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);
    // A job of the application's, not one the driver made itself.
    VirtualizedPDevJobDataMgr(dc, printer.Get()).SetJobDataInt(11, 0);

    WorkflowObjectWithReusableDataModel features;
    bool const accounting = c.refusal == Refusal::AccountingCancelled;
    bool const passcode = c.refusal == Refusal::PasscodeCancelled || c.refusal == Refusal::PasscodeCannotStart;
    features.UseJobAccountingFeature(std::make_unique<TestAccounting>(accounting ? 7623 : JobAccountingVerticalFeature::kNoAccounting));
    // The text library holds no dialog: a passcode dialog shown from it cannot start.
    features.UseSecurePrintFeature(std::make_unique<TestSecurePrint>(
        passcode ? AdvSecurePrintVerticalFeature::kSecurePrintJob : 7890,
        c.refusal == Refusal::PasscodeCannotStart ? TextResourceLoader::GetInstance() : nullptr));
    features.UsePrintWarningFeature(std::make_unique<TestWarning>(c.refusal == Refusal::WarningRefused));
    features.GetPrintWarningFeature()->Initialize(printer.Get(), nullptr);
    // The user cancels every dialog; the warning's OK keeps its recommended fix, which stops the job.
    play = [](HWND dialog) { ClickOn(dialog, GetDlgItem(dialog, 2007) ? IDOK : IDCANCEL); };
    shown = 0;

    ReaderDevmode devmode;
    PrintFeatureJobStart::Job start;
    start.printer = printer.Get();
    start.dc = dc;
    start.jobId = static_cast<DWORD>(job);
    start.xpsDriver = c.xpsDriver;
    start.devmode = devmode.Get();
    PrintFeatureJobStart checks(features, start);
    bool const goesOn = checks.HookAnswered(c.refusal == Refusal::HookNonzero ? 1 : 0) && checks.AccountingCheck() &&
                        checks.WarningAndPasscodeCheck();
    EXPECT_EQ(goesOn, c.refusal == Refusal::None);
    EXPECT_EQ(checks.Cancelled(), c.refusal != Refusal::None);
    bool const dialogShown = accounting || c.refusal == Refusal::PasscodeCancelled || c.refusal == Refusal::WarningRefused;
    EXPECT_EQ(shown, dialogShown ? 1 : 0);

    VirtualizedPDevJobDataMgr channel(dc, printer.Get());
    DWORD deleted = 0, discarded = 0;
    CXString output;
    channel.GetJobDataInt(4, deleted);
    channel.GetJobDataInt(5, discarded);
    channel.GetJobDataString(6, output);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(discarded, c.discarded);
    EXPECT_EQ(output, CXString(c.output));
    EXPECT_EQ(Listed(static_cast<DWORD>(job)), c.listed);
    EndDoc(dc);
    DeleteDC(dc);
  }
}

}  // namespace
