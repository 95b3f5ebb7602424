// The argument source of the C entry points: values read in order from a va_list.
#pragma once

#include <cstdarg>

#include "tlmwin/text.h"

namespace tlm::platform::text {

/// Reads from its own copy of the caller's va_list, released when the source goes away.
class VaListArgs final : public FormatArgs {
 public:
  explicit VaListArgs(va_list args) { va_copy(args_, args); }
  ~VaListArgs() override { va_end(args_); }
  VaListArgs(const VaListArgs&) = delete;
  VaListArgs& operator=(const VaListArgs&) = delete;

  std::uint64_t NextInteger(bool wide) override {
    return wide ? va_arg(args_, unsigned long long) : va_arg(args_, unsigned int);
  }
  double NextDouble() override { return va_arg(args_, double); }
  long double NextLongDouble() override { return va_arg(args_, long double); }
  const char16_t* NextWideText() override { return va_arg(args_, const char16_t*); }
  const char* NextNarrowText() override { return va_arg(args_, const char*); }
  const UNICODE_STRING* NextCountedWideText() override { return va_arg(args_, const UNICODE_STRING*); }
  const ANSI_STRING* NextCountedNarrowText() override { return va_arg(args_, const ANSI_STRING*); }
  const void* NextPointer() override { return va_arg(args_, const void*); }

 private:
  va_list args_;
};

}  // namespace tlm::platform::text
