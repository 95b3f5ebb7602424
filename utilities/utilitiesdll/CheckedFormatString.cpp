// CheckedFormatString: runs the platform's format engine over a typed argument list that refuses
// every request the caller's arguments cannot answer.
#include "CheckedFormatString.h"

#include <vector>

#include "tlmwin/text.h"

namespace TalmoUtilities {
namespace {

// Hands the engine the caller's arguments in order; a request of another kind, or past the last
// argument, marks the format as unfit and is answered with a harmless value.
class CheckedArgs final : public tlm::platform::FormatArgs {
 public:
  explicit CheckedArgs(std::initializer_list<FormatArgument> arguments) : m_arguments(arguments) {}

  bool Fits() const { return !m_unfit; }

  std::uint64_t NextInteger(bool wide) override {
    FormatArgument const* argument = Take(false);
    if (!argument || wide) return Unfit(0);
    return static_cast<std::uint32_t>(argument->GetInteger());
  }
  double NextDouble() override { return Unfit(0.0); }
  long double NextLongDouble() override { return Unfit(0.0L); }
  const char16_t* NextWideText() override {
    FormatArgument const* argument = Take(true);
    return argument ? argument->GetText() : Unfit(u"");
  }
  const char* NextNarrowText() override { return Unfit(""); }
  const UNICODE_STRING* NextCountedWideText() override { return Unfit<const UNICODE_STRING*>(nullptr); }
  const ANSI_STRING* NextCountedNarrowText() override { return Unfit<const ANSI_STRING*>(nullptr); }
  const void* NextPointer() override { return Unfit<const void*>(nullptr); }

 private:
  // The next argument when it is of the kind asked for; null (and unfit) otherwise.
  FormatArgument const* Take(bool text) {
    if (m_next >= m_arguments.size()) return nullptr;
    FormatArgument const* argument = m_arguments.begin() + m_next++;
    if (argument->IsText() != text) return nullptr;
    if (text && !argument->GetText()) return nullptr;
    return argument;
  }
  template <typename T>
  T Unfit(T value) {
    m_unfit = true;
    return value;
  }

  std::initializer_list<FormatArgument> m_arguments;
  std::size_t m_next = 0;
  bool m_unfit = false;
};

}  // namespace

bool CheckedFormatString(CXString& out, CXString const& format, std::initializer_list<FormatArgument> arguments) {
  LPCWSTR text = format;
  // A first pass only measures and checks; nothing is written until the format is known to fit.
  CheckedArgs measure(arguments);
  int length = tlm::platform::FormatW(nullptr, 0, text, measure);
  if (length < 0 || !measure.Fits() || length > kMaximumCheckedFormatLength) return false;
  std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 1);
  CheckedArgs print(arguments);
  int written = tlm::platform::FormatW(buffer.data(), buffer.size(), text, print);
  if (written != length || !print.Fits()) return false;
  out = CXString(buffer.data(), written);
  return true;
}

}  // namespace TalmoUtilities
