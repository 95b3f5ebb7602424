// The product data of a new printer of an installed model, as the printer-initialise event of the
// printing system prepares it: the product, DTD and archive cabinets unpacked, the product
// values copied into the printer's data and the installation marked complete. Part of tlmhost's
// base module (tlmbase's product data).
#include <string>

#include "PrintDriver.h"
#include "Printer.h"
#include "ProductData.h"
#include "SpoolerClient.h"
#include "TalmoException.h"

namespace tlm::host {
namespace {

// Unpacks the printer's product data and stores its product values; SpoolerFailure when a step fails.
void UnpackAndInitialiseProductData(const std::u16string& printer) {
  // The printer-initialise event of the printing system.
  constexpr int kPrinterInitialise = 3;
  // The state the event leaves when both of its phases are done.
  constexpr WORD kInstallationComplete = 32;
  PrinterHandle handle(printer, PRINTER_ALL_ACCESS);
  try {
    Printer reader(handle.Get());
    ProductData product(handle.Get(), reader.GetPrinterProductUniqueIdFromIniFile(),
                        ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
    if (!product.UnpackProductCabFile(kPrinterInitialise) || !product.UnpackDtdCabFile(kPrinterInitialise) ||
        !product.UnpackJarCabFile(kPrinterInitialise))
      throw SpoolerFailure{"cannot unpack the product data of '" + U8(printer.c_str()) + "'", 0};
    ProductData model(handle.Get(), CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
    if (!model.IsValidated())
      throw SpoolerFailure{"the product data of '" + U8(printer.c_str()) + "' does not name its model", 0};
    model.UpdateRegistryWithProductDataValues();
    if (PrintDriver::SetInstallationState(handle.Get(), kInstallationComplete) != 1)
      throw SpoolerFailure{"cannot mark the installation of '" + U8(printer.c_str()) + "' complete", 0};
  } catch (const TalmoException& failure) {
    throw SpoolerFailure{"cannot initialise the product data of '" + U8(printer.c_str()) + "': " + failure.what(), 0};
  }
}

}  // namespace
}  // namespace tlm::host

extern "C" void TlmhostInitialiseProductData(const std::u16string& printer) {
  tlm::host::UnpackAndInitialiseProductData(printer);
}
