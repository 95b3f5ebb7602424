// tlmhost printer halftone: the halftone matrix a monochrome or fax watermark job on the printer
// would carry: its sizes, where it came from and, with a settings file, its cache key.
#include <ostream>
#include <string>

#include "MsFeatureManager.h"
#include "PclHalftone.h"
#include "PrintDriver.h"
#include "PrinterDevmode.h"
#include "PrinterModel.h"
#include "ProductData.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "ValueId.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "printer halftone PRINTER";
// The driver capability that names the printer's languages, and the Windows features read.
constexpr std::uint64_t kPdlCapability = 1984;
constexpr int kMsResolution = 8;
constexpr int kMsHalftone = 33;
constexpr LONG kUnspecified = 5001;

// The CPSS text of a value id; 0 and kUnspecified both give an empty string, so an unset feature
// reaches the job as no name.
CXString ValueName(int value) {
  if (value == kUnspecified || value == 0) return CXString();
  return ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetAsCpssString();
}

}  // namespace

int RunPrinterHalftone(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("printer halftone", err, [&]() -> int {
    Options const options(args, 0, {}, kUsage);
    // Takes exactly one printer name that is not empty; none, two or "" all end in the usage text.
    if (options.positional.size() != 1 || options.positional[0].empty()) throw SpoolerUsage{kUsage};
    std::string const& name = options.positional[0];
    // `model` owns the printer handle and the product data used below, so it has to stay alive
    // until the end of the command.
    PrinterModel model = OpenPrinterStrings(name);
    HANDLE const printer = model.printer->Get();
    // Never null: without a kept DEVMODE, Current falls back to the driver's default, and a
    // failure throws.
    std::unique_ptr<PrinterDevmode> const devmode = PrinterDevmode::Current(printer, name);

    PclHalftoneJob job;
    ProductData& product = *model.product;
    job.productUniqueId = product.GetPrinterProductUniqueId();
    job.controllerFamily = product.GetControllerFamily();
    job.ratedSpeed = product.GetRatedSpeed();
    product.GetPath(ProductData::INFO_HALFTONES, job.settingsFile);
    job.pdlFlags = PrintDriver().GetDriverCapability(printer, kPdlCapability);
    auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode->Bytes().data());
    // A DEVMODE shorter than the full structure counts as not monochrome. Otherwise anything but
    // DMCOLOR_COLOR does count, so a dmColor left at 0 gives true just as DMCOLOR_MONOCHROME does.
    job.monochrome = devmode->Bytes().size() >= sizeof(DEVMODEW) && dm->dmColor != DMCOLOR_COLOR;
    // The manager reads both features from the merged DEVMODE, so they reflect the user's kept
    // settings first, then the printer's own, then the driver's default.
    job.halftoneName = ValueName(devmode->Manager().GetMsFeatureEnumValue(kMsHalftone));
    job.resolutionName = ValueName(devmode->Manager().GetMsFeatureEnumValue(kMsResolution));

    PclHalftoneChoice const choice = PclHalftone::SelectHalftoneForJob(printer, job);
    // Each result is one line, a label and its values parted by tabs; a 16 by 16 matrix would
    // print "size", 16 and 16.
    out << "size\t" << choice.sizeX << '\t' << choice.sizeY << '\n';
    out << "bytes\t" << choice.bytes.size() << '\n';
    out << "source\t" << PclHalftoneSourceName(choice.source) << '\n';
    out << "key\t" << ShownText(U8(choice.cacheKey)) << '\n';
    return 0;
  });
}

}  // namespace tlm::host
