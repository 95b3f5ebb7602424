// BasePapers: the base driver's papers, named and sized by the printer's forms database.
#include "BasePapers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

/// The papers both page streams name to the printer by their own media names: Letter, Legal,
/// A4, Executive, Ledger, A3, Envelope #10, Monarch, C5, DL, JIS B4, JIS B5, B5 envelope, the
/// Japanese postcard, A5. Letter first: the papers are listed in this order.
constexpr WORD kOfferedPapers[] = {1, 5, 9, 7, 4, 8, 20, 37, 28, 27, 12, 13, 34, 43, 11};
/// The characters of a DC_PAPERNAMES entry, its terminator included.
constexpr std::size_t kNameLength = 64;

struct Paper {
  WORD number;
  std::u16string name;
  POINT size;  // tenths of a millimetre
};

LONG Tenths(LONG thousandths) { return thousandths > 0 ? (thousandths + 50) / 100 : 0; }

// The offered papers whose built-in form the database holds at its paper number's place, as the
// spooler lists the built-in forms.
std::vector<Paper> OfferedPapers(HANDLE printer) {
  std::vector<Paper> papers;
  DWORD needed = 0, count = 0;
  EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return papers;
  // A database that grows between the two calls answers a short buffer: no papers then.
  std::vector<BYTE> buffer(needed);
  if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count)) return papers;
  auto const* forms = reinterpret_cast<FORM_INFO_1W const*>(buffer.data());
  for (WORD number : kOfferedPapers) {
    if (number > count) continue;
    FORM_INFO_1W const& form = forms[number - 1];
    if (!(form.Flags & FORM_BUILTIN) || !form.pName || !*form.pName) continue;
    papers.push_back({number, std::u16string(form.pName), POINT{Tenths(form.Size.cx), Tenths(form.Size.cy)}});
  }
  return papers;
}

}  // namespace

namespace BasePapers {

DWORD Answer(HANDLE printer, WORD capability, void* output) {
  std::vector<Paper> const papers = OfferedPapers(printer);
  if (!output) return static_cast<DWORD>(papers.size());
  for (std::size_t i = 0; i < papers.size(); ++i) {
    Paper const& paper = papers[i];
    switch (capability) {
      case DC_PAPERS:
        static_cast<WORD*>(output)[i] = paper.number;
        break;
      case DC_PAPERNAMES: {
        WCHAR* name = static_cast<WCHAR*>(output) + i * kNameLength;
        std::size_t const length = std::min(paper.name.size(), kNameLength - 1);
        std::fill_n(name, kNameLength, u'\0');
        std::copy_n(paper.name.data(), length, name);
        break;
      }
      case DC_PAPERSIZE:
        static_cast<POINT*>(output)[i] = paper.size;
        break;
      default:
        return 0;
    }
  }
  return static_cast<DWORD>(papers.size());
}

}  // namespace BasePapers
