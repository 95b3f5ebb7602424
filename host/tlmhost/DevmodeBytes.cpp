// DEVMODEs read from a user's file or given by a printer's driver, their sizes checked before
// anything past the public part is read.
#include "DevmodeBytes.h"

#include <cstring>

#include "SpoolerClient.h"
#include "UserFile.h"

namespace tlm::host {

std::vector<BYTE> ReadDevmodeFile(const std::string& name) {
  std::vector<BYTE> bytes;
  try {
    bytes = ReadRegularFile(name, kMaxDevmode);
  } catch (const FileError& error) {
    throw SpoolerFailure{"cannot read " + name + ": " + error.what(), 0};
  }
  DEVMODEW head{};
  if (bytes.size() >= kMinPublic) std::memcpy(&head, bytes.data(), kMinPublic);
  if (bytes.size() < kMinPublic || head.dmSize < kMinPublic || head.dmSize > sizeof(DEVMODEW) ||
      static_cast<std::size_t>(head.dmSize) + head.dmDriverExtra > bytes.size())
    throw SpoolerFailure{name + " is no DEVMODE: its sizes do not fit its " + std::to_string(bytes.size()) + " bytes", 0};
  bytes.resize(static_cast<std::size_t>(head.dmSize) + head.dmDriverExtra);
  return bytes;
}

std::vector<BYTE> DriverDevmode(HANDLE printer, const std::string& name, std::vector<BYTE>& input) {
  std::u16string wide = U16(name);
  LONG size = DocumentPropertiesW(nullptr, printer, wide.data(), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(kMinPublic)) FailWithLastError("cannot get the DEVMODE of '" + name + "'");
  std::vector<BYTE> devmode(static_cast<std::size_t>(size));
  DWORD mode = DM_OUT_BUFFER | (input.empty() ? 0 : DM_IN_BUFFER);
  if (DocumentPropertiesW(nullptr, printer, wide.data(), reinterpret_cast<PDEVMODEW>(devmode.data()),
                          input.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(input.data()), mode) < 0)
    FailWithLastError("cannot get the DEVMODE of '" + name + "'");
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  if (dm->dmSize < kMinPublic || dm->dmSize > sizeof(DEVMODEW) ||
      static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra > devmode.size())
    throw SpoolerFailure{"the driver of '" + name + "' gave a DEVMODE whose sizes do not fit it", 0};
  devmode.resize(static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra);
  return devmode;
}

}  // namespace tlm::host
