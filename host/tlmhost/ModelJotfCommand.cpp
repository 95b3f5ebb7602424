// tlmhost model jotf: builds a printer's data model as the job-ticket generator does (its device
// interface without a port) and writes the job ticket of its current settings to standard output,
// or reads a job ticket into the model and lists the settings it leaves.
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "Command.h"
#include "DataModelManager.h"
#include "JobTicketSecrets.h"
#include "JotfParseException.h"
#include "JotfTranslator.h"
#include "ModelDocumentFile.h"
#include "PrinterModel.h"
#include "Settings.h"
#include "SpoolerClient.h"
#include "TalmoException.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "model jotf PRINTER [--pjl] [--unformatted] [--import FILE] [--from-state FILE]";
// A job ticket is a few hundred attributes; anything much larger is no job ticket.
constexpr std::size_t kMaxTicketSize = 16u << 20;

struct Request {
  std::string printer;
  bool pjl = false;
  bool unformatted = false;
  std::string import;
  std::string fromState;
};

Request Parse(Args const& args) {
  Args rest;
  Request request;
  bool optionsEnded = false;
  for (std::string const& arg : args) {
    if (!optionsEnded && arg == "--pjl" && !request.pjl) {
      request.pjl = true;
    } else if (!optionsEnded && arg == "--unformatted" && !request.unformatted) {
      request.unformatted = true;
    } else {
      if (arg == "--") optionsEnded = true;
      rest.push_back(arg);
    }
  }
  Options options(rest, 0, {"--import", "--from-state"}, kUsage);
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  request.printer = options.positional[0];
  request.import = options.Value("--import");
  request.fromState = options.Value("--from-state");
  if ((options.Has("--import") && request.import.empty()) || (options.Has("--from-state") && request.fromState.empty()))
    throw SpoolerUsage{kUsage, "a FILE must not be empty"};
  if (options.Has("--import") && (request.pjl || request.unformatted))
    throw SpoolerUsage{kUsage, "--pjl and --unformatted shape an export, not an import"};
  return request;
}

std::string Text(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

int Run(Request const& request, std::ostream& out) {
  // The job-ticket generator's model: its device interface talks to no device.
  PrinterModel model = BuildPrinterModel(request.printer, request.fromState, PrinterDevice::JobTicket);
  // The job ticket as the print stream carries it.
  std::unique_ptr<JotfTranslator> translator = model.manager->GetJotfTranslator(DataModelIds::FPE_JOTF_PRINT_FEATURES);
  if (!request.import.empty()) {
    ByteBuffer const bytes = ReadModelDocument(request.import, kMaxTicketSize, "job ticket");
    translator->ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, AttributeTranslator::E_ACTION_REPLACE);
    ListSettings(*model.loader, model.manager->GetCurrentSettingsRef(), out);
    return 0;
  }
  ByteBuffer bytes;
  translator->ExportToBuffer(bytes,
                             request.pjl ? AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT
                                         : AttributeTranslatorForXml::E_RAW_XML_OUTPUT,
                             !request.unformatted);
  // Passcodes travel to the device, never to a terminal.
  out << HideJobTicketSecrets(std::string(bytes.begin(), bytes.end()));
  // The PJL form ends with its own CR LF; a line end added to it would be a bare line of no
  // comment in the print stream.
  if (!request.pjl && (request.unformatted || bytes.empty() || bytes.back() != '\n')) out << '\n';
  return 0;
}

}  // namespace

int RunModelJotf(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model jotf", err, [&]() -> int {
    Request const request = Parse(args);
    try {
      return Run(request, out);
    } catch (JotfParseException const& failure) {
      throw SpoolerFailure{"the job ticket failed: " + ImportFailureText(failure), 0};
    } catch (TalmoException const& failure) {
      throw SpoolerFailure{"the data model failed: " + Text(failure.GetExceptionMesage()), 0};
    } catch (std::runtime_error const& failure) {
      throw SpoolerFailure{failure.what(), 0};
    }
  });
}

}  // namespace tlm::host
