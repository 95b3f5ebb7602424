// tlmhost model vcdl: builds a printer's data model as model settings does and writes its
// capabilities document for one contents of interest to standard output, or reads such a
// document (or a query answer) into the model and lists the settings it filled.
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "CapabilitiesManager.h"
#include "Command.h"
#include "DataModelManager.h"
#include "JobTicketSecrets.h"
#include "JotfParseException.h"
#include "ModelDocumentFile.h"
#include "PrinterModel.h"
#include "Settings.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "VcdlTranslator.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] =
    "model vcdl PRINTER --contents driver|printer|printer-stocks|user-stocks|qnmf [--import FILE] [--no-populate] "
    "[--from-state FILE]";
// A driver's capabilities document holds several thousand elements; far larger is no document of ours.
constexpr std::size_t kMaxDocumentSize = 64u << 20;
constexpr LONG kUnspecifiedOperation = 5001;

struct Request {
  std::string printer;
  VcdlTranslator::VcdlContentsOfInterestEnum contents = VcdlTranslator::EVCDL_DRIVER;
  bool populate = true;
  std::string import;
  std::string fromState;
};

Request Parse(Args const& args) {
  static const std::map<std::string, VcdlTranslator::VcdlContentsOfInterestEnum> kContents = {
      {"driver", VcdlTranslator::EVCDL_DRIVER},
      {"printer", VcdlTranslator::EVCDL_PRINTER},
      {"printer-stocks", VcdlTranslator::EVCDL_PRINTER_STOCKS},
      {"user-stocks", VcdlTranslator::EVCDL_USER_STOCKS},
      {"qnmf", VcdlTranslator::EVCDL_QNMF}};
  Args rest;
  Request request;
  bool noPopulate = false;
  bool optionsEnded = false;
  for (std::string const& arg : args) {
    if (!optionsEnded && arg == "--no-populate" && !noPopulate) {
      noPopulate = true;
    } else {
      if (arg == "--") optionsEnded = true;
      rest.push_back(arg);
    }
  }
  Options options(rest, 0, {"--contents", "--import", "--from-state"}, kUsage);
  if (options.positional.size() != 1 || !options.Has("--contents")) throw SpoolerUsage{kUsage};
  request.printer = options.positional[0];
  auto contents = kContents.find(options.Value("--contents"));
  if (contents == kContents.end()) throw SpoolerUsage{kUsage, "unknown contents '" + options.Value("--contents") + "'"};
  request.contents = contents->second;
  request.import = options.Value("--import");
  request.fromState = options.Value("--from-state");
  if ((options.Has("--import") && request.import.empty()) || (options.Has("--from-state") && request.fromState.empty()))
    throw SpoolerUsage{kUsage, "a FILE must not be empty"};
  if (noPopulate && request.import.empty()) throw SpoolerUsage{kUsage, "--no-populate shapes an import, not an export"};
  request.populate = !noPopulate;
  return request;
}

std::string Text(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

int Run(Request const& request, std::ostream& out) {
  PrinterModel model = BuildPrinterModel(request.printer, request.fromState);
  DataModelManager& manager = *model.manager;
  if (!request.import.empty()) {
    ByteBuffer const bytes = ReadModelDocument(request.import, kMaxDocumentSize, "capabilities document");
    if (request.contents == VcdlTranslator::EVCDL_QNMF) {
      // A query answer is taken as the data model takes one: whole or not at all.
      manager.ImportQnmfDocument(bytes, {}, ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedOperation)),
                                 AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
    } else {
      manager
          .CreateVcdlTranslator(request.contents, {}, ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedOperation)),
                                DataModelIds::DEFAULT_SETTINGS_STANDARD,
                                request.populate ? VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT
                                                 : VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT)
          ->ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                             AttributeTranslator::E_ACTION_REPLACE);
    }
    // A driver's or a printer's document is mostly its capabilities; the others fill the current settings.
    const bool capabilities =
        request.contents == VcdlTranslator::EVCDL_DRIVER || request.contents == VcdlTranslator::EVCDL_PRINTER;
    ListSettings(*model.loader,
                 capabilities ? manager.GetCapabilitiesManager().GetWorkingSettings() : manager.GetCurrentSettingsRef(),
                 out);
    return 0;
  }
  ByteBuffer bytes;
  manager.GetVcdlTranslator(request.contents)->ExportToBuffer(bytes, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
  // The current settings may carry passcodes: they never reach a terminal.
  out << HideJobTicketSecrets(std::string(bytes.begin(), bytes.end()));
  if (bytes.empty() || bytes.back() != '\n') out << '\n';
  return 0;
}

}  // namespace

int RunModelVcdl(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model vcdl", err, [&]() -> int {
    Request const request = Parse(args);
    try {
      return Run(request, out);
    } catch (JotfParseException const& failure) {
      throw SpoolerFailure{"the capabilities document failed: " + ImportFailureText(failure), 0};
    } catch (TalmoException const& failure) {
      throw SpoolerFailure{"the data model failed: " + Text(failure.GetExceptionMesage()), 0};
    } catch (std::runtime_error const& failure) {
      throw SpoolerFailure{failure.what(), 0};
    }
  });
}

}  // namespace tlm::host
