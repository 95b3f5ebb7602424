// AboutBox: the texts of the About box from the text library, the program's version from its
// version record and the copyright's range of years.
#include "AboutBox.h"

#include "EditorText.h"
#include "IEditorUi.h"
#include "OperatingSystem.h"
#include "TalmoUtilities.h"

namespace {

// The year of the compiler's __DATE__ ("Mmm dd yyyy"): the last year of the copyright.
constexpr int BuildYear() {
  char const* date = __DATE__;
  return (date[7] - '0') * 1000 + (date[8] - '0') * 100 + (date[9] - '0') * 10 + (date[10] - '0');
}

}  // namespace

void AboutBox::Start() {
  int const w = kTemplate;
  faxbook::SetText(m_ui, w, 0, 458);
  faxbook::SetBoldText(m_ui, w, kName, 42124);
  OperatingSystem system;
  CXString const version = faxbook::Text(253) + u" " + system.GetDisplayableFileVersion(static_cast<HMODULE>(nullptr));
  m_ui.SetControlText(w, kVersion, 253, version);
  m_ui.SetControlText(w, kCopyright, 468,
                      TalmoUtilities::SafeFormatString(static_cast<LPCWSTR>(faxbook::Text(468)), kFirstYear, BuildYear()));
  faxbook::SetText(m_ui, w, kNotice, 11208);
  faxbook::SetText(m_ui, w, 1, 207);
  m_ui.SetSideImage(w, kImagePlace, kImage);
}
