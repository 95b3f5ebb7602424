// DriverInfoMemo: a few answers of GetPrinterDriverW by printer name and level, each with the
// registry change stamp read before it.
#include "DriverInfoMemo.h"

#include <algorithm>

#include "MemoEntries.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"

namespace {

/// A process asks for a handful of printers at a few levels each; the oldest entry goes beyond
/// this many.
constexpr std::size_t kMaxEntries = 64;

struct Entry {
  std::u16string printer;
  DWORD level;
  tlm::platform::RegistryChangeStamp stamp;
  DriverInfoMemo::Answer answer;
};

MemoEntries<Entry, kMaxEntries>& Entries() {
  static MemoEntries<Entry, kMaxEntries> entries;
  return entries;
}

}  // namespace

DriverInfoMemo::Answer DriverInfoMemo::Find(HANDLE printer, DWORD level, Ticket& ticket) {
  ticket = Ticket{};
  DWORD const error = ::GetLastError();
  // The stamp first: a change made while the name or the answer is read moves it.
  if (tlm::platform::RegistryGetChangeStamp(HKEY_LOCAL_MACHINE, &ticket.stamp) != ERROR_SUCCESS) {
    ::SetLastError(error);
    return nullptr;
  }
  ticket.printer = PrinterName(printer);
  ticket.level = level;
  ticket.usable = !ticket.printer.empty();
  ::SetLastError(error);
  if (!ticket.usable) return nullptr;
  std::optional<Entry> const found = Entries().Find([&](Entry const& entry) {
    return entry.level == level && entry.stamp == ticket.stamp && entry.printer == ticket.printer;
  });
  return found ? found->answer : nullptr;
}

void DriverInfoMemo::Keep(Ticket const& ticket, Answer answer) {
  if (!ticket.usable || !answer) return;
  Entries().Keep(Entry{ticket.printer, ticket.level, ticket.stamp, std::move(answer)}, [&](Entry const& entry) {
    return entry.level == ticket.level && entry.printer == ticket.printer;
  });
}

void DriverInfoMemo::Clear() {
  Entries().Clear();
}

std::u16string DriverInfoMemo::PrinterName(HANDLE printer) {
  DWORD needed = 0;
  ::GetPrinterW(printer, 4, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_4W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!::GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return {};
  auto const* info = reinterpret_cast<PRINTER_INFO_4W const*>(buffer.data());
  return info->pPrinterName ? std::u16string(info->pPrinterName) : std::u16string();
}
