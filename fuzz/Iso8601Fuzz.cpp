// Fuzz target of the ISO 8601 reader: any UTF-16 text must parse or be refused, never crash;
// what parses must write back and read again to the same instant. Links tlmbase.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "CXString.h"
#include "UtcTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Narrow bytes as characters (so that short ISO texts are easy to reach) when the first byte
  // is even, else UTF-16LE pairs.
  std::vector<WCHAR> text;
  if (size > 0 && data[0] % 2 == 0) {
    for (std::size_t i = 1; i < size; ++i) text.push_back(data[i]);
  } else {
    for (std::size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<WCHAR>(data[i] | data[i + 1] << 8));
  }
  CXString input(text.data(), static_cast<int>(text.size()));
  for (bool convert : {true, false}) {
    std::tm fields{};
    bool known = false;
    LONG offset = 0;
    if (!UtcTime::ConvertIso8601StringToTmStructInUtc(input, fields, known, offset, convert)) continue;
    if (offset < -24 * 60 || offset > 24 * 60) __builtin_trap();
    // A text of the first hours of 1900 east of UTC is an instant of 1899, before the years the
    // reader takes: its UTC text cannot be read back.
    if (convert && fields.tm_year >= 0) {
      UtcTime time;
      time.SetWithIso8601String(input, true);
      UtcTime again;
      if (!again.SetWithIso8601String(time.GetAsIso8601StringInUTC(), true) || !(again == time)) __builtin_trap();
    }
  }
  return 0;
}
