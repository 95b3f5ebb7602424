// Fuzz target: the conversions of device answers: row numbers of object identifiers read within
// their length (the input is not terminated) and SNMP DateAndTime octets of any value and count.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DeviceAnswerConversions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<char> oid(data, data + size);  // exactly `size` bytes: a read past them is caught
  DeviceAnswerConversions::GetRowNumberFromOid(oid.data(), oid.size());
  std::vector<WCHAR> units;
  for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<WCHAR>(data[i] | data[i + 1] << 8));
  CXString text = DeviceAnswerConversions::GetDateTextFromDateAndTime(units.data(), units.size());
  if (text.GetLength() > 64) __builtin_trap();
  if (size >= 4) {
    std::uint32_t code = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    DeviceAnswerConversions::GetJobStateValueFromDeviceCode(static_cast<std::int32_t>(code));
  }
  return 0;
}
