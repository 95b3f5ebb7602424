// Printer: the model identity the installer stored in the printer data: model id, model
// version, and whether the printer is served by the Sendara Driver.
#include <cstdint>

#include "Printer.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"

namespace {

// Reads a text value of "PrinterDriverData" into the zero-filled `buffer`; a value
// that is missing, unreadable or larger than the buffer gives false.
template <std::size_t Characters>
bool ReadTextValue(HANDLE handle, char16_t const* name, WCHAR (&buffer)[Characters], int& length) {
  DWORD type = 0, needed = 0;
  DWORD status = ::GetPrinterDataW(handle, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(buffer),
                                   sizeof(buffer), &needed);
  if (status != ERROR_SUCCESS) return false;
  length = 0;
  while (length < static_cast<int>(Characters) && buffer[length]) ++length;
  return true;
}

bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The leading signed decimal number of a text, as the C run time reads it; 0 when there is none.
std::int64_t LeadingNumber(WCHAR const* text, int length) {
  int at = 0;
  while (at < length && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < length && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  std::int64_t number = 0;
  for (; at < length && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    number = number * 10 + (text[at] - u'0');
    if (number > 0xFFFFFFFFLL) break;
  }
  return negative ? -number : number;
}

}  // namespace

CXString Printer::GetPrinterModelIdFromIniFile() {
  if (!IsValidHandle()) return CXString();
  WCHAR buffer[100] = {};
  int length = 0;
  if (!ReadTextValue(m_hPrinter, u"xModelId", buffer, length)) return CXString();
  if (length < 2) return CXString();  // also rules out the single digit "0"
  return CXString(buffer, length);
}

DWORD Printer::GetPrinterModelVersion() {
  if (!IsValidHandle()) return 1;
  WCHAR buffer[50] = {};
  int length = 0;
  if (!ReadTextValue(m_hPrinter, u"xModelVersion", buffer, length)) return 1;
  std::int64_t version = LeadingNumber(buffer, length);
  return version == 0 ? 1 : static_cast<DWORD>(version);
}

bool Printer::IsTalmoSendaraDriver() { return GetPrinterProductUniqueIdFromIniFile().Compare(u"QKAS") == 0; }
