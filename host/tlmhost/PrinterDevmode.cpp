// PrinterDevmode: reading the DEVMODE a printer keeps through its driver, mapping it with the
// feature manager, and keeping a changed one as the user's or the printer's own.
#include "PrinterDevmode.h"

#include <cstring>

#include "MsFeatureManager.h"
#include "SpoolerClient.h"
#include "XDevmode.h"
#include "tlmwin/spooler.h"

namespace tlm::host {
namespace {

// The public part's smallest size that carries the fields the mapping reads.
constexpr std::size_t kMinPublic = offsetof(DEVMODEW, dmFormName);

// The DEVMODE kept at `level` (9 the user's, 8 the printer's own), empty when none.
std::vector<BYTE> StoredAt(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  // This call passes no buffer, so it is expected to fail; only the size it leaves in `needed`
  // counts, and zero means there is nothing to read.
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, level, info.data(), needed, &needed)) return {};
  // PRINTER_INFO_8W and PRINTER_INFO_9W both hold a single pDevMode pointer, so one cast serves
  // both levels. The pointer leads into `info`, which is why the result below is a copy.
  DEVMODEW const* devmode = reinterpret_cast<PRINTER_INFO_8W const*>(info.data())->pDevMode;
  // Only a driver's DEVMODE was kept; the spooler's own stand-in for none carries no driver part.
  if (!devmode || devmode->dmDriverExtra == 0) return {};
  auto const* bytes = reinterpret_cast<BYTE const*>(devmode);
  // The driver's private part follows the public one directly: a dmSize of 220 with a
  // dmDriverExtra of 1000 copies 1220 bytes.
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

// The driver's DEVMODE with `input` merged in (none: its default), checked to fit its sizes.
std::vector<BYTE> ThroughDriver(HANDLE printer, std::string const& name, std::vector<BYTE> const& input) {
  std::u16string device = U16(name);
  // With mode 0 the call returns the buffer size the driver wants, or a negative number on
  // failure; the signed comparison below catches both that and a size too small for a DEVMODEW.
  LONG size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) FailWithLastError("cannot get the DEVMODE of '" + name + "'");
  std::vector<BYTE> out(static_cast<std::size_t>(size));
  // The API takes a non-const input pointer, so the driver gets a copy and the caller's bytes stay
  // as they were.
  std::vector<BYTE> in = input;
  DWORD const mode = DM_OUT_BUFFER | (in.empty() ? 0 : DM_IN_BUFFER);
  if (DocumentPropertiesW(nullptr, printer, device.data(), reinterpret_cast<PDEVMODEW>(out.data()),
                          in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(in.data()), mode) < 0)
    FailWithLastError("cannot get the DEVMODE of '" + name + "'");
  auto const* dm = reinterpret_cast<DEVMODEW const*>(out.data());
  // The driver wrote these sizes itself, and later code reads by them, so they must lie within the
  // buffer before anything relies on them.
  if (dm->dmSize < kMinPublic || dm->dmSize > sizeof(DEVMODEW) ||
      static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra > out.size())
    throw SpoolerFailure{"the driver of '" + name + "' gave a DEVMODE whose sizes do not fit it", 0};
  // Drops whatever the driver asked for beyond the two parts, so the vector's size is exactly
  // dmSize plus dmDriverExtra.
  out.resize(static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra);
  return out;
}

}  // namespace

// `xdevmode_` is attached to the buffer of `bytes_`, and the manager is given `xdevmode_`. The
// members are declared in that order, so destruction runs from the manager back to the bytes.
PrinterDevmode::PrinterDevmode(HANDLE printer, std::string const& name, std::vector<BYTE> input)
    : bytes_(ThroughDriver(printer, name, input)), xdevmode_(std::make_unique<XDevmode>()) {
  xdevmode_->AttachDevmode(reinterpret_cast<DEVMODEW*>(bytes_.data()));
  if (!xdevmode_->GetDevmode()) throw SpoolerFailure{"the DEVMODE of '" + name + "' carries no part of this driver", 0};
  manager_ = MsFeatureManager::Create(printer, xdevmode_.get(), nullptr, nullptr);
}

// Defined here because the header only forward-declares the types the unique_ptr members delete.
PrinterDevmode::~PrinterDevmode() = default;

std::unique_ptr<PrinterDevmode> PrinterDevmode::Kept(HANDLE printer, std::string const& name) {
  std::vector<BYTE> kept = StoredAt(printer, 9);
  if (kept.empty()) kept = StoredAt(printer, 8);
  if (kept.empty()) return nullptr;
  return std::unique_ptr<PrinterDevmode>(new PrinterDevmode(printer, name, std::move(kept)));
}

std::unique_ptr<PrinterDevmode> PrinterDevmode::Current(HANDLE printer, std::string const& name) {
  if (auto kept = Kept(printer, name)) return kept;
  return std::unique_ptr<PrinterDevmode>(new PrinterDevmode(printer, name, {}));
}

std::unique_ptr<PrinterDevmode> PrinterDevmode::Of(HANDLE printer, std::string const& name, std::vector<BYTE> input) {
  return std::unique_ptr<PrinterDevmode>(new PrinterDevmode(printer, name, std::move(input)));
}

std::vector<BYTE> PrinterDevmode::Merged(HANDLE printer, std::string const& name) const {
  return ThroughDriver(printer, name, bytes_);
}

std::unique_ptr<PrinterDevmode> PrinterDevmode::PrintersOwn(HANDLE printer, std::string const& name) {
  return std::unique_ptr<PrinterDevmode>(new PrinterDevmode(printer, name, StoredAt(printer, 8)));
}

// Merges first and replaces `bytes_` only after the spooler has accepted the result, so a refusal
// throws with this object unchanged.
void PrinterDevmode::Keep(HANDLE printer, std::string const& name, bool printerDefault) {
  std::vector<BYTE> merged = ThroughDriver(printer, name, bytes_);
  if (printerDefault) {
    // Setting the printer's own DEVMODE needs administer access, which the caller's handle may
    // lack, so a second handle is opened for it; the user's level goes through the caller's
    // handle.
    PrinterHandle admin(U16(name), PRINTER_ACCESS_ADMINISTER);
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(merged.data())};
    if (!SetPrinterW(admin.Get(), 8, reinterpret_cast<LPBYTE>(&info), 0))
      FailWithLastError("cannot keep the DEVMODE of '" + name + "' as the printer's own");
  } else {
    PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(merged.data())};
    if (!SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0))
      FailWithLastError("cannot keep the DEVMODE of '" + name + "' as this user's");
  }
  bytes_ = std::move(merged);
  // The assignment above replaced the buffer, so the manager must be given the new address before
  // it is used again.
  manager_->SetDevmode(reinterpret_cast<DEVMODEW*>(bytes_.data()), 0, 0);
}

}  // namespace tlm::host
