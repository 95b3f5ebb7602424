// ReaderWarningDialog: the warning dialog's template, built in memory (its caption and layout are
// the template's, its texts those given), and the procedure that keeps the user's choice.
#include "ReaderWarningDialog.h"

#include "tlmwin/kernel.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr char16_t kCaption[] = u"Potential Printing Problems Detected";
// Predefined window class ordinals; in a template item they follow a 0xFFFF word in place of a
// class name.
constexpr WORD kButtonClass = 0x0080, kStaticClass = 0x0082;
// Button styles. The radio and check box styles are the automatic ones, so Windows updates the
// marks on screen and the procedure just records the choice.
constexpr DWORD kDefaultPushButton = 0x0001, kCheckBox = 0x0003, kRadioButton = 0x0009;
constexpr WORD kClicked = 0;

/// An extended dialog template written item by item.
class TemplateWriter {
 public:
  // Values are appended in memory order, low byte first on Windows, with no padding of their own;
  // Item adds the alignment.
  void Word(WORD value) { Bytes(&value, sizeof(value)); }
  void Dword(DWORD value) { Bytes(&value, sizeof(value)); }
  // Writes the UTF-16 units and a terminating zero word. An empty text becomes that single zero
  // word.
  void Text(std::u16string_view text) {
    for (char16_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  // Each item must start on a 4-byte boundary, so the padding comes first and the last item gets
  // none after it. The fixed part takes 28 bytes; with the text "OK" (6 bytes) and the closing
  // count (2 bytes) the item is 36 bytes long.
  void Item(DWORD style, short x, short y, short cx, short cy, DWORD id, WORD classOrdinal, std::u16string_view text) {
    while (m_bytes.size() % 4) m_bytes.push_back(0);
    Dword(0);  // help id
    Dword(0);  // extended style
    Dword(style);
    for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Dword(id);
    Word(0xFFFF);
    Word(classOrdinal);
    Text(text);
    Word(0);  // no creation data
  }
  // Copies into DWORD storage so the template's start is aligned as well, which the offsets padded
  // in Item rely on. The size rounds up: 37 bytes become 10 DWORDs, the tail zero.
  std::vector<DWORD> Aligned() const {
    std::vector<DWORD> out((m_bytes.size() + 3) / 4, 0);
    std::memcpy(out.data(), m_bytes.data(), m_bytes.size());
    return out;
  }

 private:
  void Bytes(void const* data, std::size_t size) {
    auto const* p = static_cast<BYTE const*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
  }
  std::vector<BYTE> m_bytes;
};

// Does not copy, so the string must outlive the view; Show passes members.
std::u16string_view View(CXString const& text) { return std::u16string_view(text, text.GetLength()); }

}  // namespace

ReaderWarningDialog::ReaderWarningDialog(CXString const& title, CXString const& message, CXString const& fix,
                                         CXString const& second, CXString const& third, CXString const& doNotShow)
    : m_title(title), m_message(message), m_fix(fix), m_second(second), m_third(third), m_doNotShow(doNotShow) {}

// Writes the header and items in the fixed order of an extended template, runs the dialog modally,
// and returns what Procedure stored.
ReaderWarningAnswer ReaderWarningDialog::Show() {
  TemplateWriter t;
  // Version 1 followed by 0xFFFF marks the template as an extended one.
  t.Word(1);
  t.Word(0xFFFF);
  t.Dword(0);  // help id
  t.Dword(0);  // extended style
  t.Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
  // The item count; it must equal the number of Item calls below.
  t.Word(7);
  for (short v : {short(0), short(0), short(260), short(170)}) t.Word(static_cast<WORD>(v));
  t.Word(0);  // no menu
  t.Word(0);  // the dialog class
  t.Text(kCaption);
  // Point size, weight, then italic and character set as two bytes, and the face name. These
  // fields are present because DS_SETFONT is in the style.
  t.Word(8);
  t.Word(400);
  t.Word(0x0100);
  t.Text(u"MS Shell Dlg");
  DWORD const child = WS_CHILD | WS_VISIBLE;
  t.Item(child | SS_LEFT, 10, 8, 240, 12, kTitle, kStaticClass, View(m_title));
  t.Item(child | SS_LEFT, 10, 24, 240, 60, kMessage, kStaticClass, View(m_message));
  t.Item(child | kRadioButton, 10, 90, 240, 12, kFixOption, kButtonClass, View(m_fix));
  t.Item(child | kRadioButton, 10, 104, 240, 12, kSecondOption, kButtonClass, View(m_second));
  t.Item(child | kRadioButton, 10, 118, 240, 12, kThirdOption, kButtonClass, View(m_third));
  t.Item(child | kCheckBox, 10, 136, 160, 12, kDoNotShow, kButtonClass, View(m_doNotShow));
  t.Item(child | kDefaultPushButton, 200, 150, 50, 14, IDOK, kButtonClass, u"OK");
  std::vector<DWORD> const layout = t.Aligned();
  // Reset on each call, so an earlier answer does not carry over. The layout vector stays alive
  // until the modal call returns.
  m_answer = ReaderWarningAnswer();
  m_firstOption = true;
  m_doNotShowAgain = false;
  INT_PTR const result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                                   reinterpret_cast<LPCDLGTEMPLATEW>(layout.data()), nullptr, &Procedure,
                                                   reinterpret_cast<LPARAM>(this));
  // A dialog that could not be created returns -1 and so counts as cancelled, like any result
  // other than IDOK.
  m_answer.cancelled = result != IDOK;
  return m_answer;
}

// Reaches the object through DWLP_USER, which is filled from lParam at WM_INITDIALOG. Messages
// that arrive earlier find null there and get default handling.
INT_PTR ReaderWarningDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // The warning comes up in front of the printing program, above its windows.
    ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(dialog);
    return TRUE;
  }
  auto* self = reinterpret_cast<ReaderWarningDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  if (message != WM_COMMAND || self == nullptr || HIWORD(wParam) != kClicked) return FALSE;
  switch (LOWORD(wParam)) {
    case kFixOption: self->m_firstOption = true; return TRUE;
    case kSecondOption:
    case kThirdOption: self->m_firstOption = false; return TRUE;
    // Toggles in step with the automatic check box; both start out unticked.
    case kDoNotShow: self->m_doNotShowAgain = !self->m_doNotShowAgain; return TRUE;
    // Choices move into the answer here alone, so cancelling discards a ticked box and leaves the
    // defaults set by Show.
    case IDOK:
      self->m_answer.firstOption = self->m_firstOption;
      self->m_answer.doNotShowAgain = self->m_doNotShowAgain;
      ::EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL: ::EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}
