// The printf engine of the layer: one parser and one set of conversions with the MS grammar,
// producing UTF-16 or UTF-8, reading its values from a FormatArgs source.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "text/Utf8.h"
#include "tlmwin/text.h"

namespace tlm::platform {
namespace {

// Floating precisions beyond this only add zeros (a long double's exact expansion is shorter),
// so the C library formats at most this many digits and the rest are zeros we add.
constexpr int kFloatPrecisionCap = 17000;

// Output bounded by the caller's capacity; the length counts everything, written or not.
template <class CharT>
class Sink {
 public:
  Sink(CharT* buffer, std::size_t capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}

  void Put(CharT c) {
    if (length_ < capacity_) buffer_[length_] = c;
    ++length_;
  }
  void Put(const CharT* text, std::size_t n) {
    std::size_t room = Room();
    std::size_t k = n < room ? n : room;
    if (k) std::memcpy(buffer_ + length_, text, k * sizeof(CharT));
    length_ += n;
  }
  // Narrow ASCII text (numbers) into either kind of output.
  void PutAscii(const char* text, std::size_t n) {
    if constexpr (std::is_same_v<CharT, char>) {
      Put(text, n);
    } else {
      std::size_t room = Room();
      for (std::size_t i = 0; i < n && i < room; ++i) buffer_[length_ + i] = static_cast<unsigned char>(text[i]);
      length_ += n;
    }
  }
  void Repeat(CharT c, std::size_t n) {
    std::size_t room = Room();
    for (std::size_t i = 0; i < n && i < room; ++i) buffer_[length_ + i] = c;
    length_ += n;
  }
  std::size_t Length() const { return length_; }

 private:
  std::size_t Room() const { return length_ < capacity_ ? capacity_ - length_ : 0; }

  CharT* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

enum class Size { None, Char, Short, Long, LongLong, Int32, Int64, Pointer, LongDouble, Wide };

struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  bool hash = false;
  std::size_t width = 0;
  int precision = -1;  // none
  Size size = Size::None;
  char32_t conversion = 0;
};

bool IsConversionChar(char32_t c) {
  return c != 0 && c < 0x80 && std::strchr("diouxXcCsSZpeEfFgGaAn", static_cast<int>(c)) != nullptr;
}

bool IsSizeChar(char32_t c) { return c != 0 && c < 0x80 && std::strchr("hlLwIzjtNF", static_cast<int>(c)) != nullptr; }

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

// Reads digits into a value no larger than INT_MAX; false on overflow.
template <class CharT>
bool ReadNumber(const CharT*& p, int& value) {
  long long v = 0;
  while (IsDigit(*p)) {
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) return false;
    ++p;
  }
  value = static_cast<int>(v);
  return true;
}

// Parses flags, width, precision and size of the directive after '%'; `*` values are taken
// from the arguments as they come. Leaves `p` on the conversion character.
template <class CharT>
bool ParseDirective(const CharT*& p, FormatArgs& args, Directive& d) {
  for (;; ++p) {
    if (*p == '-') d.left = true;
    else if (*p == '+') d.plus = true;
    else if (*p == ' ') d.space = true;
    else if (*p == '0') d.zero = true;
    else if (*p == '#') d.hash = true;
    else break;
  }
  if (*p == '*') {
    ++p;
    auto w = static_cast<std::int32_t>(args.NextInteger(false));
    if (w < 0) {
      d.left = true;
      d.width = w == INT32_MIN ? static_cast<std::size_t>(INT32_MAX) + 1 : static_cast<std::size_t>(-w);
    } else {
      d.width = static_cast<std::size_t>(w);
    }
  } else {
    int w = 0;
    if (!ReadNumber(p, w)) return false;
    d.width = static_cast<std::size_t>(w);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      ++p;
      auto v = static_cast<std::int32_t>(args.NextInteger(false));
      d.precision = v < 0 ? -1 : v;
    } else {
      int v = 0;
      if (!ReadNumber(p, v)) return false;
      d.precision = v;
    }
  }
  // Far and near pointer marks of old code are skipped; a lone F is the conversion.
  while (*p == 'N' || (*p == 'F' && (IsConversionChar(p[1]) || IsSizeChar(p[1])))) ++p;
  switch (*p) {
    case 'h':
      ++p;
      if (*p == 'h') {
        ++p;
        d.size = Size::Char;
      } else {
        d.size = Size::Short;
      }
      break;
    case 'l':
      ++p;
      if (*p == 'l') {
        ++p;
        d.size = Size::LongLong;
      } else {
        d.size = Size::Long;
      }
      break;
    case 'L': ++p; d.size = Size::LongDouble; break;
    case 'w': ++p; d.size = Size::Wide; break;
    case 'z':
    case 't':
    case 'j': ++p; d.size = Size::Pointer; break;
    case 'I':
      ++p;
      if (p[0] == '6' && p[1] == '4') {
        p += 2;
        d.size = Size::Int64;
      } else if (p[0] == '3' && p[1] == '2') {
        p += 2;
        d.size = Size::Int32;
      } else {
        d.size = Size::Pointer;
      }
      break;
    default: break;
  }
  if (*p == 0) return false;
  d.conversion = static_cast<char32_t>(*p);
  ++p;
  return true;
}

bool Is64(Size s) { return s == Size::LongLong || s == Size::Int64 || s == Size::Pointer || s == Size::LongDouble; }

// Whether a text or character conversion takes wide data in this engine.
template <class CharT>
bool TakesWide(const Directive& d) {
  if (d.size == Size::Short) return false;
  if (d.size == Size::Long || d.size == Size::Wide || d.size == Size::LongLong) return true;
  bool lower = d.conversion == 's' || d.conversion == 'c';
  bool engineWide = std::is_same_v<CharT, char16_t>;
  return lower ? engineWide : !engineWide;
}

// Spaces (or zeros with the 0 flag, as the MS run-time pads texts too) around a body of `n` units.
template <class CharT>
std::size_t LeadPadding(Sink<CharT>& out, const Directive& d, std::size_t n) {
  std::size_t pad = d.width > n ? d.width - n : 0;
  if (!d.left && pad) out.Repeat(static_cast<CharT>(d.zero ? '0' : ' '), pad);
  return pad;
}

template <class CharT>
void TrailPadding(Sink<CharT>& out, const Directive& d, std::size_t pad) {
  if (d.left && pad) out.Repeat(static_cast<CharT>(' '), pad);
}

template <class CharT>
void EmitBody(Sink<CharT>& out, const Directive& d, const CharT* body, std::size_t n) {
  std::size_t pad = LeadPadding(out, d, n);
  out.Put(body, n);
  TrailPadding(out, d, pad);
}

// Length of a text of the engine's own kind, bounded by the precision.
template <class CharT>
std::size_t BoundedLength(const CharT* s, int precision) {
  std::size_t n = 0;
  if (precision < 0) {
    while (s[n]) ++n;
  } else {
    while (n < static_cast<std::size_t>(precision) && s[n]) ++n;
  }
  return n;
}

// UTF-16 text into UTF-8 output, at most `limit` bytes and never half a character.
std::string WideToNarrow(const char16_t* s, std::size_t avail, std::size_t limit) {
  std::string out;
  std::size_t i = 0;
  while (i < avail && s[i]) {
    std::size_t used;
    bool valid;
    char32_t cp = text::DecodeUtf16(s + i, avail - i, &used, &valid);
    char bytes[4];
    int n = text::EncodeUtf8(cp, bytes);
    if (out.size() + static_cast<std::size_t>(n) > limit) break;
    out.append(bytes, static_cast<std::size_t>(n));
    i += used;
  }
  return out;
}

// UTF-8 text into UTF-16 output, at most `limit` units and never half a surrogate pair.
std::u16string NarrowToWide(const char* s, std::size_t avail, std::size_t limit) {
  std::u16string out;
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  std::size_t i = 0;
  while (i < avail && u[i]) {
    std::size_t used;
    bool valid;
    char32_t cp = text::DecodeUtf8(u + i, avail - i, &used, &valid);
    if (out.size() + static_cast<std::size_t>(text::Utf16Units(cp)) > limit) break;
    text::AppendUtf16(out, cp);
    i += used;
  }
  return out;
}

std::size_t Limit(int precision) { return precision < 0 ? SIZE_MAX : static_cast<std::size_t>(precision); }

template <class CharT>
void EmitWideText(Sink<CharT>& out, const Directive& d, const char16_t* s, std::size_t avail) {
  if constexpr (std::is_same_v<CharT, char16_t>) {
    std::size_t n = 0;
    std::size_t limit = Limit(d.precision);
    while (n < avail && n < limit && s[n]) ++n;
    EmitBody(out, d, s, n);
  } else {
    std::string narrow = WideToNarrow(s, avail, Limit(d.precision));
    EmitBody(out, d, narrow.data(), narrow.size());
  }
}

template <class CharT>
void EmitNarrowText(Sink<CharT>& out, const Directive& d, const char* s, std::size_t avail) {
  if constexpr (std::is_same_v<CharT, char>) {
    std::size_t n = 0;
    std::size_t limit = Limit(d.precision);
    while (n < avail && n < limit && s[n]) ++n;
    EmitBody(out, d, s, n);
  } else {
    std::u16string wide = NarrowToWide(s, avail, Limit(d.precision));
    EmitBody(out, d, wide.data(), wide.size());
  }
}

template <class CharT>
void EmitNull(Sink<CharT>& out, const Directive& d) {
  static const CharT kNull[] = {'(', 'n', 'u', 'l', 'l', ')'};
  std::size_t n = d.precision >= 0 && d.precision < 6 ? static_cast<std::size_t>(d.precision) : 6;
  EmitBody(out, d, kNull, n);
}

template <class CharT>
void EmitText(Sink<CharT>& out, const Directive& d, FormatArgs& args) {
  if (TakesWide<CharT>(d)) {
    const char16_t* s = args.NextWideText();
    if (!s) return EmitNull(out, d);
    EmitWideText(out, d, s, SIZE_MAX);
  } else {
    const char* s = args.NextNarrowText();
    if (!s) return EmitNull(out, d);
    EmitNarrowText(out, d, s, SIZE_MAX);
  }
}

// %Z: a counted text (lengths in bytes), %wZ wide.
template <class CharT>
void EmitCounted(Sink<CharT>& out, const Directive& d, FormatArgs& args) {
  if (d.size == Size::Wide || d.size == Size::Long) {
    const UNICODE_STRING* s = args.NextCountedWideText();
    if (!s || !s->Buffer) return EmitNull(out, d);
    EmitWideText(out, d, s->Buffer, s->Length / sizeof(WCHAR));
  } else {
    const ANSI_STRING* s = args.NextCountedNarrowText();
    if (!s || !s->Buffer) return EmitNull(out, d);
    EmitNarrowText(out, d, s->Buffer, s->Length);
  }
}

template <class CharT>
void EmitChar(Sink<CharT>& out, const Directive& d, FormatArgs& args) {
  auto raw = static_cast<std::uint32_t>(args.NextInteger(false));
  if (TakesWide<CharT>(d)) {
    char16_t c = static_cast<char16_t>(raw);
    if constexpr (std::is_same_v<CharT, char16_t>) {
      EmitBody(out, d, &c, 1);
    } else {
      char bytes[4];
      char32_t cp = (c >= 0xD800 && c <= 0xDFFF) ? text::kReplacementChar : c;
      int n = text::EncodeUtf8(cp, bytes);
      EmitBody(out, d, bytes, static_cast<std::size_t>(n));
    }
  } else {
    auto b = static_cast<unsigned char>(raw);
    if constexpr (std::is_same_v<CharT, char>) {
      char c = static_cast<char>(b);
      EmitBody(out, d, &c, 1);
    } else {
      // A lone byte is a character of UTF-8 only below 0x80.
      char16_t c = b < 0x80 ? b : static_cast<char16_t>(text::kReplacementChar);
      EmitBody(out, d, &c, 1);
    }
  }
}

template <class CharT>
void EmitInteger(Sink<CharT>& out, const Directive& d, std::uint64_t magnitude, bool negative, bool isSigned,
                 unsigned base, bool upper, int precision, bool alternate) {
  const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[24];
  int n = 0;
  if (!(magnitude == 0 && precision == 0)) {
    std::uint64_t m = magnitude;
    do {
      reversed[n++] = digitSet[m % base];
      m /= base;
    } while (m);
  }
  std::size_t zeros = precision > n ? static_cast<std::size_t>(precision - n) : 0;
  if (base == 8 && alternate && zeros == 0 && (n == 0 || magnitude != 0)) zeros = 1;
  char prefix[2];
  std::size_t prefixLength = 0;
  if (negative) prefix[prefixLength++] = '-';
  else if (isSigned && d.plus) prefix[prefixLength++] = '+';
  else if (isSigned && d.space) prefix[prefixLength++] = ' ';
  if (base == 16 && alternate && magnitude != 0) {
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = upper ? 'X' : 'x';
  }
  char digits[24];
  for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  std::size_t total = prefixLength + zeros + static_cast<std::size_t>(n);
  std::size_t pad = d.width > total ? d.width - total : 0;
  if (d.left) {
    out.PutAscii(prefix, prefixLength);
    out.Repeat('0', zeros);
    out.PutAscii(digits, static_cast<std::size_t>(n));
    out.Repeat(' ', pad);
  } else if (d.zero && precision < 0) {
    out.PutAscii(prefix, prefixLength);
    out.Repeat('0', pad + zeros);
    out.PutAscii(digits, static_cast<std::size_t>(n));
  } else {
    out.Repeat(' ', pad);
    out.PutAscii(prefix, prefixLength);
    out.Repeat('0', zeros);
    out.PutAscii(digits, static_cast<std::size_t>(n));
  }
}

template <class CharT>
void EmitSigned(Sink<CharT>& out, const Directive& d, FormatArgs& args) {
  std::uint64_t raw = args.NextInteger(Is64(d.size));
  std::int64_t v;
  switch (d.size) {
    case Size::Char: v = static_cast<std::int8_t>(raw); break;
    case Size::Short: v = static_cast<std::int16_t>(raw); break;
    default: v = Is64(d.size) ? static_cast<std::int64_t>(raw) : static_cast<std::int32_t>(raw); break;
  }
  std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  EmitInteger(out, d, magnitude, v < 0, true, 10, false, d.precision, false);
}

template <class CharT>
void EmitUnsigned(Sink<CharT>& out, const Directive& d, FormatArgs& args) {
  std::uint64_t raw = args.NextInteger(Is64(d.size));
  std::uint64_t v;
  switch (d.size) {
    case Size::Char: v = static_cast<std::uint8_t>(raw); break;
    case Size::Short: v = static_cast<std::uint16_t>(raw); break;
    default: v = Is64(d.size) ? raw : static_cast<std::uint32_t>(raw); break;
  }
  unsigned base = d.conversion == 'o' ? 8 : (d.conversion == 'u' ? 10 : 16);
  EmitInteger(out, d, v, false, false, base, d.conversion == 'X', d.precision, d.hash);
}

// %p: the pointer's 16 upper-case hexadecimal digits.
template <class CharT>
void EmitPointer(Sink<CharT>& out, const Directive& d, FormatArgs& args) {
  auto v = reinterpret_cast<std::uintptr_t>(args.NextPointer());
  EmitInteger(out, d, v, false, false, 16, true, static_cast<int>(2 * sizeof(void*)), false);
}

// The C library's digits for one floating value, without width, with the precision capped.
std::string FloatDigits(const Directive& d, FormatArgs& args, int precision) {
  char format[16];
  int k = 0;
  format[k++] = '%';
  if (d.plus) format[k++] = '+';
  if (d.space) format[k++] = ' ';
  if (d.hash) format[k++] = '#';
  if (precision >= 0) {
    k += std::snprintf(format + k, sizeof format - static_cast<std::size_t>(k), ".%d", precision);
  }
  bool isLong = d.size == Size::LongDouble;
  if (isLong) format[k++] = 'L';
  format[k++] = static_cast<char>(d.conversion);
  format[k] = 0;
  long double ld = 0;
  double dv = 0;
  if (isLong) ld = args.NextLongDouble();
  else dv = args.NextDouble();
  char small[128];
  int n = isLong ? std::snprintf(small, sizeof small, format, ld) : std::snprintf(small, sizeof small, format, dv);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  if (isLong) std::snprintf(text.data(), text.size(), format, ld);
  else std::snprintf(text.data(), text.size(), format, dv);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

template <class CharT>
void EmitFloat(Sink<CharT>& out, const Directive& d, FormatArgs& args) {
  int precision = d.precision > kFloatPrecisionCap ? kFloatPrecisionCap : d.precision;
  std::string text = FloatDigits(d, args, precision);
  char c = static_cast<char>(d.conversion | 0x20);
  // Where the sign (and the 0x of %a) ends and where zeros past the cap would go.
  std::size_t bodyStart = (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
  if (c == 'a' && text.size() > bodyStart + 1 && text[bodyStart] == '0' && (text[bodyStart + 1] | 0x20) == 'x')
    bodyStart += 2;
  // Infinities and NaNs are the only results without a decimal digit.
  bool finite = text.find_first_of("0123456789") != std::string::npos;
  std::size_t extra = 0;
  std::size_t insertAt = text.size();
  if (finite && d.precision > kFloatPrecisionCap && (c != 'g' || d.hash)) {
    extra = static_cast<std::size_t>(d.precision - kFloatPrecisionCap);
    char exponent = c == 'a' ? 'p' : 'e';
    for (std::size_t i = bodyStart; i < text.size(); ++i) {
      if ((text[i] | 0x20) == exponent) {
        insertAt = i;
        break;
      }
    }
  }
  std::size_t total = text.size() + extra;
  std::size_t pad = d.width > total ? d.width - total : 0;
  if (!d.left && !(d.zero && finite)) out.Repeat(' ', pad);
  out.PutAscii(text.data(), bodyStart);
  if (!d.left && d.zero && finite) out.Repeat('0', pad);
  out.PutAscii(text.data() + bodyStart, insertAt - bodyStart);
  out.Repeat('0', extra);
  out.PutAscii(text.data() + insertAt, text.size() - insertAt);
  if (d.left) out.Repeat(' ', pad);
}

// One conversion; false for one the grammar does not have (and for %n, which is refused).
template <class CharT>
bool Convert(Sink<CharT>& out, const Directive& d, FormatArgs& args) {
  switch (d.conversion) {
    case 'd':
    case 'i': EmitSigned(out, d, args); return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X': EmitUnsigned(out, d, args); return true;
    case 'p': EmitPointer(out, d, args); return true;
    case 'c':
    case 'C': EmitChar(out, d, args); return true;
    case 's':
    case 'S': EmitText(out, d, args); return true;
    case 'Z': EmitCounted(out, d, args); return true;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': EmitFloat(out, d, args); return true;
    case '%': out.Put('%'); return true;
    default: return false;
  }
}

template <class CharT>
int Run(CharT* buffer, std::size_t count, const CharT* format, FormatArgs& args, bool* truncated) {
  if (truncated) *truncated = false;
  auto fail = [&] {
    if (buffer && count) buffer[0] = 0;
    return -1;
  };
  if (!format) return fail();
  Sink<CharT> out(buffer, count);
  const CharT* p = format;
  while (*p) {
    if (*p != '%') {
      const CharT* run = p;
      while (*p && *p != '%') ++p;
      out.Put(run, static_cast<std::size_t>(p - run));
      continue;
    }
    ++p;
    Directive d;
    if (!ParseDirective(p, args, d) || !Convert(out, d, args)) return fail();
  }
  std::size_t length = out.Length();
  if (length > static_cast<std::size_t>(INT_MAX)) return fail();
  if (buffer && length < count) buffer[length] = 0;
  if (truncated) *truncated = length > count;
  return static_cast<int>(length);
}

}  // namespace

int FormatW(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs& args, bool* truncated) {
  return Run(buffer, count, format, args, truncated);
}

int FormatW(char16_t* buffer, std::size_t count, const char16_t* format, va_list args, bool* truncated) {
  VaListArgs source(args);
  return Run(buffer, count, format, source, truncated);
}

int FormatA(char* buffer, std::size_t count, const char* format, FormatArgs& args, bool* truncated) {
  return Run(buffer, count, format, args, truncated);
}

int FormatA(char* buffer, std::size_t count, const char* format, va_list args, bool* truncated) {
  VaListArgs source(args);
  return Run(buffer, count, format, source, truncated);
}

}  // namespace tlm::platform
