// ClientJobDataReaderWriter: the parameter-text format of the client job data, its value
// encoding and the read and write rules.
#include "ClientJobDataReaderWriter.h"

#include <cwctype>
#include <vector>

#include "TalmoUtilities.h"

namespace {

// Every code unit of a value moves up by 0x3000 with the halves of its low byte swapped, so
// the characters of the 0x00..0xFF range stay clear of the entry syntax.
constexpr WCHAR kOffset = 0x3000;
// A code unit that maps onto a character the format cannot carry is written as this marker and
// four hexadecimal digits. The marker is what the plain encoding makes of U+FFFF, which no text holds.
constexpr WCHAR kEscape = static_cast<WCHAR>(0xFFFF + kOffset);

WCHAR SwapLowNibbles(WCHAR c) {
  unsigned low = c & 0xFFu;
  return static_cast<WCHAR>((c & 0xFF00u) | ((low & 0x0Fu) << 4) | (low >> 4));
}

WCHAR PlainEncode(WCHAR c) { return static_cast<WCHAR>(SwapLowNibbles(c) + kOffset); }

WCHAR PlainDecode(WCHAR c) { return SwapLowNibbles(static_cast<WCHAR>(c - kOffset)); }

// White space as the C run time or Unicode defines it.
bool IsWhiteSpace(WCHAR c) {
  if (std::iswspace(static_cast<wint_t>(c))) return true;
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || c == 0x180E ||
         (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
         c == 0xFEFF;
}

bool IsCarriable(WCHAR encoded) {
  return encoded != 0 && encoded != u'=' && encoded != u';' && encoded != kEscape && !IsWhiteSpace(encoded);
}

int HexDigit(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Standard Base64: alphabet characters, then at most two "=" that complete a group of four.
bool IsBase64Text(CXString const& text) {
  int const length = text.GetLength();
  int data = length;
  while (data > 0 && length - data < 2 && text[data - 1] == u'=') --data;
  for (int i = 0; i < data; ++i) {
    WCHAR c = text[i];
    bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
    if (!ok) return false;
  }
  if (data < length) return length % 4 == 0;
  return data % 4 != 1;
}

// A number in decimal, with a sign when negative. Entries are joined by hand rather than through
// the message formatter, so that no formatting failure can ever empty the item list.
CXString DecimalText(long long number) {
  WCHAR digits[24];
  int at = 24;
  unsigned long long magnitude = number < 0 ? 0ull - static_cast<unsigned long long>(number)
                                            : static_cast<unsigned long long>(number);
  do {
    digits[--at] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (number < 0) digits[--at] = u'-';
  return CXString(digits + at, 24 - at);
}

// The entry key "S<n>=" or "L<n>=", the number unsigned.
CXString KeyOf(WCHAR type, int item) {
  return CXString(type) + DecimalText(static_cast<unsigned>(item)) + u"=";
}

}  // namespace

ClientJobDataReaderWriter::ClientJobDataReaderWriter(HANDLE printer, DWORD jobId)
    : m_hPrinter(printer), m_jobId(jobId), m_jobInfo(nullptr) {
  m_jobInfo = reinterpret_cast<JOB_INFO_2W*>(m_job.GetJobInfo(printer, jobId, 2));
  if (m_jobInfo && m_jobInfo->pParameters) m_parameters = WithoutWhiteSpace(m_jobInfo->pParameters);
}

ClientJobDataReaderWriter::~ClientJobDataReaderWriter() = default;

CXString ClientJobDataReaderWriter::WithoutWhiteSpace(LPCWSTR text) {
  std::vector<WCHAR> kept;
  for (LPCWSTR p = text; p && *p; ++p)
    if (!IsWhiteSpace(*p)) kept.push_back(*p);
  return CXString(kept.data(), static_cast<int>(kept.size()));
}

bool ClientJobDataReaderWriter::FindValueInText(CXString const& text, WCHAR type, int item, CXString& value) {
  int start = text.Find(KeyOf(type, item), 0);
  if (start < 0) return false;
  int equals = text.Find(u'=', start);
  int semicolon = text.Find(u';', start);
  if (equals < 0 || semicolon < 0 || semicolon < equals) return false;
  value = text.Mid(equals + 1, semicolon - equals - 1);
  return true;
}

LONG ClientJobDataReaderWriter::ParseLong(CXString const& text) {
  int i = 0;
  bool negative = false;
  if (i < text.GetLength() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long number = 0;
  for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    number = number * 10 + (text[i] - u'0');
    if (number > 0x80000000LL) number = 0x80000000LL;
  }
  if (negative) number = -number;
  if (number > 0x7FFFFFFFLL) number = 0x7FFFFFFFLL;
  return static_cast<LONG>(number);
}

bool ClientJobDataReaderWriter::GetStringFromParameterList(int item, CXString& value) const {
  value = CXString();
  CXString encoded;
  if (!FindValueInText(m_parameters, u'S', item, encoded)) return false;
  value = RestoreCharsDisallowedInValues(encoded);
  return true;
}

bool ClientJobDataReaderWriter::GetLongFromParameterList(int item, LONG& value) const {
  value = 0;
  CXString text;
  if (!FindValueInText(m_parameters, u'L', item, text)) return false;
  value = ParseLong(text);
  return true;
}

bool ClientJobDataReaderWriter::GetByteBufferFromParameterList(int item, ByteBuffer& bytes) const {
  CXString text;
  if (!GetStringFromParameterList(item, text)) return false;
  if (!IsBase64Text(text)) return false;
  int length = TalmoUtilities::Base64DecodeGetRequiredLength(text.GetLength());
  std::vector<unsigned char> decoded(static_cast<std::size_t>(length) + 1, 0);
  int decodedLength = length;
  if (!TalmoUtilities::Base64Decode(text, text.GetLength(), decoded.data(), &decodedLength)) return false;
  bytes.setWithLpbyte(decoded.data(), static_cast<DWORD>(decodedLength));
  return true;
}

void ClientJobDataReaderWriter::AddToParameterList(int item, CXString const& value) {
  m_parameters = KeyOf(u'S', item) + EncodeCharsDisallowedInValues(value) + u";" + m_parameters;
}

void ClientJobDataReaderWriter::AddToParameterList(int item, LONG value) {
  m_parameters = KeyOf(u'L', item) + DecimalText(value) + u";" + m_parameters;
}

void ClientJobDataReaderWriter::AddToParameterList(int item, ByteBuffer const& bytes) {
  int size = static_cast<int>(bytes.getDword());
  int length = TalmoUtilities::Base64EncodeGetRequiredLength(size, TalmoUtilities::ATL_BASE64_FLAG_NOCRLF);
  std::vector<WCHAR> text(static_cast<std::size_t>(length) + 1, 0);
  int written = length;
  if (!TalmoUtilities::Base64Encode(bytes.getLpbyte(), size, text.data(), &written, TalmoUtilities::ATL_BASE64_FLAG_NOCRLF))
    written = 0;
  AddToParameterList(item, CXString(text.data(), written));
}

bool ClientJobDataReaderWriter::RemoveFromParameterList(int item) { return RemoveEntryFromText(m_parameters, item); }

bool ClientJobDataReaderWriter::RemoveEntryFromText(CXString& text, int item) {
  // The newest entry of either type: the first key that begins an entry.
  int best = -1;
  for (WCHAR type : {u'S', u'L'}) {
    CXString const key = KeyOf(type, item);
    for (int at = text.Find(key, 0); at >= 0; at = text.Find(key, at + 1)) {
      if (at == 0 || text[at - 1] == u';') {
        if (best < 0 || at < best) best = at;
        break;
      }
    }
  }
  if (best < 0) return false;
  int semicolon = text.Find(u';', best);
  if (semicolon < 0) return false;
  text.Delete(best, semicolon - best + 1);
  return true;
}

void ClientJobDataReaderWriter::CommitAdditions() {
  if (!m_jobInfo) return;
  PrintJob job;
  auto* info = reinterpret_cast<JOB_INFO_2W*>(job.GetJobInfo(m_hPrinter, m_jobId, 2));
  if (!info) return;
  CXString parameters = m_parameters;
  info->pParameters = const_cast<LPWSTR>(static_cast<LPCWSTR>(parameters));
  info->Position = JOB_POSITION_UNSPECIFIED;
  ::SetJobW(m_hPrinter, m_jobId, 2, reinterpret_cast<LPBYTE>(info), 0);
}

CXString ClientJobDataReaderWriter::EncodeCharsDisallowedInValues(CXString const& value) {
  std::vector<WCHAR> out;
  out.reserve(static_cast<std::size_t>(value.GetLength()));
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < value.GetLength(); ++i) {
    WCHAR c = value[i];
    WCHAR encoded = PlainEncode(c);
    if (IsCarriable(encoded)) {
      out.push_back(encoded);
      continue;
    }
    out.push_back(kEscape);
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(static_cast<WCHAR>(kHex[(c >> shift) & 0xF]));
  }
  return CXString(out.data(), static_cast<int>(out.size()));
}

CXString ClientJobDataReaderWriter::RestoreCharsDisallowedInValues(CXString const& value) {
  std::vector<WCHAR> out;
  out.reserve(static_cast<std::size_t>(value.GetLength()));
  int const length = value.GetLength();
  for (int i = 0; i < length; ++i) {
    WCHAR c = value[i];
    if (c == kEscape && i + 4 < length) {
      int code = 0;
      bool hex = true;
      for (int k = 1; k <= 4 && hex; ++k) {
        int digit = HexDigit(value[i + k]);
        hex = digit >= 0;
        code = code * 16 + digit;
      }
      if (hex) {
        out.push_back(static_cast<WCHAR>(code));
        i += 4;
        continue;
      }
    }
    out.push_back(PlainDecode(c));
  }
  return CXString(out.data(), static_cast<int>(out.size()));
}
