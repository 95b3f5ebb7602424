// DriverInfoMemo: the driver information GetPrinterDriverW last answered for a printer, kept for
// the process while nothing in the machine's registry has changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tlmwin/registry.h"
#include "tlmwin/types.h"

/// What the spooler answers for a printer's driver depends only on the machine's registry (the
/// printer's driver name and the driver's record). A process asks it several times in each
/// device-capabilities query and document-properties call, each time through a fresh printer
/// handle; this memo answers the repeats by printer name and level while the registry's change
/// stamp on the calling thread is the one read before the answer was. Any change of the database,
/// by any process, or another system root makes the next look-up read it again. Thread-safe: the
/// entries are read and replaced under one lock and handed out as read-only shared buffers, which
/// stay valid for their holders after the memo replaced them.
class DriverInfoMemo {
 public:
  using Answer = std::shared_ptr<std::vector<BYTE> const>;

  /// Where a look-up stood: the printer's name and the stamp read before it, for Keep.
  struct Ticket {
    std::u16string printer;
    DWORD level = 0;
    tlm::platform::RegistryChangeStamp stamp;
    bool usable = false;
  };

  /// The kept DRIVER_INFO_<level> of the printer behind `printer` (its pointers point into it),
  /// or null when none is kept or the registry changed since; `ticket` then says where this
  /// look-up stood, before the caller reads the answer itself.
  static Answer Find(HANDLE printer, DWORD level, Ticket& ticket);
  /// Keeps an answer the caller read after the look-up that gave `ticket`.
  static void Keep(Ticket const& ticket, Answer answer);
  /// Forgets every answer.
  static void Clear();
  /// The name of the printer behind the handle, as the spooler keeps it; empty when it cannot be read.
  static std::u16string PrinterName(HANDLE printer);
};
