// libFuzzer target of the printf engine and of FormatMessageW's message parser: the input is a
// format (UTF-16 from the bytes, or narrow) read with argument sources that answer safe values
// for whatever a conversion asks, so any format is safe to run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tlmwin/memory.h"
#include "tlmwin/text.h"

namespace {

// One object that is a valid argument whatever a conversion takes it for: as a wide or narrow
// text it ends at its first zero, as a counted text its buffer holds what its length says.
struct Universal {
  USHORT length = 4;
  USHORT maximumLength = 8;
  std::uint32_t zero = 0;
  const void* buffer = u"abcd";
};
const Universal kUniversal;

const UNICODE_STRING kCountedWide{6, 6, const_cast<char16_t*>(u"wxyz")};
const ANSI_STRING kCountedNarrow{3, 3, const_cast<char*>("abc")};

// Values for each request, varied by the input so numbers of every size come up.
class SafeArgs final : public tlm::platform::FormatArgs {
 public:
  SafeArgs(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint64_t NextInteger(bool wide) override {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | Byte();
    return wide ? v : (v & 0x80000000u ? v | 0xFFFFFFFF00000000ull : v & 0xFFFFFFFFu);
  }
  double NextDouble() override {
    static const double kValues[] = {0.0, -0.0, 1.5, -1e300, 5e-324, 1.0 / 3, INFINITY, -INFINITY, NAN, 1e22};
    return kValues[Byte() % (sizeof kValues / sizeof kValues[0])];
  }
  long double NextLongDouble() override { return static_cast<long double>(NextDouble()) * 3; }
  const char16_t* NextWideText() override { return Byte() % 5 ? u"wide text \u00E9\U0001F600" : nullptr; }
  const char* NextNarrowText() override { return Byte() % 5 ? "narrow \xC3\xA9\xF0\x9F\x98\x80 \xFF" : nullptr; }
  const UNICODE_STRING* NextCountedWideText() override { return Byte() % 5 ? &kCountedWide : nullptr; }
  const ANSI_STRING* NextCountedNarrowText() override { return Byte() % 5 ? &kCountedNarrow : nullptr; }
  const void* NextPointer() override { return reinterpret_cast<const void*>(NextInteger(true)); }

 private:
  std::uint8_t Byte() { return size_ ? data_[next_++ % size_] : 0; }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

void FuzzWide(const std::uint8_t* data, std::size_t size) {
  std::vector<char16_t> format(size / 2 + 1, 0);
  std::memcpy(format.data(), data, size / 2 * 2);
  char16_t small[16];
  SafeArgs measure(data, size), write(data, size);
  bool truncated = false;
  int whole = tlm::platform::FormatW(nullptr, 0, format.data(), measure);
  int cut = tlm::platform::FormatW(small, sizeof small / sizeof small[0], format.data(), write, &truncated);
  if (whole != cut) __builtin_trap();  // the same format and values give the same length
}

void FuzzNarrow(const std::uint8_t* data, std::size_t size) {
  std::vector<char> format(data, data + size);
  format.push_back(0);
  char small[16];
  SafeArgs args(data, size);
  tlm::platform::FormatA(small, sizeof small, format.data(), args);
}

void FuzzMessage(const std::uint8_t* data, std::size_t size, DWORD width) {
  std::vector<char16_t> source(size / 2 + 1, 0);
  std::memcpy(source.data(), data, size / 2 * 2);
  // Every slot an insert can reach (%99 with two `*`) holds the universal argument.
  std::vector<DWORD_PTR> slots(101, reinterpret_cast<DWORD_PTR>(&kUniversal));
  LPWSTR allocated = nullptr;
  FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER | width,
                 source.data(), 0, 0, reinterpret_cast<LPWSTR>(&allocated), 0,
                 reinterpret_cast<va_list*>(slots.data()));
  if (allocated) LocalFree(allocated);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint8_t mode = data[0];
  ++data;
  --size;
  switch (mode % 4) {
    case 0: FuzzWide(data, size); break;
    case 1: FuzzNarrow(data, size); break;
    case 2: FuzzMessage(data, size, 0); break;
    default: FuzzMessage(data, size, mode & FORMAT_MESSAGE_MAX_WIDTH_MASK); break;
  }
  return 0;
}
