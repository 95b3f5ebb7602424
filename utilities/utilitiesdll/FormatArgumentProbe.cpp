// FormatArgumentProbe: runs the platform's format engine over probing argument readers.
#include "FormatArgumentProbe.h"

#include "ReadableMemory.h"
#include "tlmwin/text.h"

namespace {

// Hands the engine the caller's values, but replaces each unreadable text by an empty one and
// remembers that it met one.
class ProbingArgs final : public tlm::platform::FormatArgs {
 public:
  explicit ProbingArgs(va_list args) { va_copy(args_, args); }
  ~ProbingArgs() override { va_end(args_); }
  ProbingArgs(const ProbingArgs&) = delete;
  ProbingArgs& operator=(const ProbingArgs&) = delete;

  bool Failed() const { return failed_; }

  std::uint64_t NextInteger(bool wide) override {
    return wide ? va_arg(args_, unsigned long long) : va_arg(args_, unsigned int);
  }
  double NextDouble() override { return va_arg(args_, double); }
  long double NextLongDouble() override { return va_arg(args_, long double); }
  const char16_t* NextWideText() override {
    const char16_t* text = va_arg(args_, const char16_t*);
    if (!text || ReadableMemory::IsWideTextReadable(text)) return text;
    failed_ = true;
    return u"";
  }
  const char* NextNarrowText() override {
    const char* text = va_arg(args_, const char*);
    if (!text || ReadableMemory::IsNarrowTextReadable(text)) return text;
    failed_ = true;
    return "";
  }
  const UNICODE_STRING* NextCountedWideText() override {
    return ReadableCounted(va_arg(args_, const UNICODE_STRING*));
  }
  const ANSI_STRING* NextCountedNarrowText() override { return ReadableCounted(va_arg(args_, const ANSI_STRING*)); }
  const void* NextPointer() override { return va_arg(args_, const void*); }

 private:
  // A counted text whose header or characters cannot be read becomes null.
  template <typename Counted>
  const Counted* ReadableCounted(const Counted* text) {
    if (!text) return text;
    if (ReadableMemory::IsReadable(text, sizeof *text) &&
        (!text->Buffer || ReadableMemory::IsReadable(text->Buffer, text->Length)))
      return text;
    failed_ = true;
    return nullptr;
  }

  va_list args_;
  bool failed_ = false;
};

}  // namespace

bool FormatArgumentProbe::ArgumentsAreReadable(LPCWSTR format, va_list arguments) {
  if (!format || !ReadableMemory::IsWideTextReadable(format)) return false;
  ProbingArgs probe(arguments);
  tlm::platform::FormatW(nullptr, 0, format, probe);
  return !probe.Failed();
}
