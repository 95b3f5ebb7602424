// FormatArgumentProbe: runs the platform's format engine over probing argument readers.
#include "FormatArgumentProbe.h"

#include "ReadableMemory.h"
#include "tlmwin/text.h"

namespace {

// Hands the engine the caller's values, but replaces each unreadable text by an empty one and
// remembers that it met one.
class ProbingArgs final : public tlm::platform::VaListArgs {
 public:
  explicit ProbingArgs(va_list args) : VaListArgs(args) {}

  bool Failed() const { return failed_; }

  const char16_t* NextWideText() override {
    const char16_t* text = VaListArgs::NextWideText();
    if (!text || ReadableMemory::IsWideTextReadable(text)) return text;
    failed_ = true;
    return u"";
  }
  const char* NextNarrowText() override {
    const char* text = VaListArgs::NextNarrowText();
    if (!text || ReadableMemory::IsNarrowTextReadable(text)) return text;
    failed_ = true;
    return "";
  }
  const UNICODE_STRING* NextCountedWideText() override { return ReadableCounted(VaListArgs::NextCountedWideText()); }
  const ANSI_STRING* NextCountedNarrowText() override { return ReadableCounted(VaListArgs::NextCountedNarrowText()); }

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

  bool failed_ = false;
};

}  // namespace

bool FormatArgumentProbe::ArgumentsAreReadable(LPCWSTR format, va_list arguments) {
  if (!format || !ReadableMemory::IsWideTextReadable(format)) return false;
  ProbingArgs probe(arguments);
  tlm::platform::FormatW(nullptr, 0, format, probe);
  return !probe.Failed();
}
