// XDevmode::ResolvePaperSize: the paper fields of a DEVMODE made to name one paper that the
// application feature services know, by its sides, its paper id or its form name.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ApplicationFeatureServices.h"
#include "AttributeBytesId.h"
#include "CForms.h"
#include "DeviceSettingsManager.h"
#include "Dimension.h"
#include "Number.h"
#include "PageSize.h"
#include "Printer.h"
#include "TalmoException.h"
#include "XDevmode.h"
#include "tlmwin/system.h"

namespace {

/// The smallest public part that holds every paper field.
constexpr WORD kPublicSize = 220;
/// The printer's setting that turns a spreadsheet's user-defined forms into the country's paper.
constexpr LONG kSpreadsheetFormsSetting = 720;
/// Paper ids above this one are the forms database's own.
constexpr short kLastStandardPaper = 118;
constexpr WCHAR kSpreadsheetApplication[] = u"excel.exe";
constexpr short kTabloidExtra = 3, kTabloid = 17;
/// The size units whose default paper is Letter; every other unit's is A4.
constexpr LONG kInches = 7492, kLetterSize = 6430, kA4Size = 6436;

short Tenths(Dimension const& side) {
  long const tenths = std::lround(side.GetDoubleValue(Dimension::TenthsOfMMs));
  return static_cast<short>(std::clamp<long>(tenths, 0, 32767));
}

// The country's paper id: Letter where the country prints on it, else A4.
short CountryPaper() {
  WCHAR text[16] = {};
  DWORD code = 0;
  if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) > 0)
    for (WCHAR const* c = text; *c >= u'0' && *c <= u'9' && code < 100000; ++c) code = code * 10 + (*c - u'0');
  return XDevmode::LocalePaperForCountry(code).paperSize;
}

// Whether the printer asks for spreadsheets' user-defined forms to print on the country's paper;
// no such setting (or none readable) asks for nothing.
bool SpreadsheetFormsBecomeCountryPaper(HANDLE printer) {
  try {
    Printer owner(printer);
    DeviceSettingsManager settings(owner);
    return settings.GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(kSpreadsheetFormsSetting), nullptr);
  } catch (TalmoException const&) {
    return false;
  }
}

bool IsUserDefinedForm(HANDLE printer, short paper) {
  CForms forms(printer, true);
  CForms::_TLM_FORM_INFO const* form = forms.GetFormW(static_cast<WORD>(paper));
  return form && form->flags == FORM_USER;
}

// The sides and form name of `size` written into the DEVMODE, as a paper found by its id gives them.
void WritePaper(DEVMODEW* devmode, PageSize const& size) {
  devmode->dmPaperWidth = Tenths(size.GetWidth());
  devmode->dmPaperLength = Tenths(size.GetLength());
  CXString name = size.GetMsFormName();
  if (name.IsEmpty()) name = size.GetDisplayString();
  std::fill(std::begin(devmode->dmFormName), std::end(devmode->dmFormName), u'\0');
  int const length = std::min(name.GetLength(), static_cast<int>(CCHFORMNAME) - 1);
  std::copy_n(static_cast<LPCWSTR>(name), length, devmode->dmFormName);
}

}  // namespace

bool XDevmode::ResolvePaperSize(HANDLE printer, DEVMODEW* devmode, ApplicationFeatureServices* services) {
  if (!devmode || devmode->dmSize < kPublicSize || !services) return false;
  if (devmode->dmFields & DM_PAPERSIZE) devmode->dmFields &= ~DM_FORMNAME;
  if (devmode->dmPaperSize > kLastStandardPaper && printer && printer != INVALID_HANDLE_VALUE) {
    XDevmode part;
    CXString application;
    if (part.AttachDevmode(devmode) && part.GetStringPropertyValue(kPropertyDataSourceText, application) &&
        application.CompareNoCase(CXString(kSpreadsheetApplication)) == 0 && SpreadsheetFormsBecomeCountryPaper(printer) &&
        IsUserDefinedForm(printer, devmode->dmPaperSize))
      devmode->dmPaperSize = CountryPaper();
  }
  if (devmode->dmPaperSize == kTabloidExtra) devmode->dmPaperSize = kTabloid;
  if (devmode->dmPaperWidth > devmode->dmPaperLength) std::swap(devmode->dmPaperWidth, devmode->dmPaperLength);

  if (devmode->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) {
    Dimension const width(Number(devmode->dmPaperWidth), Dimension::TenthsOfMMs);
    Dimension const length(Number(devmode->dmPaperLength), Dimension::TenthsOfMMs);
    if (!services->GetPageSizes(width, length, false, false).empty()) return true;
  } else if (devmode->dmFields & DM_PAPERSIZE) {
    std::vector<PageSize> const sizes = services->GetPageSizes(static_cast<int>(devmode->dmPaperSize));
    if (!sizes.empty()) {
      WritePaper(devmode, sizes.front());
      return true;
    }
  } else if (devmode->dmFields & DM_FORMNAME) {
    WCHAR name[CCHFORMNAME] = {};
    std::copy_n(devmode->dmFormName, CCHFORMNAME - 1, name);
    std::vector<PageSize> const sizes = services->GetPageSizes(CXString(name));
    if (!sizes.empty()) {
      PageSize const& size = sizes.front();
      devmode->dmPaperWidth = Tenths(size.GetWidth());
      devmode->dmPaperLength = Tenths(size.GetLength());
      if (size.GetMsId() != 0) devmode->dmPaperSize = static_cast<short>(size.GetMsId());
      return true;
    }
  }
  // Nothing the services know: the default paper of the units the job's sizes are shown in.
  LONG const units = services->GetCurrentSizeUnits().GetValueEnum();
  WritePaper(devmode, services->GetPageSize(ValueId(static_cast<DataModelIds::tagValueEnum>(
                          units == kInches ? kLetterSize : kA4Size))));
  return true;
}
