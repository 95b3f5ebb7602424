// The job tracker's start: the conditions of the job, and a command line built so that every
// value (an application's document name above all) stays one argument.
#include "JobTrackerLauncher.h"

#include <string>

#include "TalmoException.h"
#include "XProcess.h"
#include "tlmwin/commandline.h"
#include "tlmwin/handles.h"

namespace {

constexpr LONG kNoTrackerSetting = 7751;
constexpr LONG kNoTrackerDeviceMode = 9681;
/// Job types whose output the user collects at the device or that leave no printed job.
constexpr LONG kUntrackedJobTypes[] = {7891, 7897, 7898, 7900};

std::u16string_view View(CXString const& text) {
  return std::u16string_view(static_cast<LPCWSTR>(text), static_cast<std::size_t>(text.GetLength()));
}

}  // namespace

bool JobTrackerLauncher::ShouldStart(Conditions const& c) {
  if (c.trackerSetting == kNoTrackerSetting || c.deviceMode == kNoTrackerDeviceMode) return false;
  for (LONG type : kUntrackedJobTypes)
    if (c.jobType == type) return false;
  if (c.applicationName.IsBlank() || !c.printToFile.IsEmpty() || c.notifyOn == 0 || !c.interactive) return false;
  if (c.watermarkItem != 0 || c.productId.CompareNoCase(u"QLIS") == 0 || c.cancelled) return false;
  return c.output.CompareNoCase(u"NUL") != 0;
}

std::vector<CXString> JobTrackerLauncher::Arguments(CXString const& printer, CXString const& jobKey,
                                                    CXString const& document, CXString const& address) {
  return {printer, jobKey, document, address};
}

CXString JobTrackerLauncher::CommandLine(CXString const& program, std::vector<CXString> const& arguments) {
  // The program's own quotes know no escapes; a path never holds a quote.
  std::u16string line = u"\"" + std::u16string(View(program)) + u"\"";
  for (CXString const& argument : arguments) {
    line += u' ';
    line += tlm::platform::QuoteCommandLineArgument(View(argument));
  }
  return CXString(line.c_str(), static_cast<int>(line.size()));
}

bool JobTrackerLauncher::Start(CXString const& program, std::vector<CXString> const& arguments,
                               CXString const& folder) {
  if (program.IsEmpty() || program.Find(u'"') >= 0) return false;
  try {
    XProcess process;
    HANDLE started = process.SpawnProcess(CommandLine(program, arguments), 0, folder.IsEmpty() ? nullptr : static_cast<LPCWSTR>(folder));
    if (!started) return false;
    CloseHandle(started);
    return true;
  } catch (TalmoException const&) {
    return false;
  }
}
