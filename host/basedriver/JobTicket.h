// JobTicket: the maker's job ticket of a printed job, made by the print-ticket provider library
// from the job's own DEVMODE, in the comment form of the printer's language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace JobTicket {

enum class Form { kPjl, kPostScript };

/// The job ticket of the job `dc` prints on `printer`, over the DEVMODE the context keeps as the
/// job's and with the passcode the plug-in handed the job (sealed in the ticket as its rules ask,
/// else left out): whole "@PJL ZVTK " lines (kPjl) or PostScript comment lines (kPostScript), each ended.
/// Empty when the context keeps no DEVMODE, the provider library is missing or fails, or its
/// answer is not wholly made of comment lines of that form.
std::string OfDc(HANDLE printer, HDC dc, Form form);

/// The same for a job printed with `devmode` (`size` bytes) and `passcode` (none: empty), as the
/// XPS print path has them.
std::string OfDevmode(HANDLE printer, BYTE const* devmode, std::size_t size, Form form,
                      std::u16string const& passcode = {});

/// The passcode of the plug-in's passcode item (UTF-16, ended by a zero): at most its first 257
/// units, up to its end; empty for an item of none.
std::u16string PasscodeOfItem(BYTE const* bytes, std::size_t size);
/// The item the plug-in hands a job's passcode in.
inline constexpr std::int32_t kPasscodeItem = 30;

/// One range of a job's special pages and what its pages ask for in place of the job's settings:
/// their sides ("one-sided", "two-sided-long-edge", "two-sided-short-edge") and media type, each
/// empty where the pages keep the job's.
struct SpecialPages {
  DWORD first = 0, last = 0;
  std::string sides, mediaType;
  /// The document's last page, whatever its number (the back cover): first and last are 0.
  bool lastPage = false;
};

/// The provider's lines of special pages ("FIRST LAST SIDES MEDIA-TYPE", "-" for the job's own;
/// "last last" for the document's last page); none at all when any line is not of that form or
/// names a value no request can carry.
std::vector<SpecialPages> ParseSpecialPages(std::string const& lines);

/// What a PostScript job takes at its start: its ticket's comment lines (as OfDc gives them) and
/// its special pages (its front cover, its page exceptions), from one model of the job.
struct PostScriptStart {
  std::string ticket;
  std::vector<SpecialPages> specialPages;
};

/// The start of the PostScript job `dc` prints on `printer`, from one answer of the provider:
/// its comment lines up to and with "%TLMend", then its lines of special pages. Each part is
/// taken only whole and of its form; both are empty when the context keeps no DEVMODE or the
/// provider has no answer.
PostScriptStart PostScriptStartOfDc(HANDLE printer, HDC dc);

/// The two parts of such an answer, each checked as PostScriptStartOfDc checks it.
PostScriptStart SplitPostScriptStart(std::string const& answer);

/// Whether `ticket` is wholly comment lines of `form`: every line ended and begun as the form
/// begins its lines, and no byte that would leave the comment (an escape, a NUL, a bare CR).
bool IsCommentLines(std::string const& ticket, Form form);

}  // namespace JobTicket
