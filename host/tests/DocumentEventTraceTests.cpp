// The document events of one job on sample printers of each driver kind, raised through the
// printing system's DocumentEvent as it raises them, and the result the driver answered to each:
// a PCL and a PostScript printer (device-context events), a printer rendering through the XPS
// document writer with a device context, and the same printer on the XPS print path. The
// printers are bound to the outside workflow library that records what the driver asks of a
// workflow, so that each event's workflow operation shows beside its result.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PrintProperties.h"
#include "SamplePrinterTest.h"
#include "tlmwin/gdi.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

HDC const kDc = reinterpret_cast<HDC>(0x5150);
HDC const kXpsPathDc = reinterpret_cast<HDC>(static_cast<std::intptr_t>(-1));

/// One traced event: its number, the workflow's operations it ran (the recording workflow's
/// lines, joined by "; "), and the result the driver answered.
struct Step {
  int event;
  std::string workflow;
  int result;
  bool operator==(Step const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Step const& step) {
  return out << "{" << step.event << ", \"" << step.workflow << "\", " << step.result << "}";
}

/// The file the recording workflow writes while it is set; emptied before each event.
class WorkflowRecording {
 public:
  explicit WorkflowRecording(std::filesystem::path path) : path_(std::move(path)) {
    setenv("TLM_WORKFLOW_TRACE", path_.c_str(), 1);
  }
  ~WorkflowRecording() { unsetenv("TLM_WORKFLOW_TRACE"); }
  WorkflowRecording(WorkflowRecording const&) = delete;
  WorkflowRecording& operator=(WorkflowRecording const&) = delete;

  /// The operations recorded since the last call.
  std::string Take() const {
    std::ifstream in(path_);
    std::string line, lines;
    while (std::getline(in, line)) lines += (lines.empty() ? "" : "; ") + line;
    std::ofstream(path_, std::ios::trunc);
    return lines;
  }

 private:
  std::filesystem::path path_;
};

class DocumentEventTrace : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", "PostScript Desk", "--model", "Talmo Model 24"}).exitCode, 0);
    // A model of a driver of its own: what a driver renders through is kept per driver.
    ASSERT_EQ(Tlmhost({"printer", "add", "Xps Desk", "--model", "Talmo Model 32"}).exitCode, 0);
    auto const set = Tlmhost({"printer", "data", "set", "Xps Desk", "xBaseDriverCaps", "2804000000000000", "--type",
                              "REG_BINARY", "--key", "PrinterDriverData"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    for (char const* printer : {kPrinter, "PostScript Desk", "Xps Desk"}) {
      auto const bound = Tlmhost({"printer", "data", "set", printer, "XWorkflowDLL", "2", "--type", "REG_DWORD"});
      ASSERT_EQ(bound.exitCode, 0) << bound.err;
    }
  }

  /// The filter the driver answers with room for 13 events: the events listed, and the result.
  static std::pair<std::vector<DWORD>, int> Filter(HANDLE printer, HDC dc) {
    std::vector<unsigned char> bytes(offsetof(DOCEVENT_FILTER, aDocEventCall) + 4 * 13, 0);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(bytes.data());
    filter->cbSize = static_cast<UINT>(bytes.size());
    filter->cElementsAllocated = 13;
    int const result = DocumentEvent(printer, dc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                     static_cast<ULONG>(bytes.size()), filter);
    return {std::vector<DWORD>(filter->aDocEventCall, filter->aDocEventCall + filter->cElementsReturned), result};
  }

  /// A job on the device-context path: every event an application's calls raise, in order, with
  /// a reset of the device context between its two pages.
  static std::vector<Step> DcJob(WorkflowRecording const& recording, HANDLE printer, DWORD job) {
    std::vector<Step> trace;
    auto raise = [&](int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
      int const result = DocumentEvent(printer, kDc, event, inSize, in, outSize, out);
      trace.push_back({event, recording.Take(), result});
    };
    std::u16string device = u"Trace";
    DOCEVENT_CREATEDCPRE record{nullptr, device.data(), nullptr, FALSE};
    PDEVMODEW made = nullptr;
    raise(1, sizeof record, &record, sizeof made, &made);
    PVOID handedBack = made;
    raise(2, sizeof handedBack, &handedBack, 0, nullptr);
    std::u16string document = u"Trace job";
    DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
    PVOID docInfo = &info;
    raise(5, sizeof docInfo, &docInfo, 0, nullptr);
    raise(13, sizeof job, &job, 0, nullptr);
    for (int event : {6, 7}) raise(event, 0, nullptr, 0, nullptr);
    PDEVMODEW reset = nullptr;
    raise(3, sizeof record, &record, sizeof reset, &reset);
    handedBack = reset;
    raise(4, sizeof handedBack, &handedBack, 0, nullptr);
    for (int event : {6, 7, 8, 12}) raise(event, 0, nullptr, 0, nullptr);
    DOCEVENT_ESCAPE escape{};
    raise(11, sizeof escape, &escape, 0, nullptr);
    raise(9, 0, nullptr, 0, nullptr);
    raise(10, 0, nullptr, 0, nullptr);
    raise(15, 0, nullptr, 0, nullptr);
    return trace;
  }

  /// A job of one page on the XPS print path, every event with the job's properties.
  static std::vector<Step> XpsPathJob(WorkflowRecording const& recording, HANDLE printer, DWORD job) {
    tlm::testing::PrintProperties properties;
    PRINT_PROPERTIES_COLLECTION* collection =
        properties.Int(u"JobIdentifier", static_cast<LONG>(job)).String(u"JobName", u"Trace job").Get();
    std::vector<Step> trace;
    for (int event : {1, 7, 12, 2, 8, 11, 3, 9, 10, 4, 5, 13, 15}) {
      int const result = DocumentEvent(printer, kXpsPathDc, event, sizeof *collection, collection, 0, nullptr);
      trace.push_back({event, recording.Take(), result});
    }
    return trace;
  }
};

TEST_F(DocumentEventTrace, EachDriverKindAnswersItsOwnEvents) {
  std::vector<DWORD> const gdiEvents = {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13};
  std::vector<DWORD> const xpsDriverEvents = {2, 3, 4, 5, 5, 8, 8, 9, 10, 12, 13};
  std::vector<DWORD> const xpsPathEvents = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  // Every event of the job is the driver's (1), but a page's start and end for a driver that
  // renders through the writer with a device context, an escape, and an event it does not know
  // (0). Each event of a device context runs the workflow's operation for it, with the job's
  // DEVMODE from the creation of the context to the start of the document; the start of the job
  // asks the workflow's print-time hook, then shows its settings UI (no LAN-fax dialog wanted).
  std::string const jobStart = "hook 0 1; 13 settings-ui 0";
  std::vector<Step> const gdiTrace = {
      {1, "1 devmode", 1}, {2, "2 devmode", 1}, {5, "5 devmode", 1}, {13, jobStart, 1}, {6, "6", 1},
      {7, "7", 1},         {3, "3 devmode", 1}, {4, "4 devmode", 1}, {6, "6", 1},       {7, "7", 1},
      {8, "8", 1},         {12, "12", 1},       {11, "", 0},         {9, "9", 1},         {10, "10", 1},
      {15, "", 0}};
  std::vector<Step> const xpsDriverTrace = {
      {1, "1 devmode", 1}, {2, "2 devmode", 1}, {5, "5 devmode", 1}, {13, jobStart, 1}, {6, "", 0},
      {7, "", 0},          {3, "3 devmode", 1}, {4, "4 devmode", 1}, {6, "", 0},        {7, "", 0},
      {8, "8", 1},         {12, "12", 1},       {11, "", 0},         {9, "9", 1},         {10, "10", 1},
      {15, "", 0}};
  // The XPS print path has no device context: the workflow sees only the start of the job, which
  // its first reset runs as a device context's start-document and start-of-job work.
  std::vector<Step> const xpsPathTrace = {
      {1, "", 1}, {7, "", 1},  {12, "", 1}, {2, "", 1}, {8, "", 1},  {11, "", 1}, {3, "5 devmode; " + jobStart, 1},
      {9, "", 1}, {10, "", 1}, {4, "", 1},  {5, "", 1}, {13, "", 1}, {15, "", 0}};
  struct Case {
    char const* printer;
    bool xpsPath;
    std::vector<DWORD> const& filter;
    std::vector<Step> const& trace;
  } const cases[] = {
      {kPrinter, false, gdiEvents, gdiTrace},
      {"PostScript Desk", false, gdiEvents, gdiTrace},
      {"Xps Desk", false, xpsDriverEvents, xpsDriverTrace},
      {"Xps Desk", true, xpsPathEvents, xpsPathTrace},
  };
  WorkflowRecording const recording(m_root.Path() / "workflow trace.txt");
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + (c.xpsPath ? " (XPS path)" : ""));
    std::u16string name = tlm::platform::Utf8ToUtf16(c.printer), datatype = u"RAW", document = u"Trace job";
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
    DWORD const job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u);
    auto const [filter, filterResult] = Filter(printer, c.xpsPath ? kXpsPathDc : kDc);
    EXPECT_EQ(filterResult, DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(filter, c.filter);
    recording.Take();
    EXPECT_EQ(c.xpsPath ? XpsPathJob(recording, printer, job) : DcJob(recording, printer, job), c.trace);
    // The start of the job (STARTDOCPOST, or the XPS path's first page) ran its work: the job's
    // parameter list names the printing program (item 33).
    DWORD needed = 0;
    GetJobW(printer, job, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    ASSERT_TRUE(GetJobW(printer, job, 2, buffer.data(), needed, &needed));
    auto const* info = reinterpret_cast<JOB_INFO_2W const*>(buffer.data());
    std::u16string const parameters = info->pParameters ? info->pParameters : u"";
    EXPECT_NE(parameters.find(u"S33="), std::u16string::npos) << tlm::platform::Utf16ToUtf8(parameters);
    AbortPrinter(printer);
    ClosePrinter(printer);
  }
}

}  // namespace
