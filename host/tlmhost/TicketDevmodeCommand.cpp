// tlmhost ticket devmode: the DEVMODE a print ticket carries as its snapshot, taken out of the
// ticket's text through its checks as an XPS job's ticket is, listed as devmode show lists one,
// and written whole on request.
#include <ostream>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "DevmodeBytes.h"
#include "PrintTicketManager.h"
#include "SpoolerClient.h"
#include "TicketCommand.h"
#include "TicketFile.h"
#include "UserFile.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "ticket devmode FILE [--out DEVMODE]";

int Show(const Args& args, std::ostream& out) {
  Options options(args, 0, {"--out"}, kUsage);
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  if (options.Has("--out") && options.Value("--out").empty()) throw SpoolerUsage{kUsage, "--out needs a file"};
  TicketApartment apartment;
  TicketFile file(options.positional[0], true);
  // The ticket's text goes through the call the document events make of an XPS job's ticket.
  CComBSTR text;
  if (FAILED(file.Dom()->get_xml(&text))) file.Fail("cannot be read back");
  ByteBuffer bytes;
  const HRESULT hr = PrintTicketManager::GetDevmodeFromPrintTicketString(text.m_str ? text.m_str : u"", bytes);
  if (hr == S_FALSE) file.Fail("carries no DEVMODE");
  if (hr != S_OK)
    file.Fail("carries a DEVMODE that is not this driver's: its sizes or its private part do not check out (" +
              HexResult(hr) + ")");
  std::vector<BYTE> devmode(bytes.begin(), bytes.end());
  if (options.Has("--out")) {
    try {
      WriteFileWhole(CommandLinePath(options.Value("--out")), devmode);
    } catch (const FileError& error) {
      throw SpoolerFailure{std::string("cannot write ") + error.what(), 0};
    }
  }
  ListDevmode(devmode, out);
  return 0;
}

}  // namespace

int RunTicketDevmode(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("ticket devmode", err, [&]() -> int { return Show(args, out); });
}

}  // namespace tlm::host
