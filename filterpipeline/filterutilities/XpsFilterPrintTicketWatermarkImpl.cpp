// The XPS filter's watermark reader: the tagged job text parsed under the job user's token, the
// font and colour of text watermarks, the centring on the page and the watermark file's keys.
#include "XpsFilterPrintTicketWatermarkImpl.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesValue.h"
#include "ClientJobDataReaderWriter.h"
#include "DataEncrypter.h"
#include "TalmoException.h"
#include "ThreadTokenScope.h"
#include "TicketDocResult.h"
#include "User.h"
#include "WatermarkIni.h"
#include "WatermarkJobText.h"
#include "WatermarkTimeStamp.h"
#include "tlmwin/errors.h"
#include "tlmwin/gdi.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

using namespace PrintSchema::Watermark;

namespace {

// The driver's features the record is completed from.
constexpr LONG kDrawModeFeature = 156;
constexpr LONG kDrawModeBehind = 7170;
constexpr LONG kFlagFeature = 157, kFlagValue = 7480;
constexpr int kCoverSheetItem = 38;
constexpr LONG kNoWatermark = 4, kTextType = 0, kTimeStampType = 1, kImageType = 2;
constexpr double kUnitsPerInch = 96.0;

/// The printer handle of the reader's printer, closed on every way out.
struct PrinterCloser {
  void operator()(void* printer) const { ClosePrinter(printer); }
};
using PrinterHandle = std::unique_ptr<void, PrinterCloser>;

PrinterHandle OpenByName(CXString const& name) {
  HANDLE printer = nullptr;
  CXString copy = name;
  if (name.IsEmpty() || !OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(copy)), &printer, nullptr))
    return PrinterHandle();
  return PrinterHandle(printer);
}

/// A tag read as a number, rounded to the nearest integer; false when missing, empty or no number.
bool ReadNumber(CXString const& data, LPCWSTR tag, LONG& value) {
  CXString text;
  if (!WatermarkJobText::ReadTag(data, tag, text)) return false;
  std::u16string wide(static_cast<LPCWSTR>(text), static_cast<std::size_t>(text.GetLength()));
  std::string narrow;
  for (char16_t ch : wide) {
    if (ch > 0x7F) return false;
    narrow.push_back(static_cast<char>(ch));
  }
  char* end = nullptr;
  double number = std::strtod(narrow.c_str(), &end);
  if (end == narrow.c_str() || !std::isfinite(number) || std::fabs(number) > 2147483647.0) return false;
  value = static_cast<LONG>(std::lround(number));
  return true;
}

void ReadNumberInto(CXString const& data, LPCWSTR tag, LONG& field) {
  LONG value = 0;
  if (ReadNumber(data, tag, value)) field = value;
}

BYTE ToByte(LONG value) { return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value); }

/// An information context of the printer, its font and the font it replaced, all freed at the end.
class MeasuringContext {
 public:
  MeasuringContext(CXString const& printerName, LOGFONTW const& font) {
    dc_ = CreateICW(nullptr, printerName, nullptr, nullptr);
    if (!dc_) return;
    font_ = CreateFontIndirectW(&font);
    if (font_) old_ = SelectObject(dc_, font_);
  }
  ~MeasuringContext() {
    if (old_) SelectObject(dc_, old_);
    if (font_) DeleteObject(font_);
    if (dc_) DeleteDC(dc_);
  }
  MeasuringContext(MeasuringContext const&) = delete;
  MeasuringContext& operator=(MeasuringContext const&) = delete;

  /// Width, height and descent of the text; false without a context or font.
  bool Measure(CXString const& text, SIZE& size, LONG& descent) const {
    if (!dc_ || !font_) return false;
    if (!GetTextExtentPoint32W(dc_, text, text.GetLength(), &size)) return false;
    TEXTMETRICW metrics{};
    descent = GetTextMetricsW(dc_, &metrics) ? metrics.tmDescent : 0;
    return true;
  }

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

WatermarkTextData::WatermarkTextData() {
  font.lfWeight = 400;
  font.lfOutPrecision = 7;
  font.lfQuality = 5;
  std::char_traits<WCHAR>::copy(font.lfFaceName, u"Arial", 6);
  text = SysAllocString(u"");
}

WatermarkTextData::WatermarkTextData(WatermarkTextData const& other)
    : font(other.font), pointSize(other.pointSize), text(SysAllocString(other.text ? other.text : u"")),
      color(other.color), extra(other.extra) {}

WatermarkTextData& WatermarkTextData::operator=(WatermarkTextData const& other) {
  if (this == &other) return *this;
  BSTR copy = SysAllocString(other.text ? other.text : u"");
  SysFreeString(text);
  text = copy;
  font = other.font;
  pointSize = other.pointSize;
  color = other.color;
  extra = other.extra;
  return *this;
}

WatermarkTextData::~WatermarkTextData() { SysFreeString(text); }

LONG XpsFilterPrintTicketWatermarkImpl::DriverOption(LONG feature, LONG fallback) {
  if (!HasAttributeBytes()) return fallback;
  AttributeBytes const* record = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(AttributeBytesFeatureId(feature));
  if (!record) return fallback;
  auto const* option = dynamic_cast<AttributeBytesOptionValue const*>(&record->GetAttributeBytesValue());
  auto const* value = option ? dynamic_cast<AttributeBytesValueId const*>(&option->GetValue()) : nullptr;
  return value ? value->GetValueId() : fallback;
}

bool XpsFilterPrintTicketWatermarkImpl::GetClientJobData(DWORD jobId, int itemId, CXString& value) {
  PrinterHandle printer = OpenByName(GetPrinterName());
  ClientJobDataReaderWriter items(printer.get(), jobId);
  return items.GetStringFromParameterList(itemId, value);
}

bool XpsFilterPrintTicketWatermarkImpl::GetSecretClientJobData(DWORD jobId, int itemId, CXString& value) {
  value = CXString();
  // The seal opens only with the key of the account the thread acts for: the job's user.
  ThreadTokenScope impersonation(GetUserToken());
  if (!impersonation.Active()) return false;
  PrinterHandle printer = OpenByName(GetPrinterName());
  if (!printer) return false;
  ClientJobDataReaderWriter items(printer.get(), jobId);
  ByteBuffer sealed;
  if (!items.GetByteBufferFromParameterList(itemId, sealed) || sealed.empty()) return false;
  try {
    value = DataEncrypter::DecryptString(sealed);
  } catch (TalmoException const&) {
    value = CXString();
    return false;
  }
  return true;
}

WatermarkData XpsFilterPrintTicketWatermarkImpl::ParseWatermarkData(CXString const* data, bool* found, HRESULT* status) {
  if (!data) {
    if (status) *status = E_POINTER;
    if (found) *found = false;
    return WatermarkData();
  }
  if (m_parsedAt != GetChangeCount() || m_parsedAt < 0) {
    WatermarkData record;
    bool recordFound = false;
    m_recordResult = Parse(*data, record, recordFound);
    m_record = record;
    m_recordFound = recordFound;
    m_parsedAt = GetChangeCount();
  }
  HRESULT const result = m_recordFound ? m_recordResult : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  bool foundHere = false;
  HRESULT const answer = DoStandardStatusReturnProcessing(result, &foundHere, status);
  if (found) *found = foundHere;
  if (FAILED(answer)) RaiseTicketDocResult(answer, u"XpsFilterPrintTicketWatermarkImpl", __LINE__);
  return m_record;
}

HRESULT XpsFilterPrintTicketWatermarkImpl::Parse(CXString const& data, WatermarkData& record, bool& found) {
  // Every read below happens as the job's user; the scope gives the thread back as it was.
  ThreadTokenScope impersonation(GetUserToken());
  record.type = kNoWatermark;
  record.userToken = GetUserToken();
  if (!impersonation.Active()) return S_OK;
  PrinterHandle printer = OpenByName(GetPrinterName());
  if (!printer) return S_OK;

  LONG iniDataType = 0;
  ReadNumber(data, u"IniDataType", iniDataType);
  LONG drawSetting = DriverOption(kDrawModeFeature, kDrawModeBehind);
  if (iniDataType == kCoverSheetItem) {
    LONG mode = 0;
    if (ReadNumber(data, u"DrawMode", mode)) drawSetting = mode;
  }
  record.drawMode = drawSetting == kDrawModeBehind ? 0 : 1;
  record.driverFlag = DriverOption(kFlagFeature, 0) == kFlagValue;

  LONG type = kNoWatermark;
  if (!ReadNumber(data, u"Type", type)) type = kNoWatermark;
  if (type == -1) type = kTextType;
  record.type = type;
  found = true;
  if (type == kTextType || type == kTimeStampType) ReadTextWatermark(data, record);
  if (type == kImageType) ReadImageWatermark(data, record);
  return S_OK;
}

void XpsFilterPrintTicketWatermarkImpl::ReadTextWatermark(CXString const& data, WatermarkData& record) {
  LONG value = 0;
  if (ReadNumber(data, u"XOffset", value)) record.xOffset = static_cast<LONG>(value * kUnitsPerInch);
  if (ReadNumber(data, u"YOffset", value)) record.yOffset = static_cast<LONG>(value * kUnitsPerInch);
  ReadNumberInto(data, u"FontHeight", record.text.pointSize);
  ReadNumberInto(data, u"Density", record.density);
  LOGFONTW& font = record.text.font;
  if (ReadNumber(data, u"FontEsc", value)) font.lfEscapement = font.lfOrientation = value;
  ReadNumberInto(data, u"FontWeight", font.lfWeight);
  if (ReadNumber(data, u"FontItalic", value)) font.lfItalic = ToByte(value);
  if (ReadNumber(data, u"FontUnderline", value)) font.lfUnderline = ToByte(value);
  if (ReadNumber(data, u"FontStrikeOut", value)) font.lfStrikeOut = ToByte(value);
  if (ReadNumber(data, u"FontCharSet", value)) font.lfCharSet = ToByte(value);
  CXString face;
  if (WatermarkJobText::ReadTag(data, u"FontFace", face)) {
    int n = face.GetLength() < LF_FACESIZE - 1 ? face.GetLength() : LF_FACESIZE - 1;
    std::char_traits<WCHAR>::copy(font.lfFaceName, face, static_cast<std::size_t>(n));
    font.lfFaceName[n] = 0;
  }
  LONG red = 0, green = 0, blue = 0;
  ReadNumber(data, u"Red", red);
  ReadNumber(data, u"Green", green);
  ReadNumber(data, u"Blue", blue);
  char color[8];
  std::snprintf(color, sizeof color, "#%02X%02X%02X", ToByte(red), ToByte(green), ToByte(blue));
  record.text.color = CXString(color);
  font.lfHeight = -static_cast<LONG>(std::lround(record.text.pointSize * kUnitsPerInch / 72.0));
  record.fontAngle = font.lfEscapement / -10.0;

  CXString text;
  WatermarkJobText::ReadTag(data, u"TlmWmText", text);
  if (record.type == kTimeStampType) {
    LONG kind = 0;
    ReadNumber(data, u"TlmWmText", kind);
    if (kind < kFirstTimeStamp || kind > kLastTimeStamp) kind = kNoTimeStamp;
    text = GetDateTime(static_cast<ETimeStampFormat>(kind), nullptr);
  }
  SysFreeString(record.text.text);
  record.text.text = SysAllocString(text);

  MeasuringContext context(GetPrinterName(), font);
  SIZE size{};
  LONG descent = 0;
  if (!context.Measure(text, size, descent)) return;
  record.width = size.cx;
  record.height = size.cy;
  record.x = static_cast<LONG>((m_pageWidth * kUnitsPerInch - size.cx) / 2);
  record.y = static_cast<LONG>((m_pageHeight * kUnitsPerInch + size.cy) / 2) - descent;
}

void XpsFilterPrintTicketWatermarkImpl::ReadImageWatermark(CXString const& data, WatermarkData& record) {
  WatermarkJobText::ReadTag(data, u"ImageFile", record.image.imagePath);
  ReadNumberInto(data, u"Density", record.density);
  record.scale = 1;
  ReadNumberInto(data, u"Scale", record.scale);
  record.image.scale = record.scale;
  ReadNumberInto(data, u"XOffset", record.image.xOffset);
  ReadNumberInto(data, u"YOffset", record.image.yOffset);
  record.xOffset = record.image.xOffset;
  record.yOffset = record.image.yOffset;
}

CXString XpsFilterPrintTicketWatermarkImpl::GetDateTime(ETimeStampFormat kind, FILETIME const* time) {
  if (kind == kNoTimeStamp) return CXString();
  return FormatWatermarkTimeStamp(time, kind);
}

CXString XpsFilterPrintTicketWatermarkImpl::WmIniSectionName(DWORD number) {
  return WatermarkIni::SectionOf(static_cast<int>(number));
}

CXString const& XpsFilterPrintTicketWatermarkImpl::GetWatermarkINIPath() {
  if (m_iniPath.IsEmpty()) m_iniPath = User::GetUserApplicationDirectory() + CXString(u"\\Talmo\\TlmWmV5.ini");
  return m_iniPath;
}

CXString XpsFilterPrintTicketWatermarkImpl::GetWmIniString(DWORD number, CXString const& key, bool) {
  return WatermarkIni(GetWatermarkINIPath()).ReadString(WmIniSectionName(number), key);
}

int XpsFilterPrintTicketWatermarkImpl::GetWmIniInt(DWORD number, CXString const& key, bool) {
  WatermarkIni ini(GetWatermarkINIPath());
  if (!ini.HasKey(WmIniSectionName(number), key)) return -1;
  return ini.ReadInt(WmIniSectionName(number), key);
}
