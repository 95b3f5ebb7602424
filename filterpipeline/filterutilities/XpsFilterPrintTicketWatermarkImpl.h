// XpsFilterPrintTicketWatermarkImpl: the job's watermark as an XPS filter draws it, read from the
// tagged text of the job's client job data and completed from the driver's settings.
#pragma once

#include "CXString.h"
#include "XpsFilterPrintTicketBase.h"
#include "tlmwin/com.h"
#include "tlmwin/system.h"

namespace PrintSchema::Watermark {

/// The kinds of time stamp a time-stamp watermark prints.
enum ETimeStampFormat { kNoTimeStamp = 0, kFirstTimeStamp = 1, kLastTimeStamp = 7 };

/// A text watermark's font, text and colour.
struct WatermarkTextData {
  WatermarkTextData();
  WatermarkTextData(WatermarkTextData const& other);
  WatermarkTextData& operator=(WatermarkTextData const& other);
  ~WatermarkTextData();

  LOGFONTW font{};
  LONG pointSize = 72;
  BSTR text = nullptr;
  CXString color{u"#000000"};
  CXString extra;
};

/// An image watermark's file and the values that place and scale it.
struct WatermarkImageData {
  CXString imagePath;
  LONG xOffset = 0;
  LONG yOffset = 0;
  LONG scale = 1;
};

/// The type: 0 text, 1 time stamp, 2 image, 4 none. Positions in device units of 96 per inch.
struct WatermarkData {
  LONG type = 4;
  LONG x = 0, y = 0, width = 0, height = 0;
  LONG xOffset = 0, yOffset = 0;
  LONG density = 0;
  double fontAngle = 0;
  LONG drawMode = 0;
  bool driverFlag = false;
  WatermarkTextData text;
  WatermarkImageData image;
  LONG scale = 1;
  HANDLE userToken = nullptr;
};

}  // namespace PrintSchema::Watermark

class XpsFilterPrintTicketWatermarkImpl : public XpsFilterPrintTicketBase {
 public:
  XpsFilterPrintTicketWatermarkImpl() = default;
  ~XpsFilterPrintTicketWatermarkImpl() override = default;

  /// One item of the job's client job data; false when none was read.
  bool GetClientJobData(DWORD jobId, int itemId, CXString& value);
  /// One secret item of the job's client job data (a passcode, an accounting value), opened as
  /// the job's user: the job keeps it sealed for its owner only. False and an empty text when
  /// there is none, when the reader's token cannot act, or when the item is damaged, in the clear
  /// or sealed for another account. The thread is given back as it was.
  bool GetSecretClientJobData(DWORD jobId, int itemId, CXString& value);
  /// The watermark record of `data` (the tagged job text). Null data: E_POINTER in `status`.
  /// The record is kept until the tickets change.
  PrintSchema::Watermark::WatermarkData ParseWatermarkData(CXString const* data, bool* found, HRESULT* status);
  /// The time-stamp text of `kind` for `time` (null: now); kind 0 an empty text.
  static CXString GetDateTime(PrintSchema::Watermark::ETimeStampFormat kind, FILETIME const* time);

  static CXString WmIniSectionName(DWORD number);
  CXString GetWmIniString(DWORD number, CXString const& key, bool flag);
  /// -1 for a missing key.
  int GetWmIniInt(DWORD number, CXString const& key, bool flag);
  CXString const& GetWatermarkINIPath();

  /// The page in inches the text is centred on.
  void SetPageSize(double width, double height) {
    m_pageWidth = width;
    m_pageHeight = height;
  }

 protected:
  /// The option value of a driver feature, `fallback` when the settings lack it.
  LONG DriverOption(LONG feature, LONG fallback);

 private:
  void ReadTextWatermark(CXString const& data, PrintSchema::Watermark::WatermarkData& record);
  void ReadImageWatermark(CXString const& data, PrintSchema::Watermark::WatermarkData& record);
  HRESULT Parse(CXString const& data, PrintSchema::Watermark::WatermarkData& record, bool& found);

  PrintSchema::Watermark::WatermarkData m_record;
  bool m_recordFound = false;
  HRESULT m_recordResult = S_OK;
  LONG m_parsedAt = -1;
  CXString m_iniPath;
  double m_pageWidth = 8.5;
  double m_pageHeight = 11.0;
};
