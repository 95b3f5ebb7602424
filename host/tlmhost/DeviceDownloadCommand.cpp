// tlmhost device autoconfig|jobs: builds a printer's data model as model settings does and runs
// the device interface's auto-configuration or job-status helper against the address of the
// printer's TCP/IP port, through the helper's own download and its writing into the model; a
// line per result, the device's texts shown safely.
#include <ostream>
#include <string>
#include <vector>

#include "AutoConfig.h"
#include "BooleanFeatureRef.h"
#include "Command.h"
#include "DataModelManager.h"
#include "DevicePort.h"
#include "JobStatus.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "PrinterModel.h"
#include "ProductData.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "ValueId.h"
#include "tlmwin/winhttp.h"

namespace tlm::host {
namespace {

constexpr char kAutoconfigUsage[] = "device autoconfig PRINTER";
constexpr char kJobsUsage[] = "device jobs PRINTER [--cancel N]";
// The feature whose nested list InModel searches for installed options.
constexpr DataModelIds::tagFeatureEnum kInstallableOptions = static_cast<DataModelIds::tagFeatureEnum>(926);

// Already passes the text through ShownText, so callers in this file do not add it again.
std::string Text(CXString const& text) { return ShownText(U8(static_cast<LPCWSTR>(text))); }

// A job's time as the helper read it; "unknown" when the device sent none it could read.
std::string TimeText(CXString const& time) { return time.IsEmpty() ? std::string("unknown") : Text(time); }

std::string ValueName(std::int32_t value) {
  CXString const& name = ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetValueName();
  return name.IsEmpty() ? std::to_string(value) : Text(name);
}

// What the model now holds for a result: the boolean at the top or the installed option.
std::string InModel(DataModelManager& model, CXString const& name, CXString const& value) {
  // The value only selects where to look, a boolean at the top level or an option in the nested
  // list. The text returned comes from the model itself, so it shows what was really stored and
  // can differ from what the helper learned.
  FeatureId const feature(name);
  if (value.Compare(u"BOOLEAN_TRUE") == 0 || value.Compare(u"BOOLEAN_FALSE") == 0) {
    bool set = false;
    if (!model.GetFeatures().GetBooleanFeature(feature).GetValue(set, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
      return "(unspecified)";
    return set ? "true" : "false";
  }
  ValueId stored = model.GetFeatures(FeatureId(kInstallableOptions)).GetOptionFeature(feature).GetValue();
  // The value 5001 is shown as unspecified, to match the boolean branch when it has no value to
  // give.
  return stored.GetValueEnum() == 5001 ? "(unspecified)" : Text(stored.GetValueName());
}

int ParseJobNumber(std::string const& text) {
  // Both starting values matter for bad input. Empty text makes stoi throw with used at 0, which
  // equals the text's size, so only the -1 left in number refuses it. "3x" gives the number 3 with
  // used 1 against a size of 2 and is refused by the length test. Text too large for an int throws
  // and leaves used at 0, unequal to its size.
  std::size_t used = 0;
  int number = -1;
  try {
    number = std::stoi(text, &used);
  } catch (std::exception const&) {
    used = 0;
  }
  if (used != text.size() || number < 0) throw SpoolerUsage{kJobsUsage, "--cancel needs a job number (0, 1, ...)"};
  return number;
}

// What stopped a job download, in the words of the line "the device at ADDRESS ...".
std::string JobDownloadFailureText(JobStatus::DownloadFailure const& failure) {
  using Kind = HttpDownloadFailure::Kind;
  HttpDownloadFailure const& http = failure.http;
  // A missing list takes precedence over whatever the HTTP part recorded.
  if (failure.noList || http.kind == Kind::None) return "sent no job list";
  switch (http.kind) {
    case Kind::Status:
      // The meaning of code depends on the kind: an HTTP status here, a WinHTTP error number under
      // Kind::Request. A status of 404 takes the general line below, while 401 and 403 are worded
      // as a refusal.
      if (http.code == 401 || http.code == 403)
        return "refused the job list without credentials (HTTP status " + std::to_string(http.code) + ")";
      return "answered the job list with HTTP status " + std::to_string(http.code);
    case Kind::Stalled: return "stopped sending the job list (stalled)";
    case Kind::TooLarge: return "sent a job list past the download size limit";
    case Kind::Stopped: return "did not answer in time";
    case Kind::Request:
      switch (http.code) {
        case ERROR_WINHTTP_REDIRECT_FAILED: return "redirected the job list request too often or to a refused place";
        case ERROR_WINHTTP_CANNOT_CONNECT: return "refused the connection for the job list";
        case ERROR_WINHTTP_TIMEOUT: return "did not answer in time";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "sent an answer that is no HTTP";
        case ERROR_WINHTTP_SECURE_FAILURE: return "failed the secure connection for the job list";
        default: return "failed the job list request (error " + std::to_string(http.code) + ")";
      }
    // Already answered ahead of the switch; the case is here to keep the kind listed.
    case Kind::None: break;
  }
  return "sent no job list";
}

}  // namespace

int RunDeviceAutoconfig(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device autoconfig", err, [&]() -> int {
    std::string const printer = OneDevicePrinter(args, kAutoconfigUsage);
    PrinterModel model = BuildPrinterModel(printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, printer);
    AutoConfig helper{ReadPrinterCommunities(model).read};
    try {
      // Cache policy 0: the helper downloads in its initialisation, then writes into the model.
      helper.InitializeWithDataModel(ThreadedBidi::TERMINATION_MODE_0, address, model.product.get(),
                                     model.manager.get(), &model.manager->GetCapabilitiesIntegrator());
    } catch (TalmoException const& failure) {
      // Turns the model's exception into the failure type that the spooler commands throw, keeping
      // its message.
      throw SpoolerFailure{"the data model refused a result: " + Text(failure.GetExceptionMesage()), 0};
    }
    // The list is taken to be empty only when there is no mapping file. A silent device does not
    // empty it, because the entries then carry the file's defaults.
    std::vector<AutoConfigInfo> const entries = helper.GetParsedList();
    if (entries.empty()) {
      err << "tlmhost device autoconfig: the model of printer '" << ShownText(printer)
          << "' has no auto-configuration mapping file\n";
      return 1;
    }
    // No answer is not an error here: the command goes on with the defaults and still returns 0.
    out << "address\t" << Text(address) << "\n"
        << "device\t" << (helper.GetBidiSuccessStatus() ? "answered" : "no answer (file defaults)") << "\n";
    for (AutoConfigInfo const& entry : entries)
      out << (entry.m_IsVariable ? "variable\t" : "learned\t") << Text(entry.m_FeatureName) << "\t"
          << (entry.m_Value.IsEmpty() ? std::string("(none)") : Text(entry.m_Value)) << "\n";
    std::vector<CXString> names, values;
    // Fills two parallel lists, so names[i] belongs to values[i]. Each pair is then read back from
    // the model, which works only after the initialisation above has written into it.
    helper.GetFeatureValuePairs(names, values);
    for (std::size_t i = 0; i < names.size(); ++i)
      out << "model\t" << Text(names[i]) << "\t" << InModel(*model.manager, names[i], values[i]) << "\n";
    return 0;
  });
}

int RunDeviceJobs(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device jobs", err, [&]() -> int {
    Options options(args, 0, {"--cancel"}, kJobsUsage);
    if (options.positional.size() != 1) throw SpoolerUsage{kJobsUsage};
    std::string const printer = options.positional[0];
    // Parsed before the model is built, so a bad number is refused before the device is contacted.
    // ParseJobNumber never returns a negative number, which leaves -1 free to mean that no job is
    // to be cancelled.
    int const cancel = options.Has("--cancel") ? ParseJobNumber(options.Value("--cancel")) : -1;
    PrinterModel model = BuildPrinterModel(printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, printer);
    PrinterCommunities const communities = ReadPrinterCommunities(model);
    // Takes the write community as well as the read one, where the auto-configuration helper gets
    // only the read one.
    JobStatus jobs{communities.read, communities.write};
    try {
      // Cache policy 0: the helper downloads in its initialisation, then writes into the model.
      jobs.InitializeWithDataModel(ThreadedBidi::TERMINATION_MODE_0, address, model.product.get(), model.manager.get(),
                                   &model.manager->GetCapabilitiesIntegrator());
    } catch (TalmoException const& failure) {
      throw SpoolerFailure{"the data model refused the jobs: " + Text(failure.GetExceptionMesage()), 0};
    }
    // The three tests run from the most specific to the most general: no job tracking, then a
    // missed deadline, then any other download failure, described by JobDownloadFailureText.
    if (!jobs.DoesPrinterTrackJobs()) {
      err << "tlmhost device jobs: the device of printer '" << ShownText(printer) << "' reports no jobs\n";
      return 1;
    }
    if (jobs.DidDownloadRunOutOfTime()) {
      err << "tlmhost device jobs: the device at " << Text(address) << " did not answer in time\n";
      return 1;
    }
    if (!jobs.GetBidiSuccessStatus()) {
      err << "tlmhost device jobs: the device at " << Text(address) << " "
          << JobDownloadFailureText(jobs.GetDownloadFailure()) << "\n";
      return 1;
    }
    out << "address\t" << Text(address) << "\n";
    // Active jobs are numbered from 0 in the order of the list. The number belongs to this
    // download, so the same job may have another number in a later run. Completed jobs get none.
    int number = 0;
    for (JobStatus::_ActiveJob const& job : jobs.GetActiveJobs())
      out << "active\t" << number++ << "\t" << Text(job.jobId) << "\t" << Text(job.jobName) << "\t"
          << Text(job.jobOwner) << "\t" << ValueName(JobStatus::GetVONTJobStatus(job.state)) << "\t"
          << TimeText(job.submissionTime) << "\n";
    for (JobStatus::_CompletedJob const& job : jobs.GetCompletedJobs())
      out << "completed\t" << Text(job.jobId) << "\t" << Text(job.jobName) << "\t" << Text(job.jobOwner) << "\t"
          << ValueName(JobStatus::GetVONTJobStatus(job.state)) << "\t" << TimeText(job.completionTime) << "\n";
    // The jobs are listed before the cancelling, so the output shows them as they were beforehand,
    // and a failed cancel returns 1 with the list already written.
    if (cancel < 0) return 0;
    // Only a result of exactly 1 counts as cancelled.
    if (jobs.TerminateJob(cancel) != 1) {
      err << "tlmhost device jobs: the device did not cancel job " << cancel << "\n";
      return 1;
    }
    out << "cancelled\t" << cancel << "\n";
    return 0;
  });
}

}  // namespace tlm::host
