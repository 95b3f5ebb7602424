// tlmhost ticket snapshot: a minimal print ticket holding a DEVMODE as its snapshot (the printer's,
// or one from a file) and, on request, the job ticket of the printer's current settings.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "DataModelManager.h"
#include "DevmodeBytes.h"
#include "JobTicketSecrets.h"
#include "JotfTranslator.h"
#include "PrintSchemaNamespaces.h"
#include "PrintTicketXmlDocument.h"
#include "PrinterModel.h"
#include "SpoolerClient.h"
#include "TalmoComException.h"
#include "TalmoException.h"
#include "TicketCommand.h"
#include "TicketFile.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "ticket snapshot PRINTER OUT [--devmode FILE] [--jotf]";

// The ticket that holds nothing but what the command puts in.
std::u16string MinimalTicket() {
  return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket xmlns:psf=\"" +
         std::u16string(PrintSchema::kFrameworkNamespaceUri) + u"\" xmlns:psk=\"" +
         std::u16string(PrintSchema::kKeywordsNamespaceUri) + u"\" xmlns:xsi=\"" +
         std::u16string(PrintSchema::kXmlSchemaInstanceNamespaceUri) + u"\" xmlns:xsd=\"" +
         std::u16string(PrintSchema::kXmlSchemaNamespaceUri) + u"\" xmlns:tlmk=\"" +
         std::u16string(GetPrivateKeywordsNamespaceUri()) + u"\" version=\"1\"/>\n";
}

// The job ticket of the printer's current settings, as the job-ticket generator writes it;
// passcodes are left out of a file the user keeps.
ByteBuffer CurrentJobTicket(std::string const& printer) {
  PrinterModel model = BuildPrinterModel(printer, "", PrinterDevice::JobTicket);
  std::unique_ptr<JotfTranslator> translator = model.manager->GetJotfTranslator(DataModelIds::FPE_JOTF_PRINT_FEATURES);
  ByteBuffer bytes;
  translator->ExportToBuffer(bytes, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
  const std::string hidden = HideJobTicketSecrets(std::string(bytes.begin(), bytes.end()));
  return ByteBuffer(reinterpret_cast<unsigned char const*>(hidden.data()), static_cast<DWORD>(hidden.size()));
}

int Snapshot(const Args& args) {
  Args rest;
  bool jotf = false;
  for (std::string const& arg : args) {
    if (arg == "--jotf" && !jotf)
      jotf = true;
    else
      rest.push_back(arg);
  }
  Options options(rest, 0, {"--devmode"}, kUsage);
  if (options.positional.size() != 2 || options.positional[0].empty()) throw SpoolerUsage{kUsage};
  if (options.Has("--devmode") && options.Value("--devmode").empty()) throw SpoolerUsage{kUsage, "--devmode needs a file"};
  const std::string printer = options.positional[0];
  std::vector<BYTE> devmode;
  if (options.Has("--devmode")) {
    devmode = ReadDevmodeFile(options.Value("--devmode"));
  } else {
    PrinterHandle handle(U16(printer), PRINTER_ACCESS_USE);
    std::vector<BYTE> none;
    devmode = DriverDevmode(handle.Get(), printer, none);
  }
  ByteBuffer jobTicket;
  if (jotf) {
    try {
      jobTicket = CurrentJobTicket(printer);
    } catch (TalmoException const& failure) {
      throw SpoolerFailure{"the data model failed: " +
                               tlm::platform::Utf16ToUtf8(std::u16string_view(failure.GetExceptionMesage(),
                                                                              failure.GetExceptionMesage().GetLength())),
                           0};
    }
  }
  TicketApartment apartment;
  TicketFile file("the new ticket", MinimalTicket());
  PrintTicketXmlDocument ticket(file.Dom());
  const HRESULT hr = ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(reinterpret_cast<DEVMODEW*>(devmode.data()));
  if (hr != S_OK) throw SpoolerFailure{"cannot put the DEVMODE into the ticket (" + HexResult(hr) + ")", 0};
  try {
    if (jotf) ticket.CreateTalmoJotfParameterInit(jobTicket);
  } catch (TalmoComException const& e) {
    throw SpoolerFailure{"cannot put the job ticket into the ticket (" + HexResult(static_cast<HRESULT>(e.GetHresult())) + ")", 0};
  }
  file.WriteTo(options.positional[1]);
  return 0;
}

}  // namespace

int RunTicketSnapshot(const Args& args, std::ostream& out, std::ostream& err) {
  (void)out;
  return RunSpoolerCommand("ticket snapshot", err, [&]() -> int { return Snapshot(args); });
}

}  // namespace tlm::host
