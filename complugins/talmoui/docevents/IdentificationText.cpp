// IdentificationText: the job's identification line (user, submission time, document) and its
// measurement block in the 9-point face of the printer's language.
#include "IdentificationText.h"

#include "tlmwin/gdi.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

// The resolution option's values and the dots per inch (across, down) each names; 600 otherwise.
struct ResolutionValue {
  LONG option;
  DWORD x, y;
};
constexpr ResolutionValue kResolutions[] = {
    {5020, 200, 200},   {5021, 300, 300},   {5022, 400, 400},   {5025, 1200, 600},
    {5026, 1200, 1200}, {5027, 1800, 1800}, {5028, 2400, 2400},
};
constexpr DWORD kDefaultDpi = 600;

// A font selected into a context for the scope, deleted afterwards.
class SelectedFont {
 public:
  SelectedFont(HDC dc, LOGFONTW const& font) : dc_(dc), font_(CreateFontIndirectW(&font)) {
    if (font_) previous_ = SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    if (!font_) return;
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    DeleteObject(font_);
  }
  SelectedFont(SelectedFont const&) = delete;
  SelectedFont& operator=(SelectedFont const&) = delete;
  bool Selected() const { return font_ && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace

CXString IdentificationText::DateTime(SYSTEMTIME const& local) {
  unsigned const hour = local.wHour % 12 == 0 ? 12u : local.wHour % 12u;
  CXString text;
  text.Format(u"%.2u/%.2u/%u %.2u:%.2u %s", static_cast<unsigned>(local.wDay), static_cast<unsigned>(local.wMonth),
              static_cast<unsigned>(local.wYear), hour, static_cast<unsigned>(local.wMinute),
              local.wHour < 12 ? u"AM" : u"PM");
  return text;
}

CXString IdentificationText::Text(CXString const& user, SYSTEMTIME const& localSubmitted, CXString const& document) {
  CXString text;
  CXString const time = DateTime(localSubmitted);
  text.Format(u"User ID: %s, Date/Time: %s, Document Name: %s", static_cast<LPCWSTR>(user),
              static_cast<LPCWSTR>(time), static_cast<LPCWSTR>(document));
  return text;
}

void IdentificationText::Resolution(LONG option, DWORD& x, DWORD& y) {
  x = y = kDefaultDpi;
  for (ResolutionValue const& value : kResolutions)
    if (value.option == option) {
      x = value.x;
      y = value.y;
    }
}

bool IdentificationText::Measure(HDC dc, CXString const& text, bool postScript, bool pclXl, LONG resolutionOption,
                                 std::vector<DWORD>& block) {
  block.clear();
  if (!dc || text.IsEmpty()) return false;
  LOGFONTW font{};
  font.lfHeight = -MulDiv(kPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
  font.lfWeight = FW_NORMAL;
  CXString const face = Face(postScript);
  for (int i = 0; i < face.GetLength() && i + 1 < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
  SelectedFont const selected(dc, font);
  if (!selected.Selected()) return false;
  SIZE extent{};
  TEXTMETRICW metrics{};
  if (!GetTextExtentPoint32W(dc, text, text.GetLength(), &extent) || !GetTextMetricsW(dc, &metrics) || extent.cx <= 0)
    return false;
  DWORD x = 0, y = 0;
  Resolution(resolutionOption, x, y);
  std::vector<DWORD> made = {static_cast<DWORD>(extent.cx), static_cast<DWORD>(extent.cy),
                             static_cast<DWORD>(metrics.tmDescent), x, y};
  if (pclXl) {
    for (int i = 0; i < text.GetLength(); ++i) {
      WCHAR const character = text[i];
      SIZE advance{};
      if (!GetTextExtentPoint32W(dc, &character, 1, &advance)) return false;
      made.push_back(static_cast<DWORD>(advance.cx));
    }
  }
  block = std::move(made);
  return true;
}
