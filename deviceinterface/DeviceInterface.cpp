// DeviceInterface: construction, destruction and the notifications it acts on.
#include "DeviceInterface.h"

#include "EventNotification.h"
#include "INotification.h"
#include "PrintDriver.h"
#include "Printer.h"

namespace {

/// The group of the driver's page-description-language bits.
constexpr std::uint64_t kPdlMask = 0x7C0;

}  // namespace

DeviceInterface::DeviceInterface(CXString const& printerName, CXString const& port, HANDLE printer,
                                 _BidiFlag bidiFlag, std::uint64_t flags, ProductData* productData,
                                 ByteBuffer const*, CXString, CXString)
    : m_port(port),
      m_bidiFlag(bidiFlag),
      m_flags(flags),
      m_hPrinter(printer),
      m_printerName(printerName),
      m_pProductData(productData) {
  // A job-ticket generator without a printer has no driver to ask: its PDL bits stay clear.
  if (Printer::IsValidHandle(printer)) m_pdlBits = PrintDriver().GetDriverCapability(printer, kPdlMask);
}

DeviceInterface::~DeviceInterface() = default;

void DeviceInterface::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* event = dynamic_cast<EventNotification const*>(&notification);
  if (!event) return;
  if (event->GetEventId().GetEventEnum() == DataModelIds::EVENT_LOAD_NAMED_PAPER_FROM_DEVICE && event->GetParam())
    GetStockLibraryDataFromDevice(*static_cast<CXString const*>(event->GetParam()));
}
